/*
 * Holds the benchmark program's entry point, its line-by-line output and its way of stopping. Stop
 * signals are blocked and left pending; a poll turns them into an exception, as does a failed
 * flush of the output, and main ends the run on it.
 */
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string_view>

#include "bench/bench.h"
#include "bench/scenes.h"

namespace bench {

void report(std::string_view name, double value, std::string_view unit) {
    // The views need not end in a null character, so their lengths are passed as precisions.
    std::printf("%.*s: %.6g %.*s\n", static_cast<int>(name.size()), name.data(), value,
                static_cast<int>(unit.size()), unit.data());
    if (std::fflush(stdout) != 0) {
        throw Interrupted();
    }
}

void note(std::string_view name, std::string_view text) {
    std::printf("%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(text.size()), text.data());
    if (std::fflush(stdout) != 0) {
        throw Interrupted();
    }
}

namespace {

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

void hold_stop_signals() {
    const sigset_t signals = stop_signals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    // A closed output shows as a failed write instead.
    std::signal(SIGPIPE, SIG_IGN);
}

// Looks at the pending signals without taking them, so once one has arrived every later call
// throws too.
void stop_if_asked() {
    sigset_t pending;
    sigpending(&pending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&pending, signal) == 1) {
            throw Interrupted();
        }
    }
}

std::vector<Benchmark>& registry() {
    // Built on first use, so that registrations made during static initialization find it ready
    // whatever the order of the source files.
    static std::vector<Benchmark> benchmarks;
    return benchmarks;
}

}  // namespace bench

// Runs every benchmark, or only those whose names contain the first argument.
int main(int argc, char** argv) {
    const std::string_view filter = argc > 1 ? argv[1] : "";
    // What a program under measurement leaves behind comes back to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    bench::hold_stop_signals();
    bench::forget_terminal_claims();
    int failures = 0;
    for (const auto& benchmark : bench::registry()) {
        if (benchmark.name.find(filter) == std::string::npos) {
            continue;
        }
        try {
            benchmark.run();
        } catch (const bench::Interrupted&) {
            std::fprintf(stderr, "%s: interrupted\n", benchmark.name.c_str());
            // Ends at once, without the summary; 130 is the shell's 128 + 2 for SIGINT, returned
            // here for any interruption.
            return 130;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: failed: %s\n", benchmark.name.c_str(), error.what());
            // Other failures are only counted: the remaining benchmarks still run and the summary
            // is printed before the exit status becomes 1.
            ++failures;
        }
    }
    bench::print_summary();
    return failures == 0 ? 0 : 1;
}
