#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// One figure of the benchmark program's output: printed as "name: value unit".
void report(std::string_view name, double value, std::string_view unit);

// A benchmark is a named function that reports its figures.
struct Benchmark {
    std::string name;
    std::function<void()> run;
};

std::vector<Benchmark>& registry();

// Registers a benchmark at start-up: `static bench::Registration r{"name", [] { ... }};`
struct Registration {
    Registration(std::string name, std::function<void()> run) {
        registry().push_back({std::move(name), std::move(run)});
    }
};

}  // namespace bench
