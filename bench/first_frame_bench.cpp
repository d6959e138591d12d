// The first frame of each program on its own terminal, side by side: its
// bytes beside the smallest string that paints the same screen with what
// the programs may send on the terminal's type, the time from the start
// until it is drawn, the processor time it took, its instructions and page
// faults, and the peak memory of the process at rest on it; each with its
// ratio to dialog and to the static floor. The programs take turns, the
// order reversed for the second half of the runs, pinned to the least busy
// processors.

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "bench/machine.h"
#include "bench/minimal_frame.h"
#include "bench/scenes.h"

namespace {

constexpr int kRuns = 21;
// The bytes of a frame are the same at every start: fewer runs on the
// other terminal types.
constexpr int kOtherTypeRuns = 3;
// This name picks the repertoire and labels the figures of the timed runs but is not passed to the
// programs, so it has to match the type their commands already start on.
constexpr std::string_view kTimedType = "xterm-256color";
constexpr std::array<std::string_view, 3> kOtherTypes{"tmux-256color", "xterm", "linux"};
constexpr int kPinnedCpus = 2;
constexpr double kBytesTarget = 1.10;
constexpr double kTimeTarget = 1.5;
constexpr double kCpuTarget = 1.6;

// One program and its samples, one added per start. The text is only a view, so the string behind
// it has to outlive the contender. The frame holds the output of the latest start alone.
struct Contender {
    std::string name;
    bench::Command command;
    std::string_view text;
    bench::Figures bytes;
    bench::Figures ms;
    bench::Figures cpu_ms;
    bench::Figures instructions;
    bench::Figures page_faults;
    bench::Figures peak_kib;
    std::string frame;
};

// Starts the program once on a fresh terminal, waits until its text is drawn and adds one sample
// to each figure. The command is passed apart from the contender's own because callers first pin
// it or set its terminal type. The counters are read while the program is still alive, after the
// drawing, so that they cover the start and not its end.
void start_once(Contender& contender, const bench::Command& command) {
    bench::PtyProgram program(command);
    const bench::Drawn drawn = bench::wait_drawn(program, 0, {contender.text});
    contender.bytes.add(static_cast<double>(drawn.bytes));
    // Seconds to milliseconds: 0.0042 s is stored as 4.2.
    contender.ms.add(bench::seconds_between(program.started(), drawn.at) * 1e3);
    contender.cpu_ms.add(program.cpu_ms_now());
    const auto counts = program.counts_now();
    // A count the kernel does not give adds no sample; a 0 in its place would pull the median
    // down.
    if (counts.instructions) {
        contender.instructions.add(*counts.instructions);
    }
    if (counts.page_faults) {
        contender.page_faults.add(*counts.page_faults);
    }
    contender.peak_kib.add(program.peak_kib_now());
    // Cut at the bytes counted when the text was drawn, so that the frame and its byte figure
    // describe the same output. Each start replaces the frame of the one before.
    contender.frame = program.output().substr(0, drawn.bytes);
}

// Positions in the vector that contenders_in returns. The enum is unscoped so that its values
// index vectors directly.
enum Side : std::size_t { kPlacify, kWelcome, kDialog, kWhiptail, kFloor };

std::vector<Contender> contenders_in(const bench::InstallerCopy& copy) {
    std::vector<Contender> contenders;
    const auto add = [&](std::string name, bench::Command command, std::string_view text) {
        Contender contender;
        contender.name = std::move(name);
        contender.command = std::move(command);
        contender.text = text;
        contenders.push_back(std::move(contender));
    };
    // The order of these calls has to follow Side: a program added out of turn would be reported
    // under its own name but compared in another's place.
    add("placify", bench::placify(copy), bench::kPlacifyText);
    add("welcome", bench::welcome(copy), bench::kWelcomeText);
    add("dialog", bench::dialog_inputbox(copy.path()), bench::kInputboxText);
    add("whiptail", bench::whiptail_inputbox(copy.path()), bench::kInputboxText);
    add("floor", bench::floor_frame(copy.path()), bench::kFloorText);
    return contenders;
}

// For 1100 and 1000 this gives "1100 B vs 1000 (1.10x)".
std::string bytes_text(double program, double minimal) {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%.0f B vs %.0f (%.2fx)", program, minimal,
                  bench::ratio(program, minimal));
    // The string is built up to the terminating zero, not from the whole array, so no padding gets
    // into the table.
    return text.data();
}

// Instructions and page faults of PLACIFY against the floor's.
std::string stable_counts(const Contender& program, const Contender& floor) {
    return bench::count_text(program.instructions, floor.instructions, "instructions") + "; " +
           bench::count_text(program.page_faults, floor.page_faults, "page faults");
}

// The floors of one terminal type: with what the programs may send there,
// with everything its entry offers, and without REP and erases in a colour.
struct Floors {
    bench::Repertoire programs;
    bench::Repertoire everything;
    bench::Repertoire plain;

    // The helper is static, so the initialisers can call it before the object is complete.
    explicit Floors(const std::string& type)
        : programs(bench::program_repertoire(type)),
          everything(bench::repertoire_of(bench::terminal_entry(type), with(type, true))),
          plain(bench::repertoire_of(bench::terminal_entry(type), with(type, false))) {}

    // Everything the entry has, or all but REP and erases in a colour; the
    // colours as the programs send them.
    static bench::Sends with(const std::string& type, bool repeat_and_bce) {
        // One flag switches both REP and erasing in a colour, so the two floors built here differ
        // in nothing else. The bright colours come from what the programs send.
        return {.repeat = repeat_and_bce,
                .back_colour_erase = repeat_and_bce,
                .erase_characters = true,
                .bright_colours = bench::program_sends(type).bright_colours,
                .line_drawing_pairs = std::nullopt};
    }
};

// Each program's frame beside the smallest ones for the type; the rows of
// the summary for PLACIFY and WELCOME.
void compare_with_minimal(const std::vector<Contender>& contenders, const std::string& type,
                          int order) {
    // Built once per terminal type and used for every contender, so that all of them are measured
    // against the same three repertoires.
    const Floors floors(type);
    std::vector<double> minimal;
    std::vector<double> everything;
    std::vector<double> plain;
    // A peer's screen the encoder cannot paint (a colour or an attribute
    // the entry has no way to set) has no floor; the programs' must.
    const auto floor_of = [](const Contender& c, const bench::Repertoire& repertoire,
                             bool required) {
        try {
            // The floor is worked out from the frame of the latest start, while the bytes set
            // against it are the median over all starts.
            return static_cast<double>(bench::proven_screen_bytes(c.frame, repertoire));
        } catch (const std::runtime_error& error) {
            // PLACIFY and WELCOME are judged by this floor in the summary, so a failure here ends
            // the benchmark instead of leaving a row without a basis.
            if (required) {
                throw;
            }
            bench::note("first_frame." + c.name + "." + repertoire.name + ".minimal_bytes",
                        std::string("n/a: ") + error.what());
            // The 0 keeps the three vectors in step with the contenders, which the code below
            // indexes by Side. It is also reported as the minimal bytes, where the note just
            // printed explains it.
            return 0.0;
        }
    };
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        const auto& c = contenders[i];
        const bool required = i == kPlacify || i == kWelcome;
        minimal.push_back(floor_of(c, floors.programs, required));
        everything.push_back(floor_of(c, floors.everything, required));
        plain.push_back(floor_of(c, floors.plain, required));
        const std::string prefix = "first_frame." + c.name + "." + type;
        bench::report(prefix + ".bytes", c.bytes.median(), "bytes");
        bench::report(prefix + ".minimal_bytes", minimal.back(), "bytes");
        bench::report(prefix + ".minimal_bytes.everything_the_entry_has", everything.back(),
                      "bytes");
        bench::report(prefix + ".minimal_bytes.without_rep_and_bce", plain.back(), "bytes");
        bench::report(prefix + ".bytes_vs_minimal", bench::ratio(c.bytes.median(), minimal.back()),
                      "x");
    }
    // Built after the loop, since it needs the floors of both peers; the same text closes the
    // PLACIFY row and the WELCOME row.
    const std::string peers =
        "dialog " + bytes_text(contenders[kDialog].bytes.median(), minimal[kDialog]) +
        "; whiptail " + bytes_text(contenders[kWhiptail].bytes.median(), minimal[kWhiptail]);
    // Side also spaces the rows: PLACIFY is 0 and WELCOME 1, so an order of 12 gives rows 12 and
    // 13, and each call takes up two places.
    for (const std::size_t i : {kPlacify, kWelcome}) {
        const auto& c = contenders[i];
        bench::summarize(
            {.order = order + static_cast<int>(i),
             .figure =
                 "first frame bytes vs the floor of what may be sent, " + c.name + ", " + type,
             .today = bytes_text(c.bytes.median(), minimal[i]),
             .floor = "floor " + std::to_string(static_cast<int>(minimal[i])) +
                      " B (the entry's every way " +
                      std::to_string(static_cast<int>(everything[i])) + " B, without REP and bce " +
                      std::to_string(static_cast<int>(plain[i])) + " B); " + peers,
             .value = bench::ratio(c.bytes.median(), minimal[i]),
             .unit = "x",
             .target = kBytesTarget,
             .quartiles = {},
             .load = {},
             .stable = {}});
    }
}

// Times all contenders in turn on the timed type, reports them against dialog and the floor, then
// repeats a few starts on the other types for their bytes alone. Memory and the two timing rows of
// the summary come last and use the samples of the timed runs.
void run() {
    const bench::InstallerCopy copy;
    const std::vector<int> cpus = bench::quietest_cpus(kPinnedCpus);
    bench::note("first_frame.pinned_to", bench::cpus_text(cpus));
    std::vector<Contender> contenders = contenders_in(copy);
    // Made just before the runs and read right after them, so that the preparation above and the
    // search for the floors below stay out of the runs' load.
    const bench::LoadWatch load(cpus);
    bench::interleaved(kRuns, static_cast<int>(contenders.size()), [&](int side) {
        Contender& contender = contenders[static_cast<std::size_t>(side)];
        // All contenders share one copy, so it is reset before each start. This is done before the
        // program exists and so adds nothing to its time.
        copy.reset();
        start_once(contender, bench::pinned(contender.command, cpus));
    });
    const std::string load_text = load.text();
    bench::note("first_frame.load", load_text);
    // These references point into the vector, which must not grow from here on. The loops below
    // tell dialog and the floor from the rest by address, so they have to take each contender by
    // reference.
    const Contender& dialog = contenders[kDialog];
    const Contender& floor = contenders[kFloor];
    for (const auto& c : contenders) {
        const std::string prefix = "first_frame." + c.name;
        bench::report(prefix + ".time", c.ms, "ms");
        bench::report(prefix + ".cpu", c.cpu_ms, "ms");
        // Empty when no start got an instruction count; the note then takes the figure's place.
        if (!c.instructions.empty()) {
            bench::report(prefix + ".instructions", c.instructions, "");
        } else {
            bench::note(prefix + ".instructions", "n/a (the kernel does not count them here)");
        }
        bench::report(prefix + ".page_faults", c.page_faults, "");
        if (&c != &dialog) {
            bench::report(prefix + ".bytes_vs_dialog",
                          bench::ratio(c.bytes.median(), dialog.bytes.median()), "x");
            // Times vary with the load, so their ratio is formed from the whole series, run beside
            // run; the bytes above need only their medians. Both series have kRuns samples, one
            // from each turn.
            bench::report(prefix + ".time_vs_dialog", bench::ratios(c.ms, dialog.ms), "x");
        }
        if (&c != &floor) {
            bench::report(prefix + ".time_vs_floor", bench::ratios(c.ms, floor.ms), "x");
            bench::report(prefix + ".cpu_vs_floor", bench::ratios(c.cpu_ms, floor.cpu_ms), "x");
        }
    }
    compare_with_minimal(contenders, std::string(kTimedType), 10);

    // The timed type has taken rows 10 and 11. The three other types take 12 to 17, which stays
    // below the timing rows at 80 and 90; many more types would run into those.
    int order = 12;
    for (const std::string_view type : kOtherTypes) {
        // A new set for each type, so that its few samples and its frames do not mix with those of
        // the timed runs. These starts are not pinned, since only their bytes and frames are used.
        std::vector<Contender> other = contenders_in(copy);
        bench::interleaved(kOtherTypeRuns, static_cast<int>(other.size()), [&](int side) {
            Contender& contender = other[static_cast<std::size_t>(side)];
            copy.reset();
            start_once(contender, bench::on_terminal(contender.command, std::string(type)));
        });
        compare_with_minimal(other, std::string(type), order);
        order += 2;
    }

    // This goes back to the timed runs' contenders. The peak was read at the moment the frame was
    // drawn.
    for (const auto& c : contenders) {
        const std::string prefix = "memory.at_rest." + c.name;
        bench::report(prefix, c.peak_kib.median(), "KiB");
        if (&c != &dialog) {
            bench::report(prefix + "_vs_dialog",
                          bench::ratio(c.peak_kib.median(), dialog.peak_kib.median()), "x");
        }
    }
    const Contender& placify = contenders[kPlacify];
    const std::string peers = "; dialog " + dialog.cpu_ms.spread_text() + " ms, whiptail " +
                              contenders[kWhiptail].cpu_ms.spread_text() + " ms";
    // The median of the ratios, not the ratio of the medians: 6, 8 and 9 ms beside 4, 4 and 6 give
    // 1.5, 2 and 1.5, so 1.5, where the medians alone would give 8 / 4 = 2. The quartiles in the
    // row come from the same series.
    const bench::Figures cpu_ratio = bench::ratios(placify.cpu_ms, floor.cpu_ms);
    bench::summarize({.order = 80,
                      .figure = "CPU of a whole start (until drawn), PLACIFY vs the static floor",
                      .today = placify.cpu_ms.spread_text() + " ms",
                      .floor = "floor_frame " + floor.cpu_ms.spread_text() + " ms" + peers,
                      .value = cpu_ratio.median(),
                      .unit = "x",
                      .target = kCpuTarget,
                      .quartiles = std::pair{cpu_ratio.q1(), cpu_ratio.q3()},
                      .load = bench::cpus_text(cpus) + ": " + load_text,
                      .stable = stable_counts(placify, floor)});
    // Wall time from the start until drawn, so unlike the processor time above it includes any
    // waiting. Its row carries the same load and the same counts, as both come from the same
    // starts.
    const bench::Figures time_ratio = bench::ratios(placify.ms, floor.ms);
    bench::summarize({.order = 90,
                      .figure = "first frame time vs the static floor program, PLACIFY",
                      .today = placify.ms.spread_text() + " ms",
                      .floor = "floor_frame " + floor.ms.spread_text() + " ms; dialog " +
                               dialog.ms.spread_text() + " ms",
                      .value = time_ratio.median(),
                      .unit = "x",
                      .target = kTimeTarget,
                      .quartiles = std::pair{time_ratio.q1(), time_ratio.q3()},
                      .load = bench::cpus_text(cpus) + ": " + load_text,
                      .stable = stable_counts(placify, floor)});
}

// Its constructor enters run in the registry before main begins; nothing is measured until the
// benchmark is called from there.
const bench::Registration registration{"first_frame", run};

}  // namespace
