/*
 * Collects summary rows in one static list and prints them as a Markdown table. Rows arrive
 * through summarize in whatever order the benchmarks run, and print_summary sorts them by their
 * order number, so a row added after it has run is not in the printed table. The list is kept, so
 * a second call would print the rows again.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"

namespace bench {

namespace {

std::vector<SummaryRow>& rows() {
    static std::vector<SummaryRow> summary;
    return summary;
}

// The "x" format uses only the value and printf ignores the extra unit: 1.0523 with "x" gives
// 1.05x, 0.18342 with "s" gives 0.1834 s.
std::string figure_text(double value, const std::string& unit) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), unit == "x" ? "%.3gx" : "%.4g %s", value, unit.c_str());
    return text.data();
}

}  // namespace

void summarize(SummaryRow row) {
    rows().push_back(std::move(row));
}

void print_summary() {
    if (rows().empty()) {
        return;
    }
    // Stable, so rows with equal order numbers stay in the order they were added.
    std::stable_sort(rows().begin(), rows().end(),
                     [](const SummaryRow& a, const SummaryRow& b) { return a.order < b.order; });
    std::printf(
        "\nSummary (times: median (Q1-Q3) of the runs, the sides interleaved on pinned "
        "processors; met when the figure is at most the target; where the quartiles of a "
        "ratio lie wider apart than the ratio from its target, counts that hold still beside "
        "it)\n\n");
    std::printf(
        "| figure | today | floor / peer | figure vs target | target | | load | counts |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (const SummaryRow& row : rows()) {
        // A target of zero or below means none: the target and verdict columns then show a dash.
        const bool has_target = row.target > 0;
        std::string figure = figure_text(row.value, row.unit);
        bool wide = false;
        if (row.quartiles) {
            figure += " (" + figure_text(row.quartiles->first, row.unit) + "-" +
                      figure_text(row.quartiles->second, row.unit) + ")";
            // With value 1.2, target 1.05 and quartiles 1.1 and 1.3, the spread of 0.2 exceeds the
            // distance of 0.15, so the row's counts are shown if it has any.
            wide = has_target &&
                   row.quartiles->second - row.quartiles->first > std::abs(row.value - row.target);
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(),
                    row.today.c_str(), row.floor.c_str(), figure.c_str(),
                    has_target ? ("<= " + figure_text(row.target, row.unit)).c_str() : "-",
                    !has_target               ? "-"
                    : row.value <= row.target ? "met"
                                              : "not met",
                    row.load.empty() ? "-" : row.load.c_str(),
                    wide && !row.stable.empty() ? row.stable.c_str() : "-");
    }
    std::fflush(stdout);
}

}  // namespace bench
