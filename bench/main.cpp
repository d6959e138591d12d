#include <sys/prctl.h>

#include <cstdio>
#include <exception>
#include <string_view>

#include "bench/bench.h"

namespace bench {

void report(std::string_view name, double value, std::string_view unit) {
    std::printf("%.*s: %.6g %.*s\n", static_cast<int>(name.size()), name.data(), value,
                static_cast<int>(unit.size()), unit.data());
    std::fflush(stdout);
}

std::vector<Benchmark>& registry() {
    static std::vector<Benchmark> benchmarks;
    return benchmarks;
}

}  // namespace bench

// Runs every benchmark, or only those whose names contain the first argument.
int main(int argc, char** argv) {
    const std::string_view filter = argc > 1 ? argv[1] : "";
    // What a program under measurement leaves behind comes back to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int failures = 0;
    for (const auto& benchmark : bench::registry()) {
        if (benchmark.name.find(filter) == std::string::npos) {
            continue;
        }
        try {
            benchmark.run();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: failed: %s\n", benchmark.name.c_str(), error.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
