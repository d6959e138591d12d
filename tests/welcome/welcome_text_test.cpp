/*
 * Pins the fixed introduction of the welcome form to its exact layout. The text is split once into
 * lines, each paired with the separator that follows it, and the first two tests check the
 * separators and the shape of the paragraph lines. The third lays the whole text out at the text
 * box's width and compares the rows with the same split lines. No form is created, as the text
 * comes from a static method.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "forms/text_layout.h"
#include "tests/support/fixed_text_lines.h"
#include "welcome/welcome.h"

namespace {

using common::kLineBreak;
using common::kParagraphBreak;
using common::testing::expected_separators;
using common::testing::split_fixed_text;

constexpr std::size_t kWidth = 72;
// Text1 is 76 cells wide: its border takes two, the scroll bar one.
constexpr int kTextColumns = 76 - 2 - 1;

// Split on the first call and kept, so the tests share one list and may hold references into it.
const std::vector<common::testing::SeparatedLine>& welcome_lines() {
    static const auto lines = split_fixed_text(welcome::Welcome::welcome_text());
    return lines;
}

TEST(WelcomeText, ThirtyFourLinesWithTheSeparatorsOfItsParagraphs) {
    std::vector<std::string> separators;
    for (const auto& line : welcome_lines()) {
        separators.push_back(line.after);
    }
    EXPECT_EQ(welcome_lines().size(), 34u);
    EXPECT_EQ(separators, expected_separators({{1, kLineBreak},
                                               {1, kParagraphBreak},
                                               {6, kParagraphBreak},
                                               {4, kParagraphBreak},
                                               {5, kParagraphBreak},
                                               {3, kParagraphBreak},
                                               {3, kParagraphBreak},
                                               {4, kParagraphBreak},
                                               {4, kParagraphBreak},
                                               {3, ""}}));
}

TEST(WelcomeText, ParagraphLinesHaveTheMarginAndFillTheWidth) {
    ASSERT_EQ(welcome_lines().size(), 34u);
    int filled = 0;
    int ending_in_blank = 0;
    // Starts at the third line, as the two title lines are centred and do not keep the three-space
    // margin.
    for (std::size_t i = 2; i < welcome_lines().size(); ++i) {
        const std::string& text = welcome_lines()[i].text;
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + text + "\"");
        // Must stop the test on a shorter line, because text[3] is read below.
        ASSERT_GT(text.size(), 3u);
        EXPECT_EQ(text.substr(0, 3), "   ");
        EXPECT_NE(text[3], ' ');
        EXPECT_LE(text.size(), kWidth);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                [](unsigned char c) { return c >= 0x20 && c < 0x7f; }));
        // At most one trailing blank.
        EXPECT_FALSE(text.ends_with("  "));
        // Only a line with another line of its paragraph after it has to be full; the last one may
        // be short.
        if (welcome_lines()[i].after == kLineBreak) {
            ++filled;
            EXPECT_GE(text.size(), kWidth - 1);
            ending_in_blank += text.back() == ' ' ? 1 : 0;
        }
    }
    EXPECT_GT(2 * ending_in_blank, filled);
}

TEST(WelcomeText, ShowsAsFortyTwoRowsThatNeverWrap) {
    const std::string text = welcome::Welcome::welcome_text();
    const auto rows = runtime::layout_rows(text, kTextColumns);
    // 34 lines plus one empty row for each of the 8 paragraph breaks.
    ASSERT_EQ(rows.size(), 42u);
    std::vector<std::string> shown;
    for (const auto& row : rows) {
        EXPECT_FALSE(row.wrapped);
        shown.push_back(text.substr(row.begin, row.length));
    }
    // The title and each paragraph but the last are followed by one empty row.
    std::vector<std::string> expected;
    for (const auto& line : welcome_lines()) {
        expected.push_back(line.text);
        if (line.after == kParagraphBreak) {
            expected.emplace_back();
        }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.back(), welcome_lines().back().text);
}

}  // namespace
