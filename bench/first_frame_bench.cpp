// The first frame of each program on its own terminal, side by side: its
// bytes beside the smallest string that paints the same screen for the
// terminal's entry, the time from the fork until it is drawn, the processor
// time it took, and the peak memory of the process at rest on it; each with
// its ratio to dialog and to the floor.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "bench/minimal_frame.h"
#include "bench/scenes.h"

namespace {

constexpr int kRuns = 11;
// The bytes of a frame are the same at every start: fewer runs on the
// second terminal type.
constexpr int kOtherTypeRuns = 3;
// The first entry has to be the type the commands run on as they are built: run() starts them
// unchanged and compares their frames with this entry. Only the second type is set through
// on_terminal.
constexpr std::array kTerminalTypes{"xterm-256color", "tmux-256color"};

// One program with the figures of all its starts. The members are filled by position in
// contenders_in, so a new or moved member must be matched there.
struct Contender {
    std::string name;
    bench::Command command;
    // The program counts as drawn once this text has appeared; a view, so the characters must
    // outlive the contender.
    std::string_view text;
    bench::Figures bytes;
    bench::Figures ms;
    bench::Figures cpu_ms;
    bench::Figures peak_kib;
    // From the latest start only, while the figures above gather a value from each.
    std::string frame;
};

// The command is passed apart from the contender so that run() can start a variant of it on
// another terminal type and still collect the figures here.
void start_once(Contender& contender, const bench::Command& command) {
    bench::PtyProgram program(command);
    const bench::Drawn drawn = bench::wait_drawn(program, 0, {contender.text});
    contender.bytes.add(static_cast<double>(drawn.bytes));
    contender.ms.add(bench::seconds_between(program.started(), drawn.at) * 1e3);
    // Processor time and memory are read right after the frame is drawn, while the program object
    // still exists; work done later would count as part of the start.
    contender.cpu_ms.add(program.cpu_ms_now());
    contender.peak_kib.add(program.peak_kib_now());
    // Cut at the same point as the byte count, so output that arrives after the frame enters
    // neither the count nor the comparison with the minimal string.
    contender.frame = program.output().substr(0, drawn.bytes);
}

// The order is fixed, since the other functions pick by index: 0 and 1 are the programs given
// summary rows, 2 is dialog, 3 whiptail and 4 the floor.
std::vector<Contender> contenders_in(const bench::InstallerCopy& copy) {
    std::vector<Contender> contenders;
    contenders.push_back(
        {"placify", bench::placify(copy), bench::kPlacifyText, {}, {}, {}, {}, {}});
    contenders.push_back(
        {"welcome", bench::welcome(copy), bench::kWelcomeText, {}, {}, {}, {}, {}});
    contenders.push_back(
        {"dialog", bench::dialog_inputbox(copy.path()), bench::kInputboxText, {}, {}, {}, {}, {}});
    contenders.push_back({"whiptail",
                          bench::whiptail_inputbox(copy.path()),
                          bench::kInputboxText,
                          {},
                          {},
                          {},
                          {},
                          {}});
    contenders.push_back(
        {"floor", bench::floor_frame(copy.path()), bench::kFloorText, {}, {}, {}, {}, {}});
    return contenders;
}

// With 1150 and 1000 bytes and a ratio of 1.15 the text is "1150 B vs 1000 (1.15x)". A longer text
// would be cut to the buffer, not overrun it.
std::string bytes_text(double program, double minimal) {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%.0f B vs %.0f (%.2fx)", program, minimal,
                  bench::ratio(program, minimal));
    return text.data();
}

// Each program's frame beside the smallest one for the entry; the rows of
// the summary for PLACIFY and WELCOME.
void compare_with_minimal(const std::vector<Contender>& contenders, const std::string& type,
                          int order) {
    const bench::TerminalEntry entry = bench::terminal_entry(type);
    // Runs parallel to contenders: minimal[i] belongs to contenders[i], and back() is the value of
    // the program in hand.
    std::vector<double> minimal;
    for (const auto& c : contenders) {
        minimal.push_back(static_cast<double>(bench::proven_screen_bytes(c.frame, entry)));
        const std::string prefix = "first_frame." + c.name + "." + type;
        bench::report(prefix + ".bytes", c.bytes.median(), "bytes");
        bench::report(prefix + ".minimal_bytes", minimal.back(), "bytes");
        bench::report(prefix + ".bytes_vs_minimal", bench::ratio(c.bytes.median(), minimal.back()),
                      "x");
    }
    const std::string peers = "dialog " + bytes_text(contenders[2].bytes.median(), minimal[2]) +
                              "; whiptail " + bytes_text(contenders[3].bytes.median(), minimal[3]);
    // Uses the places order and order + 1, so calls for different terminal types must pass values
    // at least two apart, as 10 and 12 do.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = contenders[i];
        bench::summarize(
            {.order = order + static_cast<int>(i),
             .figure = "first frame bytes vs the minimal string, " + c.name + ", " + type,
             .today = bytes_text(c.bytes.median(), minimal[i]),
             .floor = "minimal " + std::to_string(static_cast<int>(minimal[i])) + " B; " + peers,
             .value = bench::ratio(c.bytes.median(), minimal[i]),
             .unit = "x",
             .target = 1.15});
    }
}

void run() {
    const bench::InstallerCopy copy;
    std::vector<Contender> contenders = contenders_in(copy);
    // In turn, so that every program meets the same state of the machine.
    for (int i = 0; i < kRuns; ++i) {
        for (auto& contender : contenders) {
            // Before every start, not once a round, so that each program finds the copy as reset
            // leaves it and not as the previous program did.
            copy.reset();
            start_once(contender, contender.command);
        }
    }
    // References into the vector, which must not grow from here on. The loops below recognise
    // dialog and the floor by address, so they have to iterate by reference: a copy would never
    // match, and each would be compared with itself.
    const Contender& dialog = contenders[2];
    const Contender& floor = contenders[4];
    for (const auto& c : contenders) {
        const std::string prefix = "first_frame." + c.name;
        bench::report(prefix + ".time", c.ms, "ms");
        bench::report(prefix + ".cpu", c.cpu_ms, "ms");
        if (&c != &dialog) {
            bench::report(prefix + ".bytes_vs_dialog",
                          bench::ratio(c.bytes.median(), dialog.bytes.median()), "x");
            bench::report(prefix + ".time_vs_dialog",
                          bench::ratio(c.ms.median(), dialog.ms.median()), "x");
        }
        if (&c != &floor) {
            bench::report(prefix + ".time_vs_floor", bench::ratio(c.ms.median(), floor.ms.median()),
                          "x");
            bench::report(prefix + ".cpu_vs_floor",
                          bench::ratio(c.cpu_ms.median(), floor.cpu_ms.median()), "x");
        }
    }
    compare_with_minimal(contenders, kTerminalTypes[0], 10);

    // New contenders, so that the figures of the second terminal type do not mix with the first.
    // Only their bytes and frames are used; the times and memory also collected are not reported.
    std::vector<Contender> other = contenders_in(copy);
    for (int i = 0; i < kOtherTypeRuns; ++i) {
        for (auto& contender : other) {
            copy.reset();
            start_once(contender, bench::on_terminal(contender.command, kTerminalTypes[1]));
        }
    }
    compare_with_minimal(other, kTerminalTypes[1], 12);

    // Back to the contenders of the first type, whose peaks were read when each frame was drawn.
    for (const auto& c : contenders) {
        const std::string prefix = "memory.at_rest." + c.name;
        bench::report(prefix, c.peak_kib.median(), "KiB");
        if (&c != &dialog) {
            bench::report(prefix + "_vs_dialog",
                          bench::ratio(c.peak_kib.median(), dialog.peak_kib.median()), "x");
        }
    }
    const Contender& placify = contenders[0];
    const std::string peers = "; dialog " + dialog.cpu_ms.spread_text() + " ms, whiptail " +
                              contenders[3].cpu_ms.spread_text() + " ms";
    // The value compares medians, while the texts show the spread of the runs; the row meets its
    // target when the median processor time is at most 1.5 times the floor's.
    bench::summarize({.order = 80,
                      .figure = "CPU of a whole start (fork until drawn), PLACIFY vs the floor",
                      .today = placify.cpu_ms.spread_text() + " ms",
                      .floor = "floor_frame " + floor.cpu_ms.spread_text() + " ms" + peers,
                      .value = bench::ratio(placify.cpu_ms.median(), floor.cpu_ms.median()),
                      .unit = "x",
                      .target = 1.5});
    // Elapsed time from the program's start to the drawn frame, so unlike the row above it
    // includes time spent waiting.
    bench::summarize({.order = 90,
                      .figure = "first frame time vs the floor program, PLACIFY",
                      .today = placify.ms.spread_text() + " ms",
                      .floor = "floor_frame " + floor.ms.spread_text() + " ms; dialog " +
                               dialog.ms.spread_text() + " ms",
                      .value = bench::ratio(placify.ms.median(), floor.ms.median()),
                      .unit = "x",
                      .target = 1.3});
}

// Nothing reads this object; its constructor puts run into the registry.
const bench::Registration registration{"first_frame", run};

}  // namespace
