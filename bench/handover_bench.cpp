// The hand-overs of the installer road, each from the key that starts it:
// WELCOME's OK until PLACIFY is drawn, its bytes beside the smallest strings
// that turn WELCOME's screen into the backdrop and paint PLACIFY's screen;
// PLACIFY's OK until the first byte of SETUP, its bytes beside the smallest
// string that paints the backdrop SETUP starts on, its time beside the
// two-start floor (a key, a static child started and waited for, a static
// program that writes one byte) and dialog's input box handing over to a
// next program; and COMMAND.COM as a whole process beside a static `true`
// and /bin/true.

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
#include "terminal/control_sequences.h"

namespace {

// Runs of each side in road(). It must be at least 1, as the byte floors are worked out from the
// last run's output.
constexpr int kRuns = 21;
constexpr int kPinnedCpus = 2;
// Whole processes that do next to nothing are short, so they get more runs than the hand-overs to
// steady the median.
constexpr int kProcessRuns = 101;
constexpr int kMemoryRuns = 3;
// From Drive1, where PLACIFY starts, through DirPath, Dir1, Text3 and Drive3
// to OK.
constexpr int kTabsToOk = 5;

// One measured hand-over. welcome_ok and ok_until fill it by position, so the order of the fields
// matters. What a measurement does not take stays at its default: a floor has no bytes or output,
// and WELCOME's hand-over has no counts.
struct Handover {
    double seconds = 0;
    double bytes = 0;
    // The instructions and page faults from the key until the chain ended.
    bench::ProcessCounters::Counts counts;
    // The terminal's bytes before the key and after it.
    std::string before;
    std::string after;
};

// What the counters gained from `before` until the program's end.
bench::ProcessCounters::Counts counted_since(const bench::PtyProgram& program,
                                             const bench::ProcessCounters::Counts& before) {
    // Each counter may be missing on its own. A difference exists only if both readings do;
    // otherwise it stays empty rather than turning into a zero that would look measured. For
    // example, 5,200,000 instructions after 1,200,000 give 4,000,000.
    const auto after = program.counts_now();
    const auto less = [](const std::optional<double>& a, const std::optional<double>& b) {
        return a && b ? std::optional<double>(*a - *b) : std::nullopt;
    };
    return {less(after.instructions, before.instructions),
            less(after.page_faults, before.page_faults)};
}

Handover welcome_ok(const bench::InstallerCopy& copy, const std::vector<int>& cpus) {
    // The copy is reset before each run, so that what an earlier hand-over left in the folder does
    // not carry over into this one.
    copy.reset();
    bench::PtyProgram program(bench::pinned(bench::welcome(copy), cpus));
    bench::wait_drawn(program, 0, {bench::kWelcomeText});
    // Taken before the key is sent: this offset divides the output into what WELCOME drew and what
    // the key caused, and the wait below looks for PLACIFY's text only from here on.
    const std::size_t from = program.size();
    const auto sent = program.send(bench::keys::kEnter);
    const bench::Drawn drawn = bench::wait_drawn(program, from, {bench::kPlacifyText});
    return {bench::seconds_between(sent, drawn.at),
            static_cast<double>(drawn.bytes),
            {},
            program.output().substr(0, from),
            program.output().substr(from)};
}

// A floor's key until its one byte.
Handover floor_ok(const bench::InstallerCopy& copy, const std::vector<int>& cpus,
                  const bench::Command& command) {
    copy.reset();
    bench::PtyProgram program(bench::pinned(command, cpus));
    // The floor says it is ready only after it has made the terminal raw. A key sent sooner could
    // be echoed, and the echo would pass for the floor's one byte.
    program.wait_for(bench::kFloorReadyText);
    const std::size_t from = program.size();
    const auto before = program.counts_now();
    const auto sent = program.send(bench::keys::kEnter);
    // The byte at offset `from` is the first one after the ready text, so its arrival ends the
    // timed span.
    program.wait_output(from);
    Handover handover;
    handover.seconds = bench::seconds_between(sent, program.arrival(from));
    // The time is already fixed here, so waiting for the end adds nothing to it. The counters are
    // read only afterwards, so that they cover the whole chain.
    program.wait_end();
    handover.counts = counted_since(program, before);
    return handover;
}

// Until the first byte of the next program, known by its text.
Handover ok_until(bench::PtyProgram& program, std::string_view next_text) {
    // The caller must have brought the program to the point where Enter sets off the hand-over,
    // with its earlier drawing finished; bytes still to come would be counted as part of the
    // hand-over.
    const std::size_t from = program.size();
    const auto before = program.counts_now();
    const auto sent = program.send(bench::keys::kEnter);
    const std::size_t next = program.wait_for(next_text, from);
    // `next` is the offset where the next program's text begins, so the bytes are those sent
    // between the key and that text. With `from` at 4,000 and `next` at 4,090 that is 90 bytes,
    // and `after` holds just those 90.
    Handover handover{bench::seconds_between(sent, program.arrival(next)),
                      static_cast<double>(next - from),
                      {},
                      program.output().substr(0, from),
                      program.output().substr(from, next - from)};
    // As with the floors, the end is awaited after the timing and before the counters are read, so
    // that both sides count their chains to the same point.
    program.wait_end();
    handover.counts = counted_since(program, before);
    return handover;
}

Handover placify_ok(const bench::InstallerCopy& copy, const std::vector<int>& cpus,
                    const bench::Command& command) {
    // Takes the command from the caller, so that the run in a known xterm goes through the very
    // same steps as the ordinary one.
    copy.reset();
    bench::PtyProgram program(bench::pinned(command, cpus));
    bench::wait_drawn(program, 0, {bench::kPlacifyText});
    // Each Tab settles before the next, so that the redraws on the way to OK lie before the offset
    // ok_until takes and add neither bytes nor time to the hand-over.
    for (int i = 0; i < kTabsToOk; ++i) {
        bench::settle(program, bench::keys::kTab);
    }
    return ok_until(program, bench::kSetupText);
}

Handover dialog_ok(const bench::InstallerCopy& copy, const std::vector<int>& cpus) {
    // Only the path of the copy is used here, and the copy is not reset.
    bench::PtyProgram program(bench::pinned(bench::dialog_chain(copy.path()), cpus));
    bench::wait_drawn(program, 0, {bench::kInputboxText});
    return ok_until(program, bench::kChainText);
}

// Gathers the counts of many runs. A counter that a run could not read is left out, not added as
// 0, so a set may hold fewer samples than there were runs, or none.
struct Counted {
    bench::Figures instructions;
    bench::Figures page_faults;

    void add(const bench::ProcessCounters::Counts& counts) {
        if (counts.instructions) {
            instructions.add(*counts.instructions);
        }
        if (counts.page_faults) {
            page_faults.add(*counts.page_faults);
        }
    }
};

void road() {
    const bench::InstallerCopy copy;
    // One choice of CPUs serves all five sides, so that their times can be set against each other.
    const std::vector<int> cpus = bench::quietest_cpus(kPinnedCpus);
    bench::note("handover.pinned_to", bench::cpus_text(cpus));
    bench::Figures welcome_ms;
    bench::Figures welcome_bytes;
    bench::Figures placify_ms;
    bench::Figures placify_bytes;
    bench::Figures dialog_ms;
    bench::Figures floor_ms;
    bench::Figures commit_floor_ms;
    Counted placify_counts;
    Counted floor_counts;
    // Only the last run's output is kept, as the floors below need one full stream of bytes and
    // not a set of samples.
    Handover welcome_last;
    Handover placify_last;
    // Begins after the set-up and is read straight after the timed runs, so the work on the floors
    // below is not in its text.
    const bench::LoadWatch load(cpus);
    // WELCOME's OK, PLACIFY's OK, its floors and dialog's chain in turn.
    bench::interleaved(kRuns, 5, [&](int side) {
        switch (side) {
            case 0:
                welcome_last = welcome_ok(copy, cpus);
                welcome_ms.add(welcome_last.seconds * 1e3);
                welcome_bytes.add(welcome_last.bytes);
                break;
            case 1: {
                placify_last = placify_ok(copy, cpus, bench::placify(copy));
                const Handover& placify = placify_last;
                placify_ms.add(placify.seconds * 1e3);
                placify_bytes.add(placify.bytes);
                placify_counts.add(placify.counts);
                break;
            }
            case 2: {
                const Handover floor = floor_ok(copy, cpus, bench::floor_handover(copy.path()));
                floor_ms.add(floor.seconds * 1e3);
                floor_counts.add(floor.counts);
                break;
            }
            // Only the time is kept: the counts are compared with the two-start floor alone.
            case 3:
                commit_floor_ms.add(floor_ok(copy, cpus, bench::floor_commit(copy.path())).seconds *
                                    1e3);
                break;
            default:
                dialog_ms.add(dialog_ok(copy, cpus).seconds * 1e3);
                break;
        }
    });
    const std::string load_text = load.text();
    bench::note("handover.load", load_text);
    // The smallest strings depend on which control sequences may be used, so all the floors are
    // worked out from this one terminal's repertoire.
    const bench::Repertoire entry = bench::program_repertoire("xterm-256color");
    // The two parts joined are the whole output since the start, which leaves PLACIFY's screen
    // standing. This floor paints that screen from nothing.
    const auto screen_minimal = static_cast<double>(
        bench::proven_screen_bytes(welcome_last.before + welcome_last.after, entry));
    // Here the parts stay separate: the first gives the screen to start from, and the second the
    // screen to reach.
    const auto change_minimal = static_cast<double>(
        bench::proven_change_bytes(welcome_last.before, welcome_last.after, entry));
    // WELCOME shows the backdrop before it chains, and PLACIFY, a new process
    // that knows nothing of the screen, paints its own whole: the floor of the
    // road is the change to the backdrop and the floor of PLACIFY's screen.
    const std::size_t placify_starts =
        welcome_last.after.find(runtime::terminal::control::kEnterAlternateScreen);
    // The search covers only what came after the key, so a switch that WELCOME made at its own
    // start cannot match. Without this check a failed search would go unnoticed: substr(0, npos)
    // is the whole string, and the change to the backdrop would be measured as the change to
    // PLACIFY's screen.
    if (placify_starts == std::string::npos) {
        throw std::runtime_error("PLACIFY's start is not seen after WELCOME's OK");
    }
    // Cut off where PLACIFY begins, the output ends on the backdrop WELCOME leaves, so this is the
    // floor of WELCOME's share alone.
    const auto backdrop_change_minimal = static_cast<double>(bench::proven_change_bytes(
        welcome_last.before, welcome_last.after.substr(0, placify_starts), entry));
    // For example, 900 bytes to reach the backdrop and 2,100 for PLACIFY's screen make a road of
    // 3,000; a hand-over of 3,300 bytes is then 1.10 times its floor.
    const double road_minimal = backdrop_change_minimal + screen_minimal;
    // SETUP starts on the backdrop, which covers the terminal's own screen,
    // whatever it showed.
    const auto backdrop_minimal = static_cast<double>(
        bench::proven_screen_bytes(placify_last.before + placify_last.after, entry));
    // Where the emulator is known to erase in a colour (xterm names itself),
    // the backdrop is one erase.
    bench::Command placify_in_xterm = bench::placify(copy);
    // Changes the environment of this one command only; the timed runs above are over and never
    // saw the variable.
    placify_in_xterm.environment.emplace_back("XTERM_VERSION", "XTerm(390)");
    // A single run outside the rounds, of which only the bytes are used, so the load of the
    // machine does not matter to it.
    const double xterm_bytes = placify_ok(copy, cpus, placify_in_xterm).bytes;
    bench::report("handover.welcome_ok_until_placify_drawn", welcome_ms, "ms");
    bench::report("handover.welcome_ok_until_placify_drawn.bytes", welcome_bytes.median(), "bytes");
    bench::report("handover.welcome_ok_until_placify_drawn.minimal_screen_bytes", screen_minimal,
                  "bytes");
    bench::report("handover.welcome_ok_until_placify_drawn.minimal_change_bytes", change_minimal,
                  "bytes");
    bench::report("handover.welcome_ok_until_placify_drawn.minimal_backdrop_change_bytes",
                  backdrop_change_minimal, "bytes");
    bench::report("handover.welcome_ok_until_placify_drawn.bytes_vs_minimal_screen",
                  bench::ratio(welcome_bytes.median(), screen_minimal), "x");
    bench::report("handover.welcome_ok_until_placify_drawn.bytes_vs_minimal_road",
                  bench::ratio(welcome_bytes.median(), road_minimal), "x");
    bench::report("handover.placify_ok_until_setup_output", placify_ms, "ms");
    bench::report("handover.placify_ok_until_setup_output.bytes", placify_bytes.median(), "bytes");
    bench::report("handover.placify_ok_until_setup_output.minimal_backdrop_bytes", backdrop_minimal,
                  "bytes");
    bench::report("handover.placify_ok_until_setup_output.bytes_vs_minimal_backdrop",
                  bench::ratio(placify_bytes.median(), backdrop_minimal), "x");
    bench::report("handover.placify_ok_until_setup_output.known_xterm.bytes", xterm_bytes, "bytes");
    bench::report("handover.dialog_ok_until_next_output", dialog_ms, "ms");
    bench::report("handover.two_start_floor", floor_ms, "ms");
    bench::report("handover.commit_floor", commit_floor_ms, "ms");
    bench::report("handover.placify_ok_vs_dialog", bench::ratios(placify_ms, dialog_ms), "x");
    // Kept in a variable because the report, the value of the summary row and its quartiles all
    // come from the same set of ratios.
    const bench::Figures floor_ratio = bench::ratios(placify_ms, floor_ms);
    bench::report("handover.placify_ok_vs_two_start_floor", floor_ratio, "x");
    const bench::Figures commit_floor_ratio = bench::ratios(placify_ms, commit_floor_ms);
    bench::report("handover.placify_ok_vs_commit_floor", commit_floor_ratio, "x");
    // Says outright that system calls are not counted, so that their absence is not read as a
    // zero.
    const std::string counts =
        bench::count_text(placify_counts.instructions, floor_counts.instructions, "instructions") +
        "; " +
        bench::count_text(placify_counts.page_faults, floor_counts.page_faults, "page faults") +
        "; system calls: not counted (strace -c -f by hand)";
    bench::note("handover.placify_ok_vs_two_start_floor.counts", counts);

    // The cast drops any fraction: 1234.5 becomes "1234 B".
    const auto bytes_text = [](double bytes) {
        return std::to_string(static_cast<long>(bytes)) + " B";
    };
    // The byte rows leave quartiles and load empty: they compare a median, or a single run, with a
    // computed floor or a fixed number, and not two sets of times.
    bench::summarize(
        {.order = 20,
         .figure = "WELCOME OK -> PLACIFY drawn, bytes vs the floor of the backdrop and its screen",
         .today = bytes_text(welcome_bytes.median()),
         .floor = "floor " + bytes_text(road_minimal) + " (WELCOME's screen to the backdrop " +
                  bytes_text(backdrop_change_minimal) + ", PLACIFY's screen " +
                  bytes_text(screen_minimal) + "; WELCOME's screen to PLACIFY's " +
                  bytes_text(change_minimal) + ")",
         .value = bench::ratio(welcome_bytes.median(), road_minimal),
         .unit = "x",
         .target = 1.15,
         .quartiles = {},
         .load = {},
         .stable = {}});
    bench::summarize({.order = 30,
                      .figure = "PLACIFY OK -> SETUP, bytes until SETUP's first vs the floor of "
                                "the backdrop, xterm-256color",
                      .today = bytes_text(placify_bytes.median()),
                      .floor = "floor " + bytes_text(backdrop_minimal),
                      .value = bench::ratio(placify_bytes.median(), backdrop_minimal),
                      .unit = "x",
                      .target = 1.1,
                      .quartiles = {},
                      .load = {},
                      .stable = {}});
    // No floor is worked out for this case, so the value is the plain number of bytes and the
    // target is in bytes too, unlike the ratios around it.
    bench::summarize({.order = 31,
                      .figure = "PLACIFY OK -> SETUP, bytes until SETUP's first, xterm-256color "
                                "in a known xterm (erases in a colour)",
                      .today = bytes_text(xterm_bytes),
                      .floor = "-",
                      .value = xterm_bytes,
                      .unit = "bytes",
                      .target = 100,
                      .quartiles = {},
                      .load = {},
                      .stable = {}});
    // The ratio is judged against the two-start floor. The commit's floor and dialog's chain
    // appear only in the text, to show how much of the gap is the folder and files that PLACIFY
    // has to write.
    bench::summarize({.order = 70,
                      .figure = "PLACIFY OK -> SETUP first byte vs the two-start static floor",
                      .today = placify_ms.spread_text() + " ms",
                      .floor = "two-start floor " + floor_ms.spread_text() +
                               " ms; the commit's floor (its folder and files by bare calls) " +
                               commit_floor_ms.spread_text() + " ms, " + "ratio " +
                               commit_floor_ratio.spread_text(3) + "x; dialog chain " +
                               dialog_ms.spread_text() + " ms",
                      .value = floor_ratio.median(),
                      .unit = "x",
                      .target = 1.4,
                      .quartiles = std::pair{floor_ratio.q1(), floor_ratio.q3()},
                      .load = bench::cpus_text(cpus) + ": " + load_text,
                      .stable = counts});
}

// Makes its own copy and picks its own CPUs, so it does not depend on road() having run before it.
void command_interpreter() {
    const bench::InstallerCopy copy;
    const std::vector<int> cpus = bench::quietest_cpus(kPinnedCpus);
    bench::note("command_com.pinned_to", bench::cpus_text(cpus));
    // The three commands are built once, outside the timed runs, and used again in each round.
    const bench::Command rem = bench::pinned(bench::command_com(copy, "/C REM"), cpus);
    const bench::Command static_true = bench::pinned(bench::floor_true(copy.path()), cpus);
    const bench::Command dynamic_true = bench::pinned(bench::bin_true(copy.path()), cpus);
    bench::Figures rem_ms;
    bench::Figures rem_cpu;
    bench::Figures static_ms;
    bench::Figures static_cpu;
    bench::Figures true_ms;
    bench::Figures true_cpu;
    // Takes wall time and CPU time from the same run, so the two figures describe the same
    // processes. Both arrive in seconds and are stored in milliseconds.
    const auto add = [](const bench::Command& command, bench::Figures& ms, bench::Figures& cpu) {
        const bench::ProcessRun run = bench::run_process_timed(command);
        ms.add(run.seconds * 1e3);
        cpu.add(run.cpu_seconds * 1e3);
    };
    const bench::LoadWatch load(cpus);
    // Three sides, the last of them in the `else`; a fourth would need a branch of its own, or it
    // would be added to the figures of /bin/true.
    bench::interleaved(kProcessRuns, 3, [&](int side) {
        if (side == 0) {
            add(rem, rem_ms, rem_cpu);
        } else if (side == 1) {
            add(static_true, static_ms, static_cpu);
        } else {
            add(dynamic_true, true_ms, true_cpu);
        }
    });
    const std::string load_text = bench::cpus_text(cpus) + ": " + load.text();
    bench::Figures rem_kib;
    bench::Figures true_kib;
    // Memory is measured apart from the timed rounds, and only for COMMAND.COM and /bin/true.
    for (int i = 0; i < kMemoryRuns; ++i) {
        rem_kib.add(bench::peak_kib_at_exit(rem));
        true_kib.add(bench::peak_kib_at_exit(dynamic_true));
    }
    bench::report("command_com.rem", rem_ms, "ms");
    bench::report("command_com.rem.cpu", rem_cpu, "ms");
    bench::report("static_true", static_ms, "ms");
    bench::report("static_true.cpu", static_cpu, "ms");
    bench::report("true", true_ms, "ms");
    bench::report("true.cpu", true_cpu, "ms");
    bench::report("command_com.rem_vs_static_true",
                  bench::ratio(rem_ms.median(), static_ms.median()), "x");
    bench::report("command_com.rem.cpu_vs_static_true",
                  bench::ratio(rem_cpu.median(), static_cpu.median()), "x");
    bench::report("command_com.rem_vs_true", bench::ratio(rem_ms.median(), true_ms.median()), "x");
    bench::report("memory.command_com.rem", rem_kib.median(), "KiB");
    bench::report("memory.true", true_kib.median(), "KiB");
    // CPU time leaves out the time a process spends waiting for its turn, so this row is less
    // exposed to other load than the wall time in the next one.
    bench::summarize({.order = 81,
                      .figure = "COMMAND.COM /C REM, CPU of the whole process vs a static true",
                      .today = rem_cpu.spread_text() + " ms",
                      .floor = "static true " + static_cpu.spread_text() + " ms; /bin/true " +
                               true_cpu.spread_text() + " ms",
                      .value = bench::ratios(rem_cpu, static_cpu).median(),
                      .unit = "x",
                      .target = 0,
                      .quartiles = std::pair{bench::ratios(rem_cpu, static_cpu).q1(),
                                             bench::ratios(rem_cpu, static_cpu).q3()},
                      .load = load_text,
                      .stable = {}});
    bench::summarize(
        {.order = 82,
         .figure = "COMMAND.COM /C REM, wall time of the whole process vs a static true",
         .today = rem_ms.spread_text() + " ms",
         .floor = "static true " + static_ms.spread_text() + " ms; /bin/true " +
                  true_ms.spread_text() + " ms",
         .value = bench::ratios(rem_ms, static_ms).median(),
         .unit = "x",
         .target = 0,
         .quartiles = std::pair{bench::ratios(rem_ms, static_ms).q1(),
                                bench::ratios(rem_ms, static_ms).q3()},
         .load = load_text,
         .stable = {}});
}

// Two entries, because the hand-overs and the command interpreter share no state and are
// registered under separate names.
const bench::Registration road_registration{"handover", road};
const bench::Registration command_registration{"command_com", command_interpreter};

}  // namespace
