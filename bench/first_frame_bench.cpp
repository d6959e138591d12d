// The first frame of each program on its own terminal, side by side: its
// bytes, the time from the fork until it is drawn, and the peak memory of the
// process at rest on it; each with its ratio to dialog and to the floor.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "bench/scenes.h"

namespace {

constexpr int kRuns = 11;

struct Contender {
    std::string name;
    bench::Command command;
    std::string_view text;
    bench::Figures bytes;
    bench::Figures ms;
    bench::Figures peak_kib;
};

void start_once(Contender& contender) {
    bench::PtyProgram program(contender.command);
    const bench::Drawn drawn = bench::wait_drawn(program, 0, {contender.text});
    contender.bytes.add(static_cast<double>(drawn.bytes));
    contender.ms.add(bench::seconds_between(program.started(), drawn.at) * 1e3);
    contender.peak_kib.add(program.peak_kib_now());
}

void run() {
    const bench::InstallerCopy copy;
    std::vector<Contender> contenders;
    contenders.push_back({"placify", bench::placify(copy), bench::kPlacifyText, {}, {}, {}});
    contenders.push_back({"welcome", bench::welcome(copy), bench::kWelcomeText, {}, {}, {}});
    contenders.push_back(
        {"dialog", bench::dialog_inputbox(copy.path()), bench::kInputboxText, {}, {}, {}});
    contenders.push_back(
        {"whiptail", bench::whiptail_inputbox(copy.path()), bench::kInputboxText, {}, {}, {}});
    contenders.push_back({"floor", bench::floor_frame(copy.path()), bench::kFloorText, {}, {}, {}});
    // In turn, so that every program meets the same state of the machine.
    for (int i = 0; i < kRuns; ++i) {
        for (auto& contender : contenders) {
            copy.reset();
            start_once(contender);
        }
    }
    const Contender& dialog = contenders[2];
    const Contender& floor = contenders[4];
    for (const auto& c : contenders) {
        const std::string prefix = "first_frame." + c.name;
        bench::report(prefix + ".bytes", c.bytes.median(), "bytes");
        bench::report(prefix + ".time", c.ms.median(), "ms");
        if (&c != &dialog) {
            bench::report(prefix + ".bytes_vs_dialog",
                          bench::ratio(c.bytes.median(), dialog.bytes.median()), "x");
            bench::report(prefix + ".time_vs_dialog",
                          bench::ratio(c.ms.median(), dialog.ms.median()), "x");
        }
        if (&c != &floor) {
            bench::report(prefix + ".bytes_vs_floor",
                          bench::ratio(c.bytes.median(), floor.bytes.median()), "x");
            bench::report(prefix + ".time_vs_floor", bench::ratio(c.ms.median(), floor.ms.median()),
                          "x");
        }
    }
    for (const auto& c : contenders) {
        const std::string prefix = "memory.at_rest." + c.name;
        bench::report(prefix, c.peak_kib.median(), "KiB");
        if (&c != &dialog) {
            bench::report(prefix + "_vs_dialog",
                          bench::ratio(c.peak_kib.median(), dialog.peak_kib.median()), "x");
        }
    }
}

const bench::Registration registration{"first_frame", run};

}  // namespace
