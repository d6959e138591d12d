// PLACIFY in an installer folder that holds many subfolders, which its
// directory list shows at start-up: the time from the fork until the screen
// is drawn with the list, and the peak memory, beside dialog's directory
// selection and ls sorted and unsorted (-f) on the same folder in the same
// run; and, at 100,000, Tab out of an
// unchanged DirPath beside Tab between the other fields. The folder grows
// from one size to the next, so each subfolder is made once.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "bench/scenes.h"

namespace {

constexpr std::array kSizes{1'000, 10'000, 100'000, 300'000};
constexpr int kTabSize = 100'000;
constexpr int kMemoryRuns = 3;
constexpr int kTabCycles = 4;
// Tab stops after DirPath until DirPath again: Dir1, Text3, Drive3, OK,
// Quit, Help, Drive1.
constexpr int kOtherTabStops = 7;

int runs_at(int size) {
    return size <= 10'000 ? 7 : 5;
}

struct Startup {
    double ms = 0;
    double peak_kib = 0;
};

// Until the screen shows its text and, where there are subfolders, the first.
Startup start(const bench::InstallerCopy& copy, const bench::Command& command,
              std::string_view text) {
    bench::PtyProgram program(command);
    const bench::Drawn drawn =
        copy.subfolders() == 0
            ? bench::wait_drawn(program, 0, {text})
            : bench::wait_drawn(program, 0, {text, bench::InstallerCopy::subfolder_name(0)});
    return {bench::seconds_between(program.started(), drawn.at) * 1e3, program.peak_kib_now()};
}

Startup start_placify(const bench::InstallerCopy& copy) {
    return start(copy, bench::placify(copy), bench::kPlacifyText);
}

void tab_out_of_dir_path(const bench::InstallerCopy& copy) {
    bench::PtyProgram program(bench::placify(copy));
    bench::wait_drawn(program, 0, {bench::kPlacifyText, bench::InstallerCopy::subfolder_name(0)});
    bench::Figures out_of_dir_path;
    bench::Figures others;
    // From Drive1 to DirPath, where each cycle begins.
    others.add(bench::press(program, bench::keys::kTab, bench::kScreenQuiet).seconds * 1e3);
    for (int cycle = 0; cycle < kTabCycles; ++cycle) {
        out_of_dir_path.add(bench::press(program, bench::keys::kTab, bench::kScreenQuiet).seconds *
                            1e3);
        for (int i = 0; i < kOtherTabStops; ++i) {
            others.add(bench::press(program, bench::keys::kTab, bench::kScreenQuiet).seconds * 1e3);
        }
    }
    const std::string n = std::to_string(kTabSize);
    bench::report("tab_out_of_dir_path." + n, out_of_dir_path.median(), "ms");
    bench::report("tab_between_other_fields." + n, others.median(), "ms");
    bench::report("tab_out_of_dir_path_vs_other_fields." + n,
                  bench::ratio(out_of_dir_path.median(), others.median()), "x");
}

void run() {
    bench::InstallerCopy copy;
    bench::Figures rest_kib;
    bench::Figures rest_ms;
    for (int i = 0; i < runs_at(0); ++i) {
        const Startup startup = start_placify(copy);
        rest_ms.add(startup.ms);
        rest_kib.add(startup.peak_kib);
    }
    bench::report("startup.0.placify", rest_ms.median(), "ms");
    bench::report("memory.0.placify", rest_kib.median(), "KiB");

    std::vector<double> sizes;
    std::vector<double> placify_ms;
    std::vector<double> ls_ms;
    for (const int size : kSizes) {
        copy.grow_to(size);
        const bench::Command ls = bench::ls(copy.path(), true);
        const bench::Command ls_f = bench::ls(copy.path(), false);
        // The folder read once, as a user's second look at it would find it.
        bench::run_process(ls_f);
        bench::Figures placify;
        bench::Figures placify_kib;
        bench::Figures dselect;
        bench::Figures dselect_kib;
        bench::Figures sorted;
        bench::Figures unsorted;
        for (int i = 0; i < runs_at(size); ++i) {
            const Startup startup = start_placify(copy);
            placify.add(startup.ms);
            placify_kib.add(startup.peak_kib);
            const Startup peer =
                start(copy, bench::dialog_dselect(copy.path()), bench::kDselectText);
            dselect.add(peer.ms);
            dselect_kib.add(peer.peak_kib);
            sorted.add(bench::run_process(ls) * 1e3);
            unsorted.add(bench::run_process(ls_f) * 1e3);
        }
        bench::Figures ls_kib;
        bench::Figures ls_f_kib;
        for (int i = 0; i < kMemoryRuns; ++i) {
            ls_kib.add(bench::peak_kib_at_exit(ls));
            ls_f_kib.add(bench::peak_kib_at_exit(ls_f));
        }
        const std::string n = std::to_string(size);
        bench::report("startup." + n + ".placify", placify.median(), "ms");
        bench::report("startup." + n + ".dialog_dselect", dselect.median(), "ms");
        bench::report("startup." + n + ".ls", sorted.median(), "ms");
        bench::report("startup." + n + ".ls_f", unsorted.median(), "ms");
        bench::report("startup." + n + ".placify_vs_ls",
                      bench::ratio(placify.median(), sorted.median()), "x");
        bench::report("startup." + n + ".placify_vs_dialog_dselect",
                      bench::ratio(placify.median(), dselect.median()), "x");
        bench::report("startup." + n + ".placify_vs_ls_f",
                      bench::ratio(placify.median(), unsorted.median()), "x");
        bench::report("memory." + n + ".placify", placify_kib.median(), "KiB");
        bench::report("memory." + n + ".placify.per_folder_above_rest",
                      (placify_kib.median() - rest_kib.median()) * 1024 / size, "bytes");
        bench::report("memory." + n + ".dialog_dselect", dselect_kib.median(), "KiB");
        bench::report("memory." + n + ".ls", ls_kib.median(), "KiB");
        bench::report("memory." + n + ".ls_f", ls_f_kib.median(), "KiB");
        if (size >= 10'000) {
            sizes.push_back(size);
            placify_ms.push_back(placify.median());
            ls_ms.push_back(sorted.median());
        }
        if (size == kTabSize) {
            tab_out_of_dir_path(copy);
        }
    }
    bench::report("startup.placify.growth", bench::growth_exponent(sizes, placify_ms),
                  "(1 = linear, 10,000 to 300,000)");
    bench::report("startup.ls.growth", bench::growth_exponent(sizes, ls_ms),
                  "(1 = linear, 10,000 to 300,000)");
}

const bench::Registration registration{"folders", run};

}  // namespace
