/*
 * Checks how layout_rows splits a text into rows at CR, CR LF and a given width, and how row_of
 * and caret_end place a caret in the result. A row is a set of byte offsets into the text: begin
 * and length cover the bytes it holds, next is where the following row starts, and wrapped tells a
 * break made by the width from one made by a line end. A table compares the bytes of the rows, and
 * the later tests check the offsets, the caret places and a long text.
 */
#include "forms/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using runtime::layout_rows;
using runtime::row_of;
using runtime::TextRow;

// The bytes each row holds, hanging blanks included.
std::vector<std::string> row_texts(const std::string& text, int width) {
    std::vector<std::string> out;
    for (const TextRow& row : layout_rows(text, width)) {
        out.push_back(text.substr(row.begin, row.length));
    }
    return out;
}

TEST(TextLayout, BreaksAtLineEndsAndWidth) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> rows;
    };
    // The bytes of a line end belong to no row, but blanks before a wrap stay on the row they
    // close, so a row may exceed the width: "0123456789 " holds 11 bytes at width 10. A line end
    // that closes the text still opens an empty row after it.
    const Case cases[] = {
        {"empty text", "", 10, {""}},
        {"one short line", "abc", 10, {"abc"}},
        {"CR LF", "ab\r\ncd", 10, {"ab", "cd"}},
        {"lone CR", "ab\rcd", 10, {"ab", "cd"}},
        {"paragraph break", "ab\r\n\rcd", 10, {"ab", "", "cd"}},
        {"two CRs", "ab\r\rcd", 10, {"ab", "", "cd"}},
        {"CR then CR LF", "ab\r\r\ncd", 10, {"ab", "", "cd"}},
        {"trailing CR LF", "ab\r\n", 10, {"ab", ""}},
        {"trailing lone CR", "ab\r", 10, {"ab", ""}},
        {"only CR LF", "\r\n", 10, {"", ""}},
        {"trailing paragraph break", "ab\r\n\r", 10, {"ab", "", ""}},
        {"lone LF is no break", "ab\ncd", 10, {"ab\ncd"}},
        {"wrap at last blank", "hello world again", 10, {"hello ", "world ", "again"}},
        {"wrap keeps all blanks before the word", "ab   cdefgh", 8, {"ab   ", "cdefgh"}},
        {"exact width", "0123456789", 10, {"0123456789"}},
        {"exact width then CR LF", "0123456789\r\nab", 10, {"0123456789", "ab"}},
        {"exact width then lone CR", "0123456789\rab", 10, {"0123456789", "ab"}},
        {"blank at the width hangs", "0123456789 ab", 10, {"0123456789 ", "ab"}},
        {"hanging blanks before CR LF", "0123456789  \r\nab", 10, {"0123456789  ", "ab"}},
        {"hanging blank at the end", "0123456789 ", 10, {"0123456789 "}},
        {"long word cut at the width",
         "abcdefghijklmnopqrstuvwxy",
         10,
         {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"long word after a short one", "ab cdefghijklmnop", 10, {"ab ", "cdefghijkl", "mnop"}},
        {"leading blank is no break point", " abcdefghijkl", 10, {" abcdefghi", "jkl"}},
        {"long word after a line break", "a\r\n0123456789abc", 10, {"a", "0123456789", "abc"}},
        {"width below one counts as one", "ab", 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row_texts(c.text, c.width), c.rows) << c.name;
    }
}

TEST(TextLayout, RowsCoverTheTextWithoutGaps) {
    const std::string text = "one two three\r\n\rfour five six seven eight\rnine";
    const auto rows = layout_rows(text, 7);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().begin, 0u);
    // The bytes of a line end lie between begin + length and next, so next is what must meet the
    // following begin. Strictly growing begins show that each row moves the layout forward.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        EXPECT_EQ(rows[r].next, rows[r + 1].begin) << r;
        EXPECT_LT(rows[r].begin, rows[r + 1].begin) << r;
    }
    EXPECT_EQ(rows.back().next, text.size());
    EXPECT_FALSE(rows.back().wrapped);
}

TEST(TextLayout, CaretPositionsOnWrappedAndBrokenRows) {
    // "hello " wraps before "world"; "ab" ends at CR LF.
    const std::string text = "hello world\r\nab";
    const auto rows = layout_rows(text, 6);
    // At width 6 the rows begin at 0, 6 and 13; the CR is byte 11 and the LF byte 12.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].wrapped);
    EXPECT_FALSE(rows[1].wrapped);
    // A wrapped row ends before the first byte of the next row...
    EXPECT_EQ(rows[0].caret_end(), 5u);
    EXPECT_EQ(row_of(rows, 5), 0u);
    EXPECT_EQ(row_of(rows, 6), 1u);
    // ...a broken row ends at its line break, before the CR.
    EXPECT_EQ(rows[1].caret_end(), 11u);
    EXPECT_EQ(row_of(rows, 11), 1u);
    EXPECT_EQ(row_of(rows, 13), 2u);
    EXPECT_EQ(row_of(rows, text.size()), 2u);
    // A long word cut at the width: its last byte on the row is the last caret place.
    const auto cut = layout_rows("abcdefgh", 4);
    // The rows hold bytes 0 to 3 and 4 to 7. Offset 4 is both the end of one and the start of the
    // other, and it counts as the start.
    EXPECT_EQ(cut[0].caret_end(), 3u);
    EXPECT_EQ(row_of(cut, 4), 1u);
}

TEST(TextLayout, LongTextIsLaidOutWhole) {
    const std::string text(100'000, 'x');
    const auto rows = layout_rows(text, 58);
    // The division rounds up: 1724 full rows hold 99,992 bytes and the last row the remaining 8.
    ASSERT_EQ(rows.size(), (text.size() + 57) / 58);
    EXPECT_EQ(rows[1000].begin, 58'000u);
    EXPECT_EQ(rows.back().length, text.size() % 58);
}

}  // namespace
