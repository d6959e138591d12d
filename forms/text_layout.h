#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace runtime {

// One display row of a multi-line text. The row holds the bytes
// [begin, begin + length); the bytes from there up to next are the line break
// that ends it (CR LF or a lone CR), if any. A row never shows more than the
// width: only blanks that hang off a wrapped row make length exceed it.
struct TextRow {
    std::size_t begin = 0;
    std::size_t length = 0;
    std::size_t next = 0;  // where the following row begins; the text size on the last row
    bool wrapped = false;  // ends at the width rather than at a line break or the end

    // The last caret position that stands on this row. On a wrapped row the
    // position next belongs to the following row.
    std::size_t caret_end() const { return wrapped ? next - 1 : begin + length; }
    bool operator==(const TextRow&) const = default;
};

// Breaks text into display rows of the given width: at every CR LF, at a CR
// not followed by LF, and where a line is wider than the width at its last
// blank (the blank stays at the end of the row; a word longer than the width
// is cut at the width). There is always at least one row; a text that ends
// with a line break ends with an empty row. Linear in the size of the text.
std::vector<TextRow> layout_rows(std::string_view text, int width);

// The index of the row that the caret position stands on.
std::size_t row_of(const std::vector<TextRow>& rows, std::size_t position);

}  // namespace runtime
