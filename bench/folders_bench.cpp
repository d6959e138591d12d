// PLACIFY in an installer folder that holds many subfolders, which its
// directory list shows at start-up: the time from the fork until the screen
// is drawn with the list, and the peak memory, beside dialog's directory
// selection, ls sorted and unsorted (-f) and the floor that reads the folder
// once with getdents64, on the same folder in the same run; all of it on the
// file system of the temporary folder and on one in memory (tmpfs); and, at
// 100,000, Tab out of an unchanged DirPath beside Tab between the other
// fields. The folder grows from one size to the next, so each subfolder is
// made once.

#include <sys/vfs.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "bench/machine.h"
#include "bench/scenes.h"

namespace {

// Ascending order is needed, because run_on grows one copy from size to size and never shrinks it.
// The thresholds further down rest on these values: sizes from 10,000 up enter the growth fit, and
// those from 100,000 up get summary rows, numbered for just two such sizes.
constexpr std::array kSizes{1'000, 10'000, 100'000, 300'000};
// Must be one of kSizes, or the Tab measurement is never reached.
constexpr int kTabSize = 100'000;
constexpr int kMemoryRuns = 3;
// Eleven cycles give 11 samples out of DirPath and 1 + 11 * 7 = 78 between the other fields.
constexpr int kTabCycles = 11;
// Tab stops after DirPath until DirPath again: Dir1, Text3, Drive3, OK,
// Quit, Help, Drive1.
constexpr int kOtherTabStops = 7;

constexpr int kRuns = 21;
constexpr int kPinnedCpus = 2;

// The name of the file system the folder is on.
std::string file_system_of(const std::filesystem::path& folder) {
    struct statfs about {};
    // A folder that cannot be queried still gets a name, since the result becomes part of the
    // report names.
    if (statfs(folder.c_str(), &about) != 0) {
        return "unknown";
    }
    // The cast keeps the comparison right where f_type is a signed 32-bit type: 0x9123683E would
    // be negative there and match no case.
    switch (static_cast<unsigned long>(about.f_type)) {
        case 0xEF53:
            return "ext4";
        case 0x01021994:
            return "tmpfs";
        case 0x58465342:
            return "xfs";
        case 0x9123683E:
            return "btrfs";
        case 0x794C7630:
            return "overlayfs";
        default: {
            std::array<char, 32> text{};
            // Sixteen hexadecimal digits, the prefix and the closing null take 22 characters, so
            // 32 hold any 64-bit value. The return copies the text into a string before the array
            // goes.
            std::snprintf(text.data(), text.size(), "fs 0x%lx",
                          static_cast<unsigned long>(about.f_type));
            return text.data();
        }
    }
}

struct Startup {
    double ms = 0;
    double peak_kib = 0;
};

// Until the screen shows its text and, where there are subfolders, the first.
Startup start(const bench::InstallerCopy& copy, const bench::Command& command,
              std::string_view text) {
    bench::PtyProgram program(command);
    // An empty folder has no first subfolder to wait for, so the text alone ends the wait. With
    // subfolders both must be there, or a screen drawn before its list would stop the clock too
    // early.
    const bench::Drawn drawn =
        copy.subfolders() == 0
            ? bench::wait_drawn(program, 0, {text})
            : bench::wait_drawn(program, 0, {text, bench::InstallerCopy::subfolder_name(0)});
    // The peak is read while the program still runs, so it covers the start-up alone and not what
    // a later key or the exit would add.
    return {bench::seconds_between(program.started(), drawn.at) * 1e3, program.peak_kib_now()};
}

// The runs in the still empty folder leave the CPU list empty; the compared runs pass the list
// their peers get.
Startup start_placify(const bench::InstallerCopy& copy, const std::vector<int>& cpus = {}) {
    return start(copy, bench::pinned(bench::placify(copy), cpus), bench::kPlacifyText);
}

void tab_out_of_dir_path(const bench::InstallerCopy& copy) {
    bench::PtyProgram program(bench::placify(copy));
    bench::wait_drawn(program, 0, {bench::kPlacifyText, bench::InstallerCopy::subfolder_name(0)});
    bench::Figures out_of_dir_path;
    bench::Figures others;
    // From Drive1 to DirPath, where each cycle begins.
    others.add(bench::press(program, bench::keys::kTab, bench::kScreenQuiet).seconds * 1e3);
    // One Tab leaves DirPath for Dir1, and the seven that follow end on DirPath again. A tab stop
    // added to or taken from PLACIFY must change kOtherTabStops too, or the cycles drift and the
    // two sets of samples mix.
    for (int cycle = 0; cycle < kTabCycles; ++cycle) {
        out_of_dir_path.add(bench::press(program, bench::keys::kTab, bench::kScreenQuiet).seconds *
                            1e3);
        for (int i = 0; i < kOtherTabStops; ++i) {
            others.add(bench::press(program, bench::keys::kTab, bench::kScreenQuiet).seconds * 1e3);
        }
    }
    const std::string n = std::to_string(kTabSize);
    bench::report("tab_out_of_dir_path." + n, out_of_dir_path, "ms");
    bench::report("tab_between_other_fields." + n, others, "ms");
    bench::report("tab_out_of_dir_path_vs_other_fields." + n,
                  bench::ratio(out_of_dir_path.median(), others.median()), "x");
}

std::string ms_text(const bench::Figures& figures) {
    return figures.spread_text() + " ms";
}

// Measures one file system: first PLACIFY in the empty folder, then each size in turn with all
// five programs on the same folder. `order` shifts the summary rows so that two calls do not
// collide: 0 gives rows 50, 51, 60 and 61, and 2 gives 52, 53, 62 and 63.
void run_on(bench::TempBase base, int order) {
    bench::InstallerCopy copy(base);
    const std::string fs = file_system_of(copy.path());
    const std::vector<int> cpus = bench::quietest_cpus(kPinnedCpus);
    bench::note("startup." + fs + ".pinned_to", bench::cpus_text(cpus));
    // The baseline that the memory per subfolder is counted from. It has to be taken before the
    // first grow_to, while the folder has no subfolders.
    bench::Figures rest_kib;
    bench::Figures rest_ms;
    for (int i = 0; i < kRuns; ++i) {
        const Startup startup = start_placify(copy);
        rest_ms.add(startup.ms);
        rest_kib.add(startup.peak_kib);
    }
    bench::report("startup." + fs + ".0.placify", rest_ms, "ms");
    bench::report("memory." + fs + ".0.placify", rest_kib.median(), "KiB");

    // Three parallel lists, filled together below: the same index means the same size in each.
    std::vector<double> sizes;
    std::vector<double> placify_ms;
    std::vector<double> ls_ms;
    for (const int size : kSizes) {
        copy.grow_to(size);
        const bench::Command ls = bench::pinned(bench::ls(copy.path(), true), cpus);
        const bench::Command ls_f = bench::pinned(bench::ls(copy.path(), false), cpus);
        const bench::Command getdents = bench::pinned(bench::floor_getdents(copy.path()), cpus);
        // The folder read once, as a user's second look at it would find it.
        bench::run_process(ls_f);
        bench::Figures placify;
        bench::Figures placify_kib;
        bench::Figures dselect;
        bench::Figures dselect_kib;
        bench::Figures sorted;
        bench::Figures unsorted;
        bench::Figures floor;
        // Made just before the timed runs and read just after them, so the memory runs that follow
        // stay out of its text.
        const bench::LoadWatch load(cpus);
        // The count 5 must match the branches below, as the last one takes whatever side is left.
        // Taking turns spreads a slow spell of the machine over all five programs.
        bench::interleaved(kRuns, 5, [&](int side) {
            if (side == 0) {
                const Startup startup = start_placify(copy, cpus);
                placify.add(startup.ms);
                placify_kib.add(startup.peak_kib);
            } else if (side == 1) {
                // dialog goes through the same start() as PLACIFY, so its clock also stops only
                // once the first subfolder is on the screen.
                const Startup peer =
                    start(copy, bench::pinned(bench::dialog_dselect(copy.path()), cpus),
                          bench::kDselectText);
                dselect.add(peer.ms);
                dselect_kib.add(peer.peak_kib);
            } else if (side == 2) {
                sorted.add(bench::run_process(ls) * 1e3);
            } else if (side == 3) {
                unsorted.add(bench::run_process(ls_f) * 1e3);
            } else {
                floor.add(bench::run_process(getdents) * 1e3);
            }
        });
        const std::string load_text = bench::cpus_text(cpus) + ": " + load.text();
        bench::Figures ls_kib;
        bench::Figures ls_f_kib;
        // The timed runs of ls yield no memory figure, so its peak comes from a few runs of its
        // own.
        for (int i = 0; i < kMemoryRuns; ++i) {
            ls_kib.add(bench::peak_kib_at_exit(ls));
            ls_f_kib.add(bench::peak_kib_at_exit(ls_f));
        }
        const std::string n = fs + "." + std::to_string(size);
        bench::report("startup." + n + ".placify", placify, "ms");
        bench::report("startup." + n + ".dialog_dselect", dselect, "ms");
        bench::report("startup." + n + ".ls", sorted, "ms");
        bench::report("startup." + n + ".ls_f", unsorted, "ms");
        bench::report("startup." + n + ".getdents_floor", floor, "ms");
        bench::report("startup." + n + ".placify_vs_ls",
                      bench::ratio(placify.median(), sorted.median()), "x");
        bench::report("startup." + n + ".placify_vs_dialog_dselect",
                      bench::ratio(placify.median(), dselect.median()), "x");
        bench::report("startup." + n + ".placify_vs_ls_f",
                      bench::ratio(placify.median(), unsorted.median()), "x");
        bench::report("startup." + n + ".placify_vs_getdents_floor",
                      bench::ratio(placify.median(), floor.median()), "x");
        bench::report("memory." + n + ".placify", placify_kib.median(), "KiB");
        // For example, a median of 9,000 KiB over a baseline of 4,000 KiB at 100,000 subfolders
        // gives 5,000 * 1024 / 100,000 = 51.2 bytes for each.
        bench::report("memory." + n + ".placify.per_folder_above_rest",
                      (placify_kib.median() - rest_kib.median()) * 1024 / size, "bytes");
        bench::report("memory." + n + ".dialog_dselect", dselect_kib.median(), "KiB");
        bench::report("memory." + n + ".ls", ls_kib.median(), "KiB");
        bench::report("memory." + n + ".ls_f", ls_f_kib.median(), "KiB");
        // Leaves 1,000 out of the growth fit. The labels of the growth reports name this range, so
        // the two change together.
        if (size >= 10'000) {
            sizes.push_back(size);
            placify_ms.push_back(placify.median());
            ls_ms.push_back(sorted.median());
        }
        if (size >= 100'000) {
            const int row = order + (size == 100'000 ? 0 : 1);
            const std::string where = std::to_string(size) + " subfolders, " + fs;
            const std::string peers =
                "; sorted ls " + ms_text(sorted) + ", dialog --dselect " + ms_text(dselect);
            // The value is the median of the ratios, with their quartiles beside it, while the
            // report above divides one median by the other; the two can differ a little.
            bench::summarize({.order = 50 + row,
                              .figure = "start-up in " + where + " vs ls -f",
                              .today = ms_text(placify),
                              .floor = "ls -f " + ms_text(unsorted) + peers,
                              .value = bench::ratios(placify, unsorted).median(),
                              .unit = "x",
                              .target = 1.1,
                              .quartiles = std::pair{bench::ratios(placify, unsorted).q1(),
                                                     bench::ratios(placify, unsorted).q3()},
                              .load = load_text,
                              .stable = {}});
            bench::summarize({.order = 60 + row,
                              .figure = "start-up in " + where + " vs the getdents floor",
                              .today = ms_text(placify),
                              .floor = "getdents floor " + ms_text(floor),
                              .value = bench::ratios(placify, floor).median(),
                              .unit = "x",
                              .target = 1.5,
                              .quartiles = std::pair{bench::ratios(placify, floor).q1(),
                                                     bench::ratios(placify, floor).q3()},
                              .load = load_text,
                              .stable = {}});
        }
        // Done once, on the temporary folder's file system, and before the copy grows on to
        // 300,000, since the report names carry kTabSize.
        if (size == kTabSize && base == bench::TempBase::temporary_folder) {
            tab_out_of_dir_path(copy);
        }
    }
    // A time that grows tenfold when the folder does gives 1; a higher figure means that the cost
    // of a subfolder rises with their number.
    bench::report("startup." + fs + ".placify.growth", bench::growth_exponent(sizes, placify_ms),
                  "(1 = linear, 10,000 to 300,000)");
    bench::report("startup." + fs + ".ls.growth", bench::growth_exponent(sizes, ls_ms),
                  "(1 = linear, 10,000 to 300,000)");
}

void run() {
    run_on(bench::TempBase::temporary_folder, 0);
    run_on(bench::TempBase::memory, 2);
}

// Nothing here calls run: this constant hands it to the bench under the name "folders" when it is
// constructed.
const bench::Registration registration{"folders", run};

}  // namespace
