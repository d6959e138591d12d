/*
 * Tests what a multi-line text box keeps and raises when code assigns its text: the Change event,
 * the caret and the scroll position. One fixture assigns from a button's click procedure, which
 * Escape runs, so the assignment happens inside an event. The other runs a form whose Change
 * procedure assigns the same fixed text again. Assigning equal text raises no Change, and that is
 * what ends the recursion between Load and Change.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_session.h"
#include "tests/forms/forms_demo.h"
#include "tests/forms/text_box_forms.h"

namespace {

using runtime::Key;
using runtime::Point;
using runtime::headless::HeadlessSession;
using text_box_demo::Boxes;
using text_box_demo::Fixed;

class TextBoxAssign : public ::testing::Test {
  protected:
    void SetUp() override { session.start<Boxes>(); }
    Boxes& form() { return *session.app().find<Boxes>(); }
    // The text is stored first, because the Escape that follows runs the click procedure that
    // hands it to Page. The focus does not move, so a test can go on typing in Page afterwards.
    void assign(std::string text) {
        form().assign_text = std::move(text);
        session.press(Key::Escape);
    }

    // Declared before the session, which is constructed with it and is therefore destroyed first.
    forms_demo::FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(TextBoxAssign, SameTextRaisesNoChange) {
    assign("");  // the box is empty already
    EXPECT_EQ(form().page_changes, 0);
    assign("abc");
    EXPECT_EQ(form().page_changes, 1);
    assign("abc");
    EXPECT_EQ(form().page_changes, 1);
    assign("abd");  // same length, one byte differs
    EXPECT_EQ(form().page_changes, 2);
    assign("abd\r");  // longer by a byte
    EXPECT_EQ(form().page_changes, 3);
    // A lone CR is stored as assigned, not completed to CR LF as it is in pasted text.
    EXPECT_EQ(form().Page.text(), "abd\r");
}

TEST_F(TextBoxAssign, ShowsTheAssignedTextWithItsLineBreaks) {
    // CR alone and CR LF each end one row, so the CR right after the CR LF leaves the third row
    // empty: three words, four rows.
    assign("one\rtwo\r\n\rthree");
    const int top = text_box_demo::kPageTop;
    EXPECT_EQ(session.row(top).substr(3, 6), "one   ");
    EXPECT_EQ(session.row(top + 1).substr(3, 6), "two   ");
    EXPECT_EQ(session.row(top + 2).substr(3, 6), "      ");
    EXPECT_EQ(session.row(top + 3).substr(3, 6), "three ");
    EXPECT_EQ(form().Page.row_count(), 4);
}

TEST_F(TextBoxAssign, CaretIsClampedAndNeverSplitsALineBreak) {
    session.press(Key::Tab);
    session.type("0123456789");
    ASSERT_EQ(form().Page.caret(), 10u);
    // Offset 10 lies past the new end, so the caret drops to 4, the length of the text.
    assign("0123");
    EXPECT_EQ(form().Page.caret(), 4u);
    session.press(Key::Left);  // caret 3
    session.press(Key::Right);
    session.press(Key::Left);
    session.press(Key::Left);
    assign("ab\r\ncd");  // the caret at 2 stands before the CR: fine
    EXPECT_EQ(form().Page.caret(), 2u);
    session.press(Key::Right);  // 4, after the LF
    assign("abc\r\nd");         // 4 would fall between CR and LF
    // CR is byte 3 and LF byte 4, so the caret moves on to 5, in front of the d.
    EXPECT_EQ(form().Page.caret(), 5u);
    session.type("x");
    EXPECT_EQ(form().Page.text(), "abc\r\nxd");
}

TEST_F(TextBoxAssign, ScrollPositionIsKeptAsFarAsTheNewTextAllows) {
    std::string forty;
    for (int i = 0; i < 40; ++i) {
        forty += "row " + std::to_string(i) + "\r\n";
    }
    assign(forty);  // 41 rows
    for (int i = 0; i < 3; ++i) {
        // The box shows 6 rows, so three pages put row 18 on top.
        session.click(text_box_demo::kPageBar, text_box_demo::kPageTop + 3);  // a page down
    }
    ASSERT_EQ(form().Page.first_row(), 18);
    // The added word fills the empty last row, so there are still 41 rows and the position remains
    // valid.
    assign(forty + "more");
    EXPECT_EQ(form().Page.first_row(), 18);
    assign("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh");  // 8 rows: at most 2 scrolled off
    EXPECT_EQ(form().Page.first_row(), 2);
    EXPECT_EQ(session.row(text_box_demo::kPageTop + 5).substr(3, 2), "h ");
}

class TextBoxFixedText : public ::testing::Test {
  protected:
    void SetUp() override { session.start<Fixed>(); }
    Fixed& form() { return *session.app().find<Fixed>(); }

    forms_demo::FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(TextBoxFixedText, LoadShowsTheTextFromItsFirstLine) {
    // Load assigned the text (one Change, whose Load assigned it again
    // without effect).
    EXPECT_EQ(form().change_runs, 1);
    EXPECT_EQ(form().loads, 2);
    EXPECT_EQ(form().Text1.first_row(), 0);
    EXPECT_EQ(form().Text1.caret(), 0u);
    EXPECT_EQ(session.row(2).substr(3, 8), "Line 01 ");
    EXPECT_EQ(session.row(12).substr(3, 8), "        ");  // the paragraph break
    EXPECT_EQ(session.row(13).substr(3, 8), "Line 11 ");
    EXPECT_EQ(session.screen().cursor, (Point{3, 2}));
}

TEST_F(TextBoxFixedText, EveryEditIsUndoneWithinTwoChangeRuns) {
    const std::string fixed = Fixed::fixed_text();
    struct Edit {
        const char* name;
        std::function<void(HeadlessSession&)> run;
    };
    const Edit edits[] = {
        {"typed character", [](HeadlessSession& s) { s.type("x"); }},
        {"delete", [](HeadlessSession& s) { s.press(Key::Delete); }},
        {"backspace", [](HeadlessSession& s) { s.press(Key::Backspace); }},
        {"enter", [](HeadlessSession& s) { s.press(Key::Enter); }},
        {"paste", [](HeadlessSession& s) { s.paste("pasted\r\ntext"); }},
        {"delete at a line break",
         [](HeadlessSession& s) {
             s.press(Key::Home, false, false, true);
             s.press(Key::End);
             s.press(Key::Delete);
         }},
        {"backspace at the end",
         [](HeadlessSession& s) {
             s.press(Key::End, false, false, true);
             s.press(Key::Backspace);
         }},
    };
    // The edits share one session, so each starts where the one before left the caret.
    for (const Edit& edit : edits) {
        const int before = form().change_runs;
        edit.run(session);
        // The edit raises one Change and the assignment undoing it a second. The assignment made
        // from that second run finds equal text and raises none.
        EXPECT_LE(form().change_runs - before, 2) << edit.name;
        EXPECT_EQ(form().Text1.text(), fixed) << edit.name;
    }
    // The last edit was at the end: the end of the restored text is in view.
    EXPECT_EQ(session.row(18).substr(3, 8), "Line 30 ");
}

TEST_F(TextBoxFixedText, UndoingAnEditKeepsTheView) {
    for (int i = 0; i < 20; ++i) {
        // Twenty rows down is more than the 17 visible ones, so the view has to scroll.
        session.press(Key::Down);
    }
    const int first = form().Text1.first_row();
    ASSERT_GT(first, 0);
    const std::string top_row = session.row(2);
    session.type("x");
    session.press(Key::Backspace);
    session.press(Key::Delete);
    // Each edit replaced the whole text, yet the view must not jump back to the first row.
    EXPECT_EQ(form().Text1.first_row(), first);
    EXPECT_EQ(session.row(2), top_row);
}

TEST_F(TextBoxFixedText, ScrollingToTheEndShowsTheLastLineOnTheLastRow) {
    session.press(Key::End, false, false, true);
    // 31 rows in 17: the last line on the box's last text row, nothing below it.
    EXPECT_EQ(form().Text1.row_count(), 31);
    EXPECT_EQ(form().Text1.first_row(), 31 - 17);
    EXPECT_EQ(session.row(18).substr(3, 8), "Line 30 ");
    EXPECT_EQ(session.row(17).substr(3, 8), "Line 29 ");
    EXPECT_EQ(session.screen().cursor, (Point{10, 18}));
    // The wheel and the bar cannot scroll further either.
    session.send(runtime::MouseEvent{.action = runtime::MouseAction::WheelDown, .x = 10, .y = 10});
    session.click(76, 18);
    EXPECT_EQ(form().Text1.first_row(), 31 - 17);
}

TEST_F(TextBoxFixedText, CaretShowsOnlyWhileTheBoxHasTheFocus) {
    ASSERT_TRUE(session.screen().cursor.has_value());
    session.press(Key::Tab);
    EXPECT_FALSE(session.screen().cursor.has_value());
    // The form has two controls that take the focus, so a second Tab returns to the box, with its
    // caret still at offset 0.
    session.press(Key::Tab);
    EXPECT_EQ(session.screen().cursor, (Point{3, 2}));
}

}  // namespace
