/*
 * Checks the wording and layout of the help text without opening a window. The text is split into
 * lines, each with the separator that follows it, and the tests look at the separators, headings,
 * margins and widths. The last test lays the text out at the width of the text box and compares
 * the rows with those lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "forms/text_layout.h"
#include "location/helpdir.h"
#include "tests/support/fixed_text_lines.h"

namespace {

using common::kLineBreak;
using common::kParagraphBreak;
using common::testing::expected_separators;
using common::testing::split_fixed_text;

// Two less than the 58 columns computed below, so a full line still fits without wrapping.
constexpr std::size_t kWidth = 56;
// Text1 is 61 cells wide: its border takes two, the scroll bar one.
constexpr int kTextColumns = 61 - 2 - 1;

const std::vector<common::testing::SeparatedLine>& help_lines() {
    static const auto lines = split_fixed_text(location::Helpdir::help_text());
    return lines;
}

bool is_heading(std::size_t index) {
    return index == 0 || index == 14 || index == 17;
}

TEST(HelpText, ThirtyEightLinesWithTheSeparatorsOfItsParagraphs) {
    std::vector<std::string> separators;
    for (const auto& line : help_lines()) {
        separators.push_back(line.after);
    }
    // The line counts in the list below add up to the same 38.
    EXPECT_EQ(help_lines().size(), 38u);
    // Headings run straight into their paragraphs; the text ends with line 38.
    EXPECT_EQ(separators, expected_separators({{1, kLineBreak},
                                               {8, kParagraphBreak},
                                               {5, kParagraphBreak},
                                               {1, kLineBreak},
                                               {2, kParagraphBreak},
                                               {1, kLineBreak},
                                               {7, kParagraphBreak},
                                               {3, kParagraphBreak},
                                               {7, kParagraphBreak},
                                               {3, ""}}));
}

TEST(HelpText, HeadingsExactlyWithTheirFiveSpaceMargin) {
    ASSERT_EQ(help_lines().size(), 38u);
    EXPECT_EQ(help_lines()[0].text, "     Installing From:  ");
    // Five spaces, 16 characters and the two spaces at the end.
    EXPECT_EQ(help_lines()[0].text.size(), 23u);
    EXPECT_EQ(help_lines()[14].text, "     Installing To:");
    EXPECT_EQ(help_lines()[17].text, "     Network Drive:");
}

TEST(HelpText, ParagraphLinesHaveTheMarginAndFillTheWidth) {
    ASSERT_EQ(help_lines().size(), 38u);
    for (std::size_t i = 0; i < help_lines().size(); ++i) {
        if (is_heading(i)) {
            continue;
        }
        const std::string& text = help_lines()[i].text;
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + text + "\"");
        // Guards text[2] below; the margin must be exactly two spaces.
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.substr(0, 2), "  ");
        EXPECT_NE(text[2], ' ');
        EXPECT_LE(text.size(), kWidth);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                [](unsigned char c) { return c >= 0x20 && c < 0x7f; }));
        // Only a line that continues on the next one must fill all 56 columns; the last line of a
        // paragraph may be shorter.
        if (help_lines()[i].after == kLineBreak) {
            EXPECT_EQ(text.size(), kWidth);
            EXPECT_NE(text.back(), ' ');
        }
    }
}

TEST(HelpText, TargetParagraphGivesTheDefaultDirectoryAsItsExample) {
    ASSERT_EQ(help_lines().size(), 38u);
    // The second line keeps its margin, so the join holds three spaces. The example is therefore
    // found only if it stands unbroken on one line.
    const std::string paragraph = help_lines()[15].text + " " + help_lines()[16].text;
    EXPECT_NE(paragraph.find("(i.e. 'C:\\SENTRIVO')"), std::string::npos) << paragraph;
}

TEST(HelpText, ShowsAsFortyFourRowsThatNeverWrap) {
    const std::string text = location::Helpdir::help_text();
    const auto rows = runtime::layout_rows(text, kTextColumns);
    // 38 lines plus six empty rows, one for each paragraph break.
    ASSERT_EQ(rows.size(), 44u);
    std::vector<std::string> shown;
    for (const auto& row : rows) {
        EXPECT_FALSE(row.wrapped);
        shown.push_back(text.substr(row.begin, row.length));
    }
    // Each paragraph but the last is followed by exactly one empty row.
    std::vector<std::string> expected;
    for (const auto& line : help_lines()) {
        expected.push_back(line.text);
        if (line.after == kParagraphBreak) {
            expected.emplace_back();
        }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.back(), help_lines().back().text);
}

}  // namespace
