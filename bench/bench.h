#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// One figure of the benchmark program's output: printed as "name: value unit".
// Throws Interrupted when the output has gone.
void report(std::string_view name, double value, std::string_view unit);
// A line of text beside the figures: "name: text".
void note(std::string_view name, std::string_view text);

// The benchmark was asked to stop (SIGINT, SIGTERM, SIGHUP) or lost its
// output: the measurements unwind, so that every program is ended and every
// folder made is removed.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// Holds the stop signals back, so that they are taken at the next check.
void hold_stop_signals();
// Throws Interrupted when a stop signal is waiting.
void stop_if_asked();

// A benchmark is a named function that reports its figures.
struct Benchmark {
    std::string name;
    std::function<void()> run;
};

std::vector<Benchmark>& registry();

// A row of the summary printed at the end of a run: a figure that has a
// target, beside its floor or peer.
struct SummaryRow {
    // Where it stands in the table: the rows print in this order.
    int order = 0;
    std::string figure;
    // The program's figure and the floor's or peers', with their spread.
    std::string today;
    std::string floor;
    // What the target bounds (a ratio, or an absolute figure in `unit`);
    // met when value <= target. A target of 0 marks a row for information.
    double value = 0;
    std::string unit = "x";
    double target = 0;
    // For a figure of times: the quartiles of its ratio run by run, the
    // machine's load over its runs, and counts that do not vary with the
    // load (instructions, page faults), printed where the quartiles lie
    // wider apart than the figure from its target.
    std::optional<std::pair<double, double>> quartiles;
    std::string load;
    std::string stable;
};

void summarize(SummaryRow row);
// The table of every row summarized, in order.
void print_summary();

// Registers a benchmark at start-up: `static bench::Registration r{"name", [] { ... }};`
struct Registration {
    Registration(std::string name, std::function<void()> run) {
        registry().push_back({std::move(name), std::move(run)});
    }
};

}  // namespace bench
