/*
 * Drives a scrolling text box and its scroll bar with simulated mouse and key input, then compares
 * the first visible row, the characters of the bar and the caret with expected values. The fixture
 * fills Page and hands it the keys, so its tests begin at row 0 with the caret at the start. Input
 * goes in through the session; results are read from the form or from the drawn cells. Steps
 * within a test build on the position the step before left, so their order matters. The last test
 * starts a session of its own to check borders.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_session.h"
#include "screen/glyphs.h"
#include "tests/forms/forms_demo.h"
#include "tests/forms/text_box_forms.h"

namespace {

using runtime::Colour;
using runtime::Key;
using runtime::MouseAction;
using runtime::MouseEvent;
using runtime::headless::HeadlessSession;
using text_box_demo::Boxes;
using text_box_demo::kPageBar;
using text_box_demo::kPageTop;
namespace glyph = runtime::glyph;

// Page holds 41 rows, "row 0" to "row 39" and an empty last one, in 6 rows
// with a track of 4 cells (rows 6-9) between the arrows (rows 5 and 10).
class TextBoxScroll : public ::testing::Test {
  protected:
    void SetUp() override {
        session.start<Boxes>();
        std::string text;
        for (int i = 0; i < 40; ++i) {
            text += "row " + std::to_string(i) + "\r\n";
        }
        form().assign_text = text;
        session.press(Key::Escape);
        session.press(Key::Tab);
    }
    Boxes& form() { return *session.app().find<Boxes>(); }
    int first() { return form().Page.first_row(); }
    std::uint8_t bar(int y) { return session.cell(kPageBar, y).ch; }
    void click_bar(int y) { session.click(kPageBar, y); }
    void wheel(MouseAction action) {
        session.send(MouseEvent{.action = action, .x = 10, .y = kPageTop + 2});
    }

    static constexpr int kUp = kPageTop;
    static constexpr int kDown = kPageTop + 5;
    // The highest first row, 35: rows 35 to 40 then fill the six visible rows, the empty last one
    // included.
    static constexpr int kLast = 41 - 6;

    // Must stay above session, which is built from it: members are initialised in the order they
    // are declared and destroyed in reverse.
    forms_demo::FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(TextBoxScroll, BarShowsArrowsTrackAndThumb) {
    EXPECT_EQ(bar(kUp), glyph::kArrowUp);
    EXPECT_EQ(bar(kDown), glyph::kArrowDown);
    EXPECT_EQ(bar(kPageTop + 1), glyph::kFullBlock);
    for (int y = kPageTop + 2; y < kDown; ++y) {
        EXPECT_EQ(bar(y), glyph::kLightShade) << y;
    }
    // The fourth argument is Ctrl. Ctrl+End shows the last rows, so the thumb has to move from the
    // first track cell to the fourth.
    session.press(Key::End, false, false, true);
    EXPECT_EQ(bar(kPageTop + 1), glyph::kLightShade);
    EXPECT_EQ(bar(kPageTop + 4), glyph::kFullBlock);
}

TEST_F(TextBoxScroll, ArrowsScrollARowAndTheTrackAPage) {
    struct Step {
        const char* name;
        int y;
        int first;
    };
    // The expected rows accumulate: an arrow moves the view by 1, a click on the track by the 6
    // visible rows, so 1 + 6 = 7, 7 + 6 = 13 and 13 - 6 = 7. A step inserted here shifts the ones
    // after it.
    const Step steps[] = {
        {"up arrow at the top", kUp, 0},
        {"down arrow", kDown, 1},
        {"down arrow again", kDown, 2},
        {"up arrow", kUp, 1},
        {"track below the thumb", kPageTop + 4, 7},
        {"track below the thumb again", kPageTop + 4, 13},
        {"track above the thumb", kPageTop + 1, 7},
    };
    for (const Step& step : steps) {
        click_bar(step.y);
        EXPECT_EQ(first(), step.first) << step.name;
    }
    // Scrolling by the bar leaves the caret where it was.
    EXPECT_EQ(form().Page.caret(), 0u);
    // From row 7 the pages go 13, 19, 25, 31 and then 35, since 37 would pass the end. The spare
    // clicks check that the view stays there.
    for (int i = 0; i < 10; ++i) {
        click_bar(kPageTop + 4);
    }
    EXPECT_EQ(first(), kLast);
    click_bar(kDown);
    EXPECT_EQ(first(), kLast);
    EXPECT_EQ(session.row(kDown).substr(3, 8), "        ");  // the empty row after the last CR LF
    EXPECT_EQ(session.row(kDown - 1).substr(3, 8), "row 39  ");
}

TEST_F(TextBoxScroll, WheelScrollsThreeRows) {
    wheel(MouseAction::WheelDown);
    EXPECT_EQ(first(), 3);
    wheel(MouseAction::WheelDown);
    EXPECT_EQ(first(), 6);
    // Two turns bring the view from 6 back to 0; the third checks that it stops at the first row.
    wheel(MouseAction::WheelUp);
    wheel(MouseAction::WheelUp);
    wheel(MouseAction::WheelUp);
    EXPECT_EQ(first(), 0);
    EXPECT_EQ(session.row(kPageTop).substr(3, 6), "row 0 ");
}

TEST_F(TextBoxScroll, DraggingTheThumbScrolls) {
    session.drag(kPageBar, kPageTop + 1, kPageBar, kPageTop + 4);
    EXPECT_EQ(first(), kLast);
    EXPECT_EQ(bar(kPageTop + 4), glyph::kFullBlock);
    // The second track cell lies between the two ends. Only that is checked, not an exact row, so
    // the rounding from cell to row is left open.
    session.drag(kPageBar, kPageTop + 4, kPageBar, kPageTop + 2);
    EXPECT_EQ(bar(kPageTop + 2), glyph::kFullBlock);
    EXPECT_GT(first(), 0);
    EXPECT_LT(first(), kLast);
    // Far beyond the track is its end.
    session.drag(kPageBar, kPageTop + 2, kPageBar, 0);
    EXPECT_EQ(first(), 0);
    // A drag that does not start on the thumb does not scroll.
    session.drag(kPageBar, kDown, kPageBar, kUp);
    EXPECT_EQ(first(), 1);  // only the press on the down arrow
}

TEST_F(TextBoxScroll, KeysMoveTheCaretAndTheViewFollows) {
    struct Step {
        const char* name;
        Key key;
        bool ctrl;
        int first;
        int caret_row;
    };
    // Here first is the row at the top of the view and caret_row the caret's row in the whole
    // text. A page key moves both by 6, from 0 and 1 to 6 and 7; at the end the view stays at 35
    // and the caret at 40.
    const Step steps[] = {
        {"down within the view", Key::Down, false, 0, 1},
        {"page down", Key::PageDown, false, 6, 7},
        {"page down again", Key::PageDown, false, 12, 13},
        {"page up", Key::PageUp, false, 6, 7},
        {"ctrl end", Key::End, true, kLast, 40},
        {"page down at the end", Key::PageDown, false, kLast, 40},
        {"up within the view", Key::Up, false, kLast, 39},
        {"ctrl home", Key::Home, true, 0, 0},
        {"page up at the start", Key::PageUp, false, 0, 0},
    };
    for (const Step& step : steps) {
        session.press(step.key, false, false, step.ctrl);
        EXPECT_EQ(first(), step.first) << step.name;
        // An ASSERT, because the next line dereferences the optional cursor.
        ASSERT_TRUE(session.screen().cursor.has_value()) << step.name;
        EXPECT_EQ(session.screen().cursor->y - kPageTop, step.caret_row - step.first) << step.name;
    }
    // Down past the bottom row scrolls by one.
    for (int i = 0; i < 6; ++i) {
        // The table ends with the caret on row 0, so six presses reach row 6. The view showed rows
        // 0 to 5 and now has to start at 1.
        session.press(Key::Down);
    }
    EXPECT_EQ(first(), 1);
    EXPECT_EQ(session.screen().cursor->y, kPageTop + 5);
}

TEST_F(TextBoxScroll, CaretOutOfViewIsHiddenUntilAnEditBringsItBack) {
    click_bar(kPageTop + 4);  // a page down; the caret stays on row 0
    EXPECT_FALSE(session.screen().cursor.has_value());
    // The letter goes in at the caret on row 0, not in the visible rows 6 to 11, so the view has
    // to return.
    session.type("x");
    EXPECT_EQ(first(), 0);
    EXPECT_EQ(session.screen().cursor, (runtime::Point{text_box_demo::kPageLeft + 1, kPageTop}));
}

TEST(TextBoxDrawing, BorderOnlyFromThreeRows) {
    forms_demo::FakeDos dos;
    HeadlessSession session{dos};
    session.start<Boxes>();
    // Framed: columns 30-41, rows 1-3.
    EXPECT_EQ(session.cell(30, 1).ch, glyph::kTopLeft);
    EXPECT_EQ(session.cell(41, 1).ch, glyph::kTopRight);
    EXPECT_EQ(session.cell(30, 3).ch, glyph::kBottomLeft);
    EXPECT_EQ(session.cell(41, 3).ch, glyph::kBottomRight);
    EXPECT_EQ(session.cell(35, 1).ch, glyph::kHorizontal);
    EXPECT_EQ(session.cell(30, 2).ch, glyph::kVertical);
    EXPECT_EQ(session.row(2).substr(31, 10), "framed    ");
    // Line is one row high: no lines, only its colours.
    for (int x = 2; x < 12; ++x) {
        const runtime::Cell cell = session.cell(x, 1);
        EXPECT_EQ(cell.ch, ' ') << x;
        EXPECT_EQ(cell.back, Colour::BrightWhite) << x;
    }
    EXPECT_EQ(session.cell(12, 1).back, Colour::Blue);
    // The framed one-line box takes its caret inside the border.
    session.press(Key::Tab);
    session.press(Key::Tab);
    session.press(Key::End);
    // The text starts at column 31, inside the left border, and "framed" has 6 letters: End puts
    // the caret at 31 + 6 = 37.
    EXPECT_EQ(session.screen().cursor, (runtime::Point{37, 2}));
}

}  // namespace
