#include "forms/text_layout.h"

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
    const std::size_t row_width = static_cast<std::size_t>(std::max(width, 1));
    const std::size_t size = text.size();
    std::vector<TextRow> rows;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t limit = std::min(size, begin + row_width);
        std::size_t pos = begin;
        // begin itself means none: a row breaks after a blank only when
        // something stands before it.
        std::size_t last_blank = begin;
        while (pos < limit && text[pos] != kCr) {
            if (text[pos] == kBlank) {
                last_blank = pos;
            }
            ++pos;
        }
        if (pos == size) {
            rows.push_back({begin, size - begin, size, false});
            return rows;
        }
        if (text[pos] == kCr) {
            rows.push_back({begin, pos - begin, after_break(text, pos), false});
        } else if (text[pos] == kBlank) {
            // The line is wider than the row. Blanks at the width hang off the
            // row; a line break or the end right after them ends the row as usual.
            const std::size_t after_blanks = text.find_first_not_of(kBlank, pos);
            if (after_blanks == std::string_view::npos) {
                rows.push_back({begin, size - begin, size, false});
                return rows;
            }
            if (text[after_blanks] == kCr) {
                rows.push_back(
                    {begin, after_blanks - begin, after_break(text, after_blanks), false});
            } else {
                rows.push_back({begin, after_blanks - begin, after_blanks, true});
            }
        } else if (last_blank > begin) {
            rows.push_back({begin, last_blank + 1 - begin, last_blank + 1, true});
        } else {
            rows.push_back({begin, row_width, begin + row_width, true});  // a word cut at the width
        }
        begin = rows.back().next;
    }
}

std::size_t row_of(const std::vector<TextRow>& rows, std::size_t position) {
    auto after = std::upper_bound(rows.begin(), rows.end(), position,
                                  [](std::size_t p, const TextRow& row) { return p < row.begin; });
    return after == rows.begin() ? 0 : static_cast<std::size_t>(after - rows.begin()) - 1;
}

}  // namespace runtime
