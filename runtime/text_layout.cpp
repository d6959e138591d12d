#include "runtime/text_layout.h"

#include <algorithm>

namespace runtime {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kBlank = ' ';

// Where the row after a line break at position i (a CR) begins.
std::size_t after_break(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && text[i + 1] == kLf ? i + 2 : i + 1;
}

}  // namespace

std::vector<TextRow> layout_rows(std::string_view text, int width) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    const std::size_t n = text.size();
    std::vector<TextRow> rows;
    std::size_t s = 0;
    for (;;) {
        const std::size_t limit = std::min(n, s + w);
        std::size_t i = s;
        std::size_t last_blank = s;  // s itself means none: a row breaks after a blank only
                                     // when something stands before it
        while (i < limit && text[i] != kCr) {
            if (text[i] == kBlank) {
                last_blank = i;
            }
            ++i;
        }
        if (i == n) {
            rows.push_back({s, n - s, n, false});
            return rows;
        }
        if (text[i] == kCr) {
            rows.push_back({s, i - s, after_break(text, i), false});
            s = rows.back().next;
            continue;
        }
        // The line is wider than the row.
        if (text[i] == kBlank) {
            // Blanks at the width hang off the row; a line break or the end
            // right after them ends the row as usual.
            std::size_t j = i;
            while (j < n && text[j] == kBlank) {
                ++j;
            }
            if (j == n) {
                rows.push_back({s, n - s, n, false});
                return rows;
            }
            if (text[j] == kCr) {
                rows.push_back({s, j - s, after_break(text, j), false});
            } else {
                rows.push_back({s, j - s, j, true});
            }
        } else if (last_blank > s) {
            rows.push_back({s, last_blank + 1 - s, last_blank + 1, true});
        } else {
            rows.push_back({s, w, s + w, true});
        }
        s = rows.back().next;
    }
}

std::size_t row_of(const std::vector<TextRow>& rows, std::size_t position) {
    auto after = std::upper_bound(rows.begin(), rows.end(), position,
                                  [](std::size_t p, const TextRow& row) { return p < row.begin; });
    return after == rows.begin() ? 0 : static_cast<std::size_t>(after - rows.begin()) - 1;
}

}  // namespace runtime
