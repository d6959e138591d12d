// Start-up of PLACIFY against Debian's dialog showing an input box and against
// a bare program that only enters the terminal's modes and draws one full
// frame, each on a terminal of its own (a pseudo-terminal of 80 x 25): the time
// until the first output arrives, the time until the first screen is complete
// (the last byte before the output falls silent), and the peak memory of the
// process.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/measure.h"

namespace {

constexpr int kRuns = 5;
// Output that pauses this long means the program has drawn its screen and
// waits for input.
constexpr int kQuietMs = 300;
constexpr int kFirstOutputTimeoutMs = 10'000;

struct Program {
    std::vector<std::string> argv;
    std::filesystem::path directory;
    std::string expected_text;  // what its first screen must show
};

struct Startup {
    double first_output = 0;  // seconds
    double screen_drawn = 0;  // seconds
    double peak_kib = 0;
};

[[noreturn]] void exec_child(const Program& program) {
    if (chdir(program.directory.c_str()) != 0) {
        _exit(126);
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("DOS_DRIVES");
    std::vector<char*> args;
    for (const auto& arg : program.argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Ends the program and waits for it.
void end_program(pid_t pid, int master) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited_ms = 0;; waited_ms += 10) {
        // Keep the terminal drained, so that the program can write its last
        // sequences and exit.
        std::array<char, 4096> buffer{};
        pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
        if (poll(&fd, 1, 10) > 0 && (fd.revents & POLLIN) != 0) {
            (void)read(master, buffer.data(), buffer.size());
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return;
        }
        if (waited_ms == 2000) {
            kill(pid, SIGKILL);
        }
    }
}

Startup start_once(const Program& program) {
    winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    int master = -1;
    const auto start = bench::Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (pid == 0) {
        exec_child(program);
    }

    std::string output;
    std::optional<bench::Clock::time_point> first;
    bench::Clock::time_point last = start;
    for (;;) {
        pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
        const int ready = poll(&fd, 1, first ? kQuietMs : kFirstOutputTimeoutMs);
        if (ready <= 0 || (fd.revents & POLLIN) == 0) {
            break;
        }
        std::array<char, 16384> buffer{};
        const ssize_t n = read(master, buffer.data(), buffer.size());
        if (n <= 0) {
            break;
        }
        last = bench::Clock::now();
        if (!first) {
            first = last;
        }
        output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    // Read while it waits: the peak of the program itself. The rusage of a
    // child after exec would also count the forked copy of this process.
    const double peak_kib = bench::peak_memory_kib(pid);
    end_program(pid, master);
    close(master);
    if (!first || output.find(program.expected_text) == std::string::npos) {
        throw std::runtime_error(program.argv[0] + " did not show \"" + program.expected_text +
                                 "\"");
    }
    return {bench::seconds_between(start, *first), bench::seconds_between(start, last), peak_kib};
}

void report_startups(std::string_view name, const std::vector<Startup>& runs) {
    std::vector<double> first;
    std::vector<double> drawn;
    std::vector<double> rss;
    for (const auto& run : runs) {
        first.push_back(run.first_output);
        drawn.push_back(run.screen_drawn);
        rss.push_back(run.peak_kib);
    }
    const std::string prefix = "startup." + std::string(name);
    bench::report(prefix + ".first_output", bench::median(first) * 1e3, "ms");
    bench::report(prefix + ".screen_drawn", bench::median(drawn) * 1e3, "ms");
    bench::report(prefix + ".peak_memory", bench::median(rss), "KiB");
}

void run() {
    const std::filesystem::path disk = bench::installer_disk();
    if (!std::filesystem::exists(disk / "PLACIFY.EXE")) {
        throw std::runtime_error("no PLACIFY.EXE in " + disk.string() +
                                 " (set INSTALLER_DISK to the installer folder)");
    }
    // A fresh copy of the installer folder: no DIR.DAT, so the defaults show.
    const bench::TempDir copy("installer-bench-startup-");
    std::filesystem::copy(disk, copy.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy.path() / "DIR.DAT");

    const Program placify{
        {(copy.path() / "PLACIFY.EXE").string()}, copy.path(), "Installation Location"};
    const Program dialog{
        {"dialog", "--inputbox", "Installation directory:", "8", "50", "C:\\SENTRIVO"},
        copy.path(),
        "Installation directory:"};
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const Program bare{
        {(build / "tools" / "terminal_bare").string()}, copy.path(), "One full frame"};

    std::vector<Startup> ours;
    std::vector<Startup> theirs;
    std::vector<Startup> least;
    // Alternating, so that all three meet the same state of the machine.
    for (int i = 0; i < kRuns; ++i) {
        ours.push_back(start_once(placify));
        theirs.push_back(start_once(dialog));
        least.push_back(start_once(bare));
    }
    report_startups("placify", ours);
    report_startups("dialog_inputbox", theirs);
    report_startups("bare", least);
}

const bench::Registration registration{"startup", run};

}  // namespace
