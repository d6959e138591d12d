// How the directory list scales with the number of subdirectories it shows,
// side by side with ls listing the same folder.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "bench/measure.h"
#include "dos/host_dos.h"
#include "forms/application.h"
#include "forms/dir_list.h"
#include "forms/form.h"
#include "headless/headless_session.h"

namespace {

constexpr std::array kFolderSizes{1'000, 10'000, 100'000};
constexpr int kCursorSteps = 1000;
constexpr int kListRuns = 5;

// A form that holds only a directory list, which takes the focus.
class ListForm : public runtime::Form {
  public:
    explicit ListForm(runtime::Application& app)
        : Form(app, "LISTFORM", {.caption = "", .back_color = runtime::Colour::Blue}) {}

    runtime::DirList Dir1{*this,
                          {.left = 2,
                           .top = 2,
                           .width = 36,
                           .height = 20,
                           .text = "",
                           .back_color = runtime::Colour::BrightWhite,
                           .fore_color = runtime::Colour::Black,
                           .tab_index = 0,
                           .tab_stop = true}};
};

// In a child: the time to load and present the form on the folder, and the
// mean time of one Down step through the list.
std::vector<double> measure_list(const std::filesystem::path& folder) {
    dos::HostDos dos({bench::drive_c(folder)}, folder);
    runtime::HeadlessSession session(dos);
    const double show = bench::seconds_of([&] { session.start<ListForm>(); });
    if (session.ended() || !session.find("D0000000")) {
        throw std::runtime_error("the directory list does not show the folder");
    }
    const double steps = bench::seconds_of([&] {
        for (int i = 0; i < kCursorSteps; ++i) {
            session.press(runtime::Key::Down);
        }
    });
    if (session.frames() < kCursorSteps) {
        throw std::runtime_error("the Down key did not redraw the list");
    }
    return {show, steps / kCursorSteps};
}

// The wall time of one run of a program with its output to /dev/null, in the
// C locale (bytewise sorting, as the list sorts).
double run_seconds(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::string c_locale = "LC_ALL=C";
    std::vector<char*> env;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!std::string_view(*variable).starts_with("LC_ALL=")) {
            env.push_back(*variable);
        }
    }
    env.push_back(c_locale.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const auto start = bench::Clock::now();
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = bench::seconds_between(start, bench::Clock::now());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + " failed");
    }
    return seconds;
}

double median_run_seconds(const std::vector<std::string>& argv) {
    std::vector<double> runs;
    runs.reserve(kListRuns);
    for (int i = 0; i < kListRuns; ++i) {
        runs.push_back(run_seconds(argv));
    }
    return bench::median(runs);
}

void run() {
    std::vector<double> shows;
    std::vector<double> steps;
    std::unique_ptr<bench::TempDir> largest;
    for (const int size : kFolderSizes) {
        auto folder = std::make_unique<bench::TempDir>("installer-bench-dirs-");
        bench::make_subdirectories(folder->path(), size);
        // Warm the directory cache once, as a user's second look at it would.
        run_seconds({"ls", "-f", folder->path().string()});
        std::vector<double> show_runs;
        std::vector<double> step_runs;
        std::vector<double> peak_runs;
        for (int i = 0; i < 3; ++i) {
            const auto result = bench::run_in_child([&] { return measure_list(folder->path()); });
            show_runs.push_back(result.figures.at(0));
            step_runs.push_back(result.figures.at(1));
            peak_runs.push_back(result.peak_growth_kib);
        }
        const std::string n = std::to_string(size);
        shows.push_back(bench::median(show_runs));
        steps.push_back(bench::median(step_runs));
        bench::report("dir_list.show." + n, shows.back() * 1e3, "ms");
        bench::report("dir_list.show_per_dir." + n, shows.back() / size * 1e6, "us");
        bench::report("dir_list.cursor_step." + n, steps.back() * 1e6, "us");
        bench::report("dir_list.peak_memory." + n, bench::median(peak_runs), "KiB");
        largest = std::move(folder);
    }
    const std::vector<double> sizes(kFolderSizes.begin(), kFolderSizes.end());
    bench::report("dir_list.show.growth", bench::growth_exponent(sizes, shows), "(1 = linear)");
    bench::report("dir_list.cursor_step.growth", bench::growth_exponent(sizes, steps),
                  "(0 = constant)");

    // ls on the same, largest folder, in the same run: sorted as the list
    // sorts, and unsorted as the directory gives it.
    const std::string path = largest->path().string();
    const std::string size = std::to_string(kFolderSizes.back());
    const double ls_sorted = median_run_seconds({"ls", path});
    const double ls_unsorted = median_run_seconds({"ls", "-f", path});
    bench::report("ls." + size, ls_sorted * 1e3, "ms");
    bench::report("ls_f." + size, ls_unsorted * 1e3, "ms");
    bench::report("dir_list.show_vs_ls." + size, shows.back() / ls_sorted, "x");
    bench::report("dir_list.show_vs_ls_f." + size, shows.back() / ls_unsorted, "x");
}

const bench::Registration registration{"dir_list", run};

}  // namespace
