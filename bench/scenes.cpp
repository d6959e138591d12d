/*
 * Builds the command lines for the programs under test and for the floor programs, then drives the
 * running ones and sums up their figures. Commands pass through in_terminal, which gives them one
 * shared environment; on_terminal and ls then append to it. Once a program runs, wait_drawn, press
 * and settle send keys and wait for silence, measuring by offsets into its output. The numbers end
 * in Figures, which keeps the runs in the order they were added, so that ratios can pair two
 * series run by run. An InstallerCopy must outlive the programs started on it, as commands hold
 * only paths.
 */
#include "bench/scenes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "bench/bench.h"
#include "bench/screen_cells.h"

namespace bench {

namespace {

// With nine choices for a digit this gives 9^7 = 4,782,969 names; a higher index would lose its
// top digits and repeat an earlier name.
constexpr int kNameDigits = 7;

// What every program here gets: a terminal type with 256 colours and no
// other claim of what the terminal is (nor of direct colour), the size of the
// terminal itself, a UTF-8 locale, and drive C: on the folder it starts in.
std::vector<std::pair<std::string, std::string>> terminal_environment() {
    // on_terminal and ls append a second entry for a name already set here, so they count on the
    // later entry of a name taking effect.
    std::vector<std::pair<std::string, std::string>> environment{{"TERM", "xterm-256color"}};
    for (const std::string_view claim : kTerminalClaims) {
        environment.emplace_back(claim, "");
    }
    environment.insert(environment.end(), {{"INSTALLER_COLOURS", ""},
                                           {"COLUMNS", ""},
                                           {"LINES", ""},
                                           {"LANG", "C.UTF-8"},
                                           {"LC_ALL", ""},
                                           {"DOS_DRIVES", ""},
                                           {"COMSPEC", ""}});
    return environment;
}

// The floor programs are looked up next to the running executable, so the benchmark may be started
// from any folder. The link gives an absolute path, which still holds once a command has its own
// working directory. read_symlink throws where /proc is not available.
std::filesystem::path beside_benchmark(std::string_view name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

}  // namespace

void forget_terminal_claims() {
    for (const std::string_view claim : kTerminalClaims) {
        // A string_view need not end in a null byte, which unsetenv needs, hence the std::string.
        unsetenv(std::string(claim).c_str());
    }
}

InstallerCopy::InstallerCopy(TempBase base) : folder_("installer-bench-disk-", base) {
    const std::filesystem::path disk = installer_disk();
    // Checked before the copy, so a wrong disk folder gives a message that names the setting. When
    // the constructor throws, ~InstallerCopy does not run, but folder_ is already built and is
    // destroyed.
    if (!std::filesystem::exists(disk / "PLACIFY.EXE")) {
        throw std::runtime_error("no PLACIFY.EXE in " + disk.string() +
                                 " (set INSTALLER_DISK to the installer folder)");
    }
    std::filesystem::copy(disk, path(), std::filesystem::copy_options::recursive);
    // The source folder may hold a DIR.DAT or a target left by an earlier run; dropping them here
    // gives a first start.
    reset();
}

// Removing the subfolders by name is much faster than a walk of the folder.
InstallerCopy::~InstallerCopy() {
    // This body runs before folder_ is destroyed, so the many subfolders are gone by then. The
    // names are worked out again from the indexes below subfolders_, so no list is kept. Failures
    // are passed over: a subfolder that is not empty stays for folder_ to deal with.
    const int folder = open(path().c_str(), O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; folder >= 0 && i < subfolders_; ++i) {
        unlinkat(folder, subfolder_name(i).c_str(), AT_REMOVEDIR);
    }
    if (folder >= 0) {
        close(folder);
    }
}

// Neither call fails when its target is absent, so this may run repeatedly. The numbered
// subfolders stay.
void InstallerCopy::reset() const {
    std::filesystem::remove(path() / "DIR.DAT");
    std::filesystem::remove_all(path() / "SENTRIVO");
}

// Only ever adds: a count at or below subfolders_ makes nothing. The member itself is the loop
// counter, so after a throw it still tells the destructor how many subfolders were made.
void InstallerCopy::grow_to(int count) {
    const int folder = open(path().c_str(), O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        throw std::system_error(errno, std::generic_category(), "open " + path().string());
    }
    for (; subfolders_ < count; ++subfolders_) {
        // Asking once in 1024 folders keeps the check cheap: growing from 0 to 3000 asks at 0,
        // 1024 and 2048.
        if (subfolders_ % 1024 == 0) {
            try {
                stop_if_asked();
            } catch (...) {
                // The descriptor is a bare int that nothing else closes, so each way out of the
                // loop closes it.
                close(folder);
                throw;
            }
        }
        if (mkdirat(folder, subfolder_name(subfolders_).c_str(), 0755) != 0 && errno != EEXIST) {
            // Kept before close, which may change errno.
            const int error = errno;
            close(folder);
            throw std::system_error(error, std::generic_category(), "mkdir");
        }
    }
    close(folder);
}

// "D" and seven digits in which no digit follows itself, so that the name
// goes to the terminal as it is even from a writer that sends a run of one
// character as a repeat. Digit k of the index in base 9 picks the k-th of
// the digits that differ from the one before, so the names sort as their
// indexes.
std::string InstallerCopy::subfolder_name(int index) {
    // Filled from the last position back, so the most significant digit comes first. Index 10
    // gives the picks 0 0 0 0 0 1 1 and the name D0101021; index 0 gives D0101010.
    std::array<int, kNameDigits> picks{};
    for (int rest = index, position = kNameDigits - 1; position >= 0; --position, rest /= 9) {
        picks.at(static_cast<std::size_t>(position)) = rest % 9;
    }
    std::string name = "D";
    int before = -1;
    for (const int pick : picks) {
        // Picks from the one before upwards move up by one, which skips that digit and keeps the
        // order: after a 1, picks 0, 1 and 8 become 0, 2 and 9. The first pick has none before it
        // and stays as it is.
        const int digit = before >= 0 && pick >= before ? pick + 1 : pick;
        name += static_cast<char>('0' + digit);
        before = digit;
    }
    return name;
}

namespace {

// The environment is built anew for each command, so a caller may append to it without changing
// another command.
Command in_terminal(std::vector<std::string> argv, const std::filesystem::path& folder) {
    return {.argv = std::move(argv),
            .directory = folder,
            .environment = terminal_environment(),
            .cpus = {}};
}

}  // namespace

Command placify(const InstallerCopy& copy) {
    return in_terminal({(copy.path() / "PLACIFY.EXE").string()}, copy.path());
}

Command welcome(const InstallerCopy& copy) {
    return in_terminal({(copy.path() / "WELCOME.EXE").string()}, copy.path());
}

Command command_com(const InstallerCopy& copy, std::string tail) {
    return in_terminal({(copy.path() / "COMMAND.COM").string(), std::move(tail)}, copy.path());
}

Command dialog_inputbox(const std::filesystem::path& folder) {
    return in_terminal(
        {"dialog", "--inputbox", std::string(kInputboxText), "25", "80", "C:\\SENTRIVO"}, folder);
}

Command whiptail_inputbox(const std::filesystem::path& folder) {
    return in_terminal(
        {"whiptail", "--inputbox", std::string(kInputboxText), "25", "80", "C:\\SENTRIVO"}, folder);
}

Command dialog_dselect(const std::filesystem::path& folder) {
    // The trailing slash makes dialog list the folder's contents instead of taking its last part
    // as a name being typed.
    return in_terminal({"dialog", "--dselect", folder.string() + "/", "25", "80"}, folder);
}

Command dialog_chain(const std::filesystem::path& folder) {
    // The && lets printf run only if dialog ends with success, and exec puts printf in the shell's
    // own process. The texts stand inside single quotes and kChainText is part of a printf format,
    // so neither may hold a single quote, nor kChainText a percent sign or backslash.
    return in_terminal({"sh", "-c",
                        "dialog --inputbox '" + std::string(kInputboxText) +
                            "' 25 80 'C:\\SENTRIVO' && exec /usr/bin/printf '" +
                            std::string(kChainText) + "\\r\\n'"},
                       folder);
}

Command floor_frame(const std::filesystem::path& folder) {
    return in_terminal({beside_benchmark("floor_frame").string()}, folder);
}

Command bin_true(const std::filesystem::path& folder) {
    return in_terminal({"/bin/true"}, folder);
}

Command floor_true(const std::filesystem::path& folder) {
    return in_terminal({beside_benchmark("floor_true").string()}, folder);
}

Command floor_getdents(const std::filesystem::path& folder) {
    return in_terminal({beside_benchmark("floor_getdents").string(), folder.string()}, folder);
}

Command floor_handover(const std::filesystem::path& folder) {
    return in_terminal(
        {beside_benchmark("floor_handover").string(), beside_benchmark("floor_true").string(),
         beside_benchmark("floor_byte").string()},
        folder);
}

Command floor_commit(const std::filesystem::path& folder) {
    return in_terminal(
        {beside_benchmark("floor_commit").string(), beside_benchmark("floor_copy").string(),
         beside_benchmark("floor_byte").string()},
        folder);
}

namespace {

// Each entry takes two arguments, a tag and its description, after six fixed ones: 3 entries make
// 12 arguments. The folders need not exist, as only their names are used. Large menus count
// against the system's limit on argument size.
std::vector<std::string> menu(std::string program, int entries) {
    std::vector<std::string> argv{
        std::move(program), "--menu", std::string(kMenuText), "25", "80", "17"};
    for (int i = 0; i < entries; ++i) {
        argv.push_back(InstallerCopy::subfolder_name(i));
        argv.emplace_back("folder");
    }
    return argv;
}

}  // namespace

Command dialog_menu(const std::filesystem::path& folder, int entries) {
    return in_terminal(menu("dialog", entries), folder);
}

Command whiptail_menu(const std::filesystem::path& folder, int entries) {
    return in_terminal(menu("whiptail", entries), folder);
}

Command on_terminal(Command command, const std::string& type) {
    command.environment.emplace_back("TERM", type);
    return command;
}

Command ls(const std::filesystem::path& folder, bool sorted) {
    Command command = in_terminal({"ls"}, folder);
    if (!sorted) {
        command.argv.emplace_back("-f");
    }
    command.argv.push_back(folder.string());
    command.environment.emplace_back("LC_ALL", "C");
    return command;
}

// The texts are each sought from the same offset, so they may arrive in any order. The wait for
// silence comes last, so that the count covers the finished screen; `at` is the last arrival and
// leaves the silent time out.
Drawn wait_drawn(PtyProgram& program, std::size_t from,
                 std::initializer_list<std::string_view> texts) {
    for (const auto text : texts) {
        program.wait_for(text, from);
    }
    program.wait_quiet(kScreenQuiet);
    return {.bytes = program.size() - from, .at = program.last_arrival()};
}

std::string cursor_key(const PtyProgram& program, char final) {
    constexpr int kApplicationCursorKeys = 1;
    // The latest switch in the whole output decides; a program that never set the mode gets the
    // CSI form.
    const bool application =
        last_private_mode(program.output(), kApplicationCursorKeys).value_or(false);
    return std::string(application ? sequences::kSs3 : sequences::kCsi) + final;
}

Answer press(PtyProgram& program, std::string_view key, Millis quiet) {
    // Taken before the key is sent, so that a fast answer is counted in full.
    const std::size_t from = program.size();
    const auto sent = program.send(key);
    // Without this wait, the silence before the first byte of a slow answer would pass for its
    // end.
    program.wait_output(from);
    program.wait_quiet(quiet);
    return {.bytes = program.size() - from,
            .seconds = seconds_between(sent, program.last_arrival())};
}

void settle(PtyProgram& program, std::string_view key) {
    program.send(key);
    // There is no wait for a first byte here, since a key without an answer would never bring one.
    program.wait_quiet(kScreenQuiet);
}

double Figures::min() const {
    return values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end());
}

double Figures::max() const {
    return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end());
}

// Interpolates between the two nearest sorted values; q must lie in 0 to 1. For 1, 2, 4, 8 and q =
// 0.25 the place is 0.75, which gives 1.75. It sorts a copy, because ratios needs values_ in run
// order.
double Figures::quantile(double q) const {
    if (values_.empty()) {
        return 0;
    }
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    // Held to the last index for q = 1 or a single value, where the next one would be past the
    // end.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double part = at - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * part;
}

std::string Figures::spread_text(int precision) const {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%.*g (%.*g-%.*g)", precision, median(), precision,
                  q1(), precision, q3());
    return text.data();
}

void report(std::string_view name, const Figures& figures, std::string_view unit) {
    std::array<char, 128> spread{};
    std::snprintf(spread.data(), spread.size(), "(Q1 %.6g, Q3 %.6g, min %.6g, max %.6g, %zu runs)",
                  figures.q1(), figures.q3(), figures.min(), figures.max(), figures.runs());
    // The spread travels inside the unit text, so the overload for a single value prints it after
    // the median.
    report(name, figures.median(), std::string(unit) + " " + spread.data());
}

// Runs without a partner are dropped: 5 values against 3 bases give 3 ratios. A base of zero adds
// a 0, which counts in the median.
Figures ratios(const Figures& values, const Figures& bases) {
    Figures out;
    for (std::size_t i = 0; i < values.runs() && i < bases.runs(); ++i) {
        out.add(ratio(values.values()[i], bases.values()[i]));
    }
    return out;
}

std::string count_text(const Figures& program, const Figures& floor, std::string_view what) {
    if (program.empty() || floor.empty()) {
        return std::string(what) + " n/a";
    }
    std::array<char, 128> text{};
    // This is the ratio of the medians, not the median of the ratios: medians 120 and 40 print as
    // "120 vs 40 (3.00x)".
    std::snprintf(text.data(), text.size(), "%s %.4g vs %.4g (%.2fx)", std::string(what).c_str(),
                  program.median(), floor.median(), ratio(program.median(), floor.median()));
    return text.data();
}

// A base of zero or less gives 0 in place of a division, so a result of 0 can also mean that there
// is no ratio.
double ratio(double value, double base) {
    return base > 0 ? value / base : 0;
}

}  // namespace bench
