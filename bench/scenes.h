#pragma once

#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench/measure.h"
#include "bench/pty_program.h"
#include "bench/sequences.h"

namespace bench {

// Output silent this long after a key means its answer is complete.
inline constexpr Millis kKeyQuiet{100};
// Output silent this long after the texts of a screen means it is drawn.
inline constexpr Millis kScreenQuiet{250};

// The variables by which a terminal, a multiplexer or an emulator names
// itself beside TERM. The benchmark takes them out of its own environment
// and of every program's, so that what a program sends is what TERM alone
// allows.
inline constexpr std::array<std::string_view, 16> kTerminalClaims{"TMUX",
                                                                  "TMUX_PANE",
                                                                  "STY",
                                                                  "TERM_PROGRAM",
                                                                  "TERM_PROGRAM_VERSION",
                                                                  "VTE_VERSION",
                                                                  "XTERM_VERSION",
                                                                  "KITTY_WINDOW_ID",
                                                                  "KONSOLE_VERSION",
                                                                  "WT_SESSION",
                                                                  "ALACRITTY_SOCKET",
                                                                  "WEZTERM_EXECUTABLE",
                                                                  "TERMINAL_EMULATOR",
                                                                  "WINDOWID",
                                                                  "COLORTERM",
                                                                  "TERMINOLOGY"};

// Takes them out of the benchmark's own environment.
void forget_terminal_claims();

// A fresh copy of the installer folder (build/disk) in a folder of its own
// under the temporary folder: no DIR.DAT, so the screens show their defaults.
// It can be given numbered subfolders; all goes when it is destroyed.
class InstallerCopy {
  public:
    explicit InstallerCopy(TempBase base = TempBase::temporary_folder);
    ~InstallerCopy();
    InstallerCopy(const InstallerCopy&) = delete;
    InstallerCopy& operator=(const InstallerCopy&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    // Back to the state of a first start: no DIR.DAT, no installation target.
    void reset() const;
    // Adds subfolders until there are `count`.
    void grow_to(int count);
    int subfolders() const { return subfolders_; }
    // The name of the subfolder at this index; the names sort as their indexes.
    static std::string subfolder_name(int index);

  private:
    TempDir folder_;
    int subfolders_ = 0;
};

// The commands the benchmark starts, each in the folder given.
Command placify(const InstallerCopy& copy);
Command welcome(const InstallerCopy& copy);
Command command_com(const InstallerCopy& copy, std::string tail);
Command dialog_inputbox(const std::filesystem::path& folder);
Command whiptail_inputbox(const std::filesystem::path& folder);
// dialog's directory selection on the folder, which lists its subfolders.
Command dialog_dselect(const std::filesystem::path& folder);
inline constexpr std::string_view kDselectText = "Directories";
// dialog's input box, then a new process that prints a line, as one chain.
Command dialog_chain(const std::filesystem::path& folder);
inline constexpr std::string_view kChainText = "next program";
Command floor_frame(const std::filesystem::path& folder);
Command bin_true(const std::filesystem::path& folder);
// The static floors (bench/floor/): a process that only ends; one that
// reads the folder once with getdents64; the two-start hand-over, which says
// kFloorReadyText, and on a key starts a child and becomes a program that
// writes one byte; the commit's floor, which does the same around the
// commit's folder and files made by bare calls, in `folder` (the installer
// copy, reset before it).
Command floor_true(const std::filesystem::path& folder);
Command floor_getdents(const std::filesystem::path& folder);
Command floor_handover(const std::filesystem::path& folder);
Command floor_commit(const std::filesystem::path& folder);
inline constexpr std::string_view kFloorReadyText = "ready";
// A menu of this many entries, the first highlighted, named as the
// installer copy's subfolders.
Command dialog_menu(const std::filesystem::path& folder, int entries);
Command whiptail_menu(const std::filesystem::path& folder, int entries);
inline constexpr std::string_view kMenuText = "Choose a folder";
// The command on a terminal of another type.
Command on_terminal(Command command, const std::string& type);
// ls sorted and unsorted (-f), in the C locale, which sorts bytewise.
Command ls(const std::filesystem::path& folder, bool sorted);

// The text each screen is known by.
inline constexpr std::string_view kPlacifyText = "Installation Location";
inline constexpr std::string_view kWelcomeText = "Quit";
inline constexpr std::string_view kInputboxText = "Installation directory:";
inline constexpr std::string_view kFloorText = "One full frame";
inline constexpr std::string_view kSetupText = "SETUP stand-in";

// A screen drawn: every text has come after `from`, then the output fell
// silent. Its bytes after `from` and the time of the last one.
struct Drawn {
    std::size_t bytes = 0;
    Clock::time_point at;
};
Drawn wait_drawn(PtyProgram& program, std::size_t from,
                 std::initializer_list<std::string_view> texts);

// A cursor key (final 'A' to 'D', 'H', 'F') as a terminal sends it: ESC O x
// once the program has turned the application cursor keys on (DECCKM), else
// ESC [ x.
std::string cursor_key(const PtyProgram& program, char final);

// A key and its answer: the bytes that came until the output fell silent, and
// the time from the key's write until the last of them.
struct Answer {
    std::size_t bytes = 0;
    double seconds = 0;
};
Answer press(PtyProgram& program, std::string_view key, Millis quiet = kKeyQuiet);

// A key whose answer is not measured, and may be none: written, then the
// output left to fall silent.
void settle(PtyProgram& program, std::string_view key);

// A figure from runs: the median of the values, and their spread.
class Figures {
  public:
    void add(double value) { values_.push_back(value); }
    double median() const { return bench::median(values_); }
    // The first and third quartiles.
    double q1() const { return quantile(0.25); }
    double q3() const { return quantile(0.75); }
    double min() const;
    double max() const;
    std::size_t runs() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::vector<double>& values() const { return values_; }
    // "2.14 (1.98-2.60)": the median and the quartiles, for the summary.
    std::string spread_text(int precision = 4) const;

  private:
    double quantile(double q) const;

    std::vector<double> values_;
};

// A figure of runs, printed as
// "name: median unit (Q1 a, Q3 b, min c, max d, n runs)".
void report(std::string_view name, const Figures& figures, std::string_view unit);

// The ratios of two figures run by run (their runs taken in pairs).
Figures ratios(const Figures& values, const Figures& bases);

// "what p vs f (rx)" of two counts' medians, or "what n/a" where either has
// no runs.
std::string count_text(const Figures& program, const Figures& floor, std::string_view what);

// The runs of `sides` programs interleaved: the sides in their order in the
// first half of the runs (A B A B ...), in the reverse order in the second
// (B A B A ...); `run(side)` once for each side in each run.
template <class Run>
void interleaved(int runs, int sides, Run&& run) {
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < sides; ++k) {
            run(i < (runs + 1) / 2 ? k : sides - 1 - k);
        }
    }
}

double ratio(double value, double base);

}  // namespace bench
