/*
 * Checks the arithmetic and the drawing of a scrolling list. ListPosition holds just the
 * highlighted entry and the first entry shown; the number of entries and of rows is passed in with
 * each call, so its tests need no form or screen. Keys move the highlight and scroll as far as
 * needed to keep it in view, while the wheel scrolls and leaves the highlight alone. The DrawList
 * tests then paint such a position into a small area of a screen buffer and read the cells back.
 */
#include "forms/list_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/glyphs.h"

namespace {

using runtime::Colour;
using runtime::Key;
using runtime::ListPosition;
using runtime::MouseAction;
using runtime::Rect;
using runtime::ScreenBuffer;

// The tables fill this in the order count, rows, highlighted, first_shown: {10, 4, 3, 0} is ten
// entries in four rows with entry 3 highlighted on the last row.
struct Before {
    std::size_t count, rows, highlighted, first_shown;
};

// A page is as many entries as there are rows, and the view scrolls no further than it must. Page
// down from 0 goes to 4, and with four rows the first entry shown becomes 4 - 3 = 1, not 4. The
// cases with 0 or 3 entries guard the unsigned arithmetic: count - 1 and count - rows would wrap
// around there.
TEST(ListPosition, KeysMoveTheHighlightAndKeepItInView) {
    struct Case {
        const char* name;
        Before before;
        Key key;
        std::size_t highlighted, first_shown;
    };
    const Case cases[] = {
        {"down past the last row shown", {10, 4, 3, 0}, Key::Down, 4, 1},
        {"up past the first row shown", {10, 4, 4, 4}, Key::Up, 3, 3},
        {"up at the first entry", {10, 4, 0, 0}, Key::Up, 0, 0},
        {"down at the last entry", {10, 4, 9, 6}, Key::Down, 9, 6},
        {"page down", {10, 4, 0, 0}, Key::PageDown, 4, 1},
        {"page down beyond the end", {10, 4, 8, 5}, Key::PageDown, 9, 6},
        {"page up", {10, 4, 6, 3}, Key::PageUp, 2, 2},
        {"page up beyond the start", {10, 4, 2, 0}, Key::PageUp, 0, 0},
        {"end", {10, 4, 0, 0}, Key::End, 9, 6},
        {"home", {10, 4, 9, 6}, Key::Home, 0, 0},
        {"end of a list that fits", {3, 8, 0, 0}, Key::End, 2, 0},
        {"page down in a list that fits", {3, 8, 1, 0}, Key::PageDown, 2, 0},
        {"an empty list", {0, 4, 0, 0}, Key::Down, 0, 0},
    };
    for (const Case& c : cases) {
        ListPosition position{c.before.highlighted, c.before.first_shown};
        // The result says that the key belongs to the list, not that something moved: it is true
        // at the first and last entry and in an empty list too.
        EXPECT_TRUE(position.move_highlight(c.key, c.before.count, c.before.rows)) << c.name;
        EXPECT_EQ(position.highlighted, c.highlighted) << c.name;
        EXPECT_EQ(position.first_shown, c.first_shown) << c.name;
    }
}

TEST(ListPosition, OtherKeysAreNotTheList) {
    for (Key key : {Key::Enter, Key::Escape, Key::Tab, Key::Left, Key::Character}) {
        ListPosition position{5, 3};
        EXPECT_FALSE(position.move_highlight(key, 10, 4));
        EXPECT_EQ(position.highlighted, 5u);
        EXPECT_EQ(position.first_shown, 3u);
    }
}

// The first entry shown stays between 0 and count - rows, here 10 - 4 = 6, and stays at 0 when the
// list fits. The highlight may scroll out of view: with entries 6 to 9 shown, it is still on entry
// 2.
TEST(ListPosition, TheWheelScrollsALineWithinTheList) {
    struct Case {
        const char* name;
        Before before;
        MouseAction action;
        std::size_t first_shown;
    };
    const Case cases[] = {
        {"down", {10, 4, 2, 0}, MouseAction::WheelDown, 1},
        {"down to the last page", {10, 4, 2, 5}, MouseAction::WheelDown, 6},
        {"down at the last page", {10, 4, 2, 6}, MouseAction::WheelDown, 6},
        {"down in a list that fits", {3, 8, 0, 0}, MouseAction::WheelDown, 0},
        {"up", {10, 4, 2, 3}, MouseAction::WheelUp, 2},
        {"up at the top", {10, 4, 2, 0}, MouseAction::WheelUp, 0},
    };
    for (const Case& c : cases) {
        ListPosition position{c.before.highlighted, c.before.first_shown};
        EXPECT_TRUE(position.wheel(c.action, c.before.count, c.before.rows)) << c.name;
        EXPECT_EQ(position.first_shown, c.first_shown) << c.name;
        EXPECT_EQ(position.highlighted, c.before.highlighted) << c.name << ": the highlight moved";
    }
    // One position is used for all three actions, so a change made by any of them would show in
    // the check after the loop.
    ListPosition position{2, 3};
    for (MouseAction action : {MouseAction::Press, MouseAction::Release, MouseAction::Drag}) {
        EXPECT_FALSE(position.wheel(action, 10, 4));
    }
    EXPECT_EQ(position.first_shown, 3u);
}

class DrawList : public ::testing::Test {
  protected:
    // Columns 10 to 15 and rows 5 to 8; right() and bottom() are the first column and row outside,
    // 16 and 9.
    static constexpr Rect kArea{10, 5, 6, 4};
    static constexpr Colour kFore = Colour::Black;
    static constexpr Colour kBack = Colour::BrightWhite;

    // The screen starts full of a character and colours that the list does not use, so cells it
    // left alone can be told from cells it blanked.
    void SetUp() override { screen_.fill(ScreenBuffer::kBounds, 'x', Colour::Red, Colour::Cyan); }

    void draw(const std::vector<std::string>& entries, ListPosition position, bool lit) {
        // Entries are fetched by index through the callback, which borrows the vector for the
        // length of this call.
        runtime::draw_list(screen_, kArea, position, entries.size(), 4, lit, kFore, kBack,
                           [&](std::size_t index) { return entries[index]; });
    }
    std::string text(int y, int width = kArea.width) const {
        return screen_.row_text(y).substr(kArea.left, static_cast<std::size_t>(width));
    }
    // The highlight swaps the list's two colours. The leftmost cell stands for its whole row.
    bool reversed(int y) const {
        const runtime::Cell& cell = screen_.at(kArea.left, y);
        return cell.fore == kBack && cell.back == kFore;
    }

    ScreenBuffer screen_;
};

TEST_F(DrawList, ALongListScrollsWithABarInItsLastColumn) {
    // Entries 2 to 5 fill the four rows, so the highlighted entry 2 is on row 5 and LONGNAME on
    // row 8. The bar takes one of the six columns and leaves five for text.
    draw({"E0", "E1", "E2", "E3", "E4", "LONGNAME"}, ListPosition{2, 2}, true);
    EXPECT_EQ(text(5, 5), "E2   ");
    EXPECT_EQ(text(8, 5), "LONGN");  // cut before the bar
    EXPECT_TRUE(reversed(5));
    EXPECT_FALSE(reversed(6));
    EXPECT_EQ(screen_.at(kArea.right() - 1, 5).ch, runtime::glyph::kArrowUp);
    EXPECT_EQ(screen_.at(kArea.right() - 1, 8).ch, runtime::glyph::kArrowDown);
    EXPECT_EQ(screen_.at(kArea.right(), 5).ch, 'x');  // nothing beyond the area
    EXPECT_EQ(screen_.at(kArea.left, kArea.bottom()).ch, 'x');
}

TEST_F(DrawList, AShortListBlanksTheRowsAfterItsLastEntryAndHasNoBar) {
    draw({"E0", "E1"}, ListPosition{1, 0}, true);
    EXPECT_EQ(text(5), "E0    ");
    EXPECT_EQ(text(6), "E1    ");
    EXPECT_TRUE(reversed(6));
    for (int y = 7; y < kArea.bottom(); ++y) {
        EXPECT_EQ(text(y), "      ") << y;
        // The blank rows take the list's background too, in place of the cyan set before drawing.
        EXPECT_EQ(screen_.at(kArea.left, y).back, kBack) << y;
    }
}

TEST_F(DrawList, AListThatJustFitsHasNoBar) {
    // Four entries in four rows are the limit: no column goes to a bar, so six letters of the long
    // name show where the scrolling list has room for five.
    draw({"E0", "E1", "E2", "LONGNAME"}, ListPosition{0, 0}, true);
    EXPECT_EQ(text(8), "LONGNA");
}

TEST_F(DrawList, AnUnlitListShowsNoHighlight) {
    // The position still names entry 1; lit alone decides whether the highlight is drawn.
    draw({"E0", "E1"}, ListPosition{1, 0}, false);
    for (int y = kArea.top; y < kArea.bottom(); ++y) {
        EXPECT_FALSE(reversed(y)) << y;
    }
}

}  // namespace
