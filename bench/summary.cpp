/*
 * Gathers the rows of the benchmark summary in memory and prints them as one Markdown table.
 * summarize() appends to a list kept for the life of the process; print_summary() sorts that list
 * in place and writes it to standard output, or writes nothing when it is empty. The rows stay
 * after printing, so a second call would show them again.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"

namespace bench {

namespace {

// Built on the first call, so a row can be added even while other static objects are still being
// set up.
std::vector<SummaryRow>& rows() {
    static std::vector<SummaryRow> summary;
    return summary;
}

std::string figure_text(double value, const std::string& unit) {
    std::array<char, 64> text{};
    // The unit is passed in both cases, since printf ignores arguments beyond its format: 1.234 of
    // "x" gives "1.23x", 12.346 of "ms" gives "12.35 ms".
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
    // Stable, so rows of equal order stay in the sequence they were added.
    std::stable_sort(rows().begin(), rows().end(),
                     [](const SummaryRow& a, const SummaryRow& b) { return a.order < b.order; });
    std::printf(
        "\nSummary (median (min-max) of the runs; met when the figure is at most the target)\n\n");
    std::printf("| figure | today | floor / peer | figure vs target | target | |\n");
    std::printf("| --- | --- | --- | --- | --- | --- |\n");
    for (const SummaryRow& row : rows()) {
        // A target of zero or less means there is none; both its columns then show "-".
        const bool has_target = row.target > 0;
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.today.c_str(),
                    row.floor.c_str(), figure_text(row.value, row.unit).c_str(),
                    has_target ? ("<= " + figure_text(row.target, row.unit)).c_str() : "-",
                    !has_target               ? "-"
                    : row.value <= row.target ? "met"
                                              : "not met");
    }
    std::fflush(stdout);
}

}  // namespace bench
