// The hand-overs of the installer road, each from the key that starts it:
// WELCOME's OK until PLACIFY is drawn; PLACIFY's OK until the first byte of
// SETUP, beside dialog's input box handing over to a next program the same
// way; and COMMAND.COM as a whole process beside /bin/true.

#include <string>

#include "bench/bench.h"
#include "bench/scenes.h"

namespace {

constexpr int kRuns = 15;
constexpr int kProcessRuns = 101;
constexpr int kMemoryRuns = 3;
// From Drive1, where PLACIFY starts, through DirPath, Dir1, Text3 and Drive3
// to OK.
constexpr int kTabsToOk = 5;

struct Handover {
    double seconds = 0;
    double bytes = 0;
};

Handover welcome_ok(const bench::InstallerCopy& copy) {
    copy.reset();
    bench::PtyProgram program(bench::welcome(copy));
    bench::wait_drawn(program, 0, {bench::kWelcomeText});
    const std::size_t from = program.size();
    const auto sent = program.send(bench::keys::kEnter);
    const bench::Drawn drawn = bench::wait_drawn(program, from, {bench::kPlacifyText});
    return {bench::seconds_between(sent, drawn.at), static_cast<double>(drawn.bytes)};
}

// Until the first byte of the next program, known by its text.
Handover ok_until(bench::PtyProgram& program, std::string_view next_text) {
    const std::size_t from = program.size();
    const auto sent = program.send(bench::keys::kEnter);
    const std::size_t next = program.wait_for(next_text, from);
    const Handover handover{bench::seconds_between(sent, program.arrival(next)),
                            static_cast<double>(next - from)};
    program.wait_end();
    return handover;
}

Handover placify_ok(const bench::InstallerCopy& copy) {
    copy.reset();
    bench::PtyProgram program(bench::placify(copy));
    bench::wait_drawn(program, 0, {bench::kPlacifyText});
    for (int i = 0; i < kTabsToOk; ++i) {
        bench::settle(program, bench::keys::kTab);
    }
    return ok_until(program, bench::kSetupText);
}

Handover dialog_ok(const bench::InstallerCopy& copy) {
    bench::PtyProgram program(bench::dialog_chain(copy.path()));
    bench::wait_drawn(program, 0, {bench::kInputboxText});
    return ok_until(program, bench::kChainText);
}

void road() {
    const bench::InstallerCopy copy;
    bench::Figures welcome_ms;
    bench::Figures welcome_bytes;
    bench::Figures placify_ms;
    bench::Figures placify_bytes;
    bench::Figures dialog_ms;
    for (int i = 0; i < kRuns; ++i) {
        const Handover welcome = welcome_ok(copy);
        welcome_ms.add(welcome.seconds * 1e3);
        welcome_bytes.add(welcome.bytes);
        const Handover placify = placify_ok(copy);
        placify_ms.add(placify.seconds * 1e3);
        placify_bytes.add(placify.bytes);
        dialog_ms.add(dialog_ok(copy).seconds * 1e3);
    }
    bench::report("handover.welcome_ok_until_placify_drawn", welcome_ms.median(), "ms");
    bench::report("handover.welcome_ok_until_placify_drawn.bytes", welcome_bytes.median(), "bytes");
    bench::report("handover.placify_ok_until_setup_output", placify_ms.median(), "ms");
    bench::report("handover.placify_ok_until_setup_output.bytes", placify_bytes.median(), "bytes");
    bench::report("handover.dialog_ok_until_next_output", dialog_ms.median(), "ms");
    bench::report("handover.placify_ok_vs_dialog",
                  bench::ratio(placify_ms.median(), dialog_ms.median()), "x");
}

void command_interpreter() {
    const bench::InstallerCopy copy;
    const bench::Command rem = bench::command_com(copy, "/C REM");
    const bench::Command floor = bench::bin_true(copy.path());
    bench::Figures rem_ms;
    bench::Figures true_ms;
    for (int i = 0; i < kProcessRuns; ++i) {
        rem_ms.add(bench::run_process(rem) * 1e3);
        true_ms.add(bench::run_process(floor) * 1e3);
    }
    bench::Figures rem_kib;
    bench::Figures true_kib;
    for (int i = 0; i < kMemoryRuns; ++i) {
        rem_kib.add(bench::peak_kib_at_exit(rem));
        true_kib.add(bench::peak_kib_at_exit(floor));
    }
    bench::report("command_com.rem", rem_ms.median(), "ms");
    bench::report("true", true_ms.median(), "ms");
    bench::report("command_com.rem_vs_true", bench::ratio(rem_ms.median(), true_ms.median()), "x");
    bench::report("memory.command_com.rem", rem_kib.median(), "KiB");
    bench::report("memory.true", true_kib.median(), "KiB");
}

const bench::Registration road_registration{"handover", road};
const bench::Registration command_registration{"command_com", command_interpreter};

}  // namespace
