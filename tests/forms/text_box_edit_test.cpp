/*
 * Tests editing by the user in a one-line and a multi-line text box: keys, pastes and clicks go
 * through a headless session, and the tests check the text, the caret, the number of Change events
 * and the screen cells. Carets are byte offsets into the text, so a CR LF counts as two although
 * keys treat it as one character. The form starts with the focus in the one-line box Line; tests
 * of the multi-line box Page press Tab first. The two table tests start a new session for each
 * case, the others use the fixture's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/headless_session.h"
#include "tests/forms/forms_demo.h"
#include "tests/forms/text_box_forms.h"

namespace {

using runtime::Event;
using runtime::Key;
using runtime::KeyEvent;
using runtime::Point;
using runtime::headless::HeadlessSession;
using text_box_demo::Boxes;

KeyEvent press(Key key, bool ctrl = false) {
    return KeyEvent{.key = key, .ctrl = ctrl};
}
// The cast keeps the byte value of code-page letters where char is signed: '\x81' becomes 129, not
// -127.
KeyEvent ch(char c) {
    return KeyEvent{.key = Key::Character, .ch = static_cast<std::uint8_t>(c)};
}

class TextBoxEdit : public ::testing::Test {
  protected:
    void SetUp() override { session.start<Boxes>(); }
    Boxes& form() { return *session.app().find<Boxes>(); }
    void send_all(const std::vector<Event>& events) {
        for (const Event& e : events) {
            session.send(e);
        }
    }
    // One Tab leads from Line to Page, so this works only while Line has the focus, as it does
    // after the start.
    void focus_page() { session.press(Key::Tab); }

    // Must outlive the session constructed with it, hence the order of the two members.
    forms_demo::FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(TextBoxEdit, OneLineKeys) {
    struct Case {
        const char* name;
        std::vector<Event> events;  // after typing "abc"
        std::string text;
        std::size_t caret;
        int changes;  // beyond the three of the typing
    };
    // Keys that leave the text as it is, such as Backspace at the start, must also raise no
    // Change, so their last number is 0.
    const std::vector<Case> cases = {
        {"typing", {}, "abc", 3, 0},
        {"insert in the middle", {press(Key::Left), press(Key::Left), ch('X')}, "aXbc", 2, 1},
        {"backspace", {press(Key::Backspace)}, "ab", 2, 1},
        {"backspace in the middle", {press(Key::Left), press(Key::Backspace)}, "ac", 1, 1},
        {"backspace at the start", {press(Key::Home), press(Key::Backspace)}, "abc", 0, 0},
        {"delete", {press(Key::Home), press(Key::Delete)}, "bc", 0, 1},
        {"delete at the end", {press(Key::Delete)}, "abc", 3, 0},
        {"left at the start stays", {press(Key::Home), press(Key::Left)}, "abc", 0, 0},
        {"right at the end stays", {press(Key::Right)}, "abc", 3, 0},
        {"home then end", {press(Key::Home), press(Key::End)}, "abc", 3, 0},
        {"enter does nothing", {press(Key::Enter)}, "abc", 3, 0},
        {"up and down do nothing", {press(Key::Up), press(Key::Down)}, "abc", 3, 0},
        {"alt and ctrl letters are not typed",
         {KeyEvent{.key = Key::Character, .ch = 'x', .alt = true},
          KeyEvent{.key = Key::Character, .ch = 'y', .ctrl = true}},
         "abc",
         3,
         0},
        {"code-page letters are typed", {ch('\x81'), ch('\xE1')}, "abc\x81\xE1", 5, 2},
        {"control bytes are not typed", {ch('\x07'), ch('\x7F')}, "abc", 3, 0},
    };
    for (const Case& c : cases) {
        // A new session gives the case an empty box, a caret at 0 and a count of 0, so the cases
        // do not depend on their order.
        HeadlessSession s{dos};
        s.start<Boxes>();
        Boxes& f = *s.app().find<Boxes>();
        s.type("abc");
        for (const Event& e : c.events) {
            s.send(e);
        }
        EXPECT_EQ(f.Line.text(), c.text) << c.name;
        EXPECT_EQ(f.Line.caret(), c.caret) << c.name;
        // The three letters of "abc" raise one Change each, which is the 3 here.
        EXPECT_EQ(f.line_changes, 3 + c.changes) << c.name;
        // The texts are shorter than the ten columns, so nothing is scrolled off and the column
        // follows from the caret: offset 5 is column 2 + 5.
        EXPECT_EQ(s.screen().cursor, (Point{text_box_demo::kLineLeft + static_cast<int>(c.caret),
                                            text_box_demo::kLineRow}))
            << c.name;
    }
}

TEST_F(TextBoxEdit, MultiLineKeysTreatCrLfAsOneCharacter) {
    struct Case {
        const char* name;
        std::vector<Event> events;  // after typing "ab", Enter, "cd"
        std::string text;
        std::size_t caret;
    };
    // In "ab\r\ncd" the CR is byte 2, the LF byte 3 and the c byte 4. Left from 4 therefore lands
    // on 2, Right from 2 on 4, and Backspace at 4 removes both bytes. Enter at 5 inserts two bytes
    // and ends at 7.
    const std::vector<Case> cases = {
        {"enter inserts CR LF", {}, "ab\r\ncd", 6},
        {"left steps over the line break", {press(Key::Home), press(Key::Left)}, "ab\r\ncd", 2},
        {"right steps over the line break",
         {press(Key::Up), press(Key::End), press(Key::Right)},
         "ab\r\ncd",
         4},
        {"backspace joins the lines", {press(Key::Home), press(Key::Backspace)}, "abcd", 2},
        {"delete joins the lines",
         {press(Key::Up), press(Key::End), press(Key::Delete)},
         "abcd",
         2},
        {"home and end of a row", {press(Key::Up), press(Key::Home)}, "ab\r\ncd", 0},
        {"ctrl home and ctrl end",
         {press(Key::Home, true), ch('<'), press(Key::End, true), ch('>')},
         "<ab\r\ncd>",
         8},
        {"enter in the middle of a line", {press(Key::Left), press(Key::Enter)}, "ab\r\nc\r\nd", 7},
    };
    for (const Case& c : cases) {
        HeadlessSession s{dos};
        s.start<Boxes>();
        Boxes& f = *s.app().find<Boxes>();
        // The session is this case's own, so the fixture's focus_page() would not reach it.
        s.press(Key::Tab);
        s.type("ab");
        s.press(Key::Enter);
        s.type("cd");
        for (const Event& e : c.events) {
            s.send(e);
        }
        EXPECT_EQ(f.Page.text(), c.text) << c.name;
        EXPECT_EQ(f.Page.caret(), c.caret) << c.name;
    }
}

TEST_F(TextBoxEdit, UpAndDownKeepTheColumnThroughShortRows) {
    focus_page();
    session.paste("long line one\r\nab\r\nlong line three");
    session.press(Key::Home, false, false, true);
    session.press(Key::End);  // column 13 of row 0
    session.press(Key::Down);
    // Row 1 starts at byte 15, after 13 letters and a CR LF. It has only 2 bytes, so the caret
    // stops at 17, but column 13 is remembered.
    EXPECT_EQ(form().Page.caret(), 17u);  // end of "ab"
    session.press(Key::Down);
    EXPECT_EQ(form().Page.caret(), 19u + 13u);  // column 13 again
    EXPECT_EQ(session.screen().cursor,
              (Point{text_box_demo::kPageLeft + 13, text_box_demo::kPageTop + 2}));
    session.press(Key::Down);  // no row below: stays
    EXPECT_EQ(form().Page.caret(), 32u);
    session.press(Key::Up);
    session.press(Key::Up);
    // Passing the short row again, and the Down that found no row, have not changed the remembered
    // column.
    EXPECT_EQ(form().Page.caret(), 13u);
}

TEST_F(TextBoxEdit, UpAndDownThroughWrappedRows) {
    focus_page();
    // Width 19: "the quick brown " wraps before "foxes".
    session.paste("the quick brown foxes jump");
    // "the quick brown " takes 16 of the 19 columns and "foxes" needs 5 more, so the second row
    // starts at byte 16.
    ASSERT_EQ(form().Page.row_count(), 2);
    EXPECT_EQ(session.row(text_box_demo::kPageTop).substr(3, 19), "the quick brown    ");
    EXPECT_EQ(session.row(text_box_demo::kPageTop + 1).substr(3, 19), "foxes jump         ");
    session.press(Key::Up);  // column 10 of the last row -> column 10 of the first
    EXPECT_EQ(form().Page.caret(), 10u);
    session.press(Key::End);  // a wrapped row ends before the next row's first byte
    // Offset 16 already belongs to the second row, so End stops at 15, before the space at which
    // the row wraps.
    EXPECT_EQ(form().Page.caret(), 15u);
    EXPECT_EQ(session.screen().cursor,
              (Point{text_box_demo::kPageLeft + 15, text_box_demo::kPageTop}));
    // Moves to 16, which is shown at the start of the second row and not at the end of the first.
    session.press(Key::Right);
    EXPECT_EQ(session.screen().cursor,
              (Point{text_box_demo::kPageLeft, text_box_demo::kPageTop + 1}));
}

TEST_F(TextBoxEdit, PasteIntoOneLineBoxStopsAtTheLineEndAndDropsControlBytes) {
    session.type("<>");
    session.press(Key::Left);
    // The literal is in two parts because a c directly after \x01 would be read as a further hex
    // digit.
    session.paste(
        "a\tb\x01"
        "c\r\nnext line");
    EXPECT_EQ(form().Line.text(), "<abc>");
    // The caret was at 1, between the brackets, and three bytes were inserted.
    EXPECT_EQ(form().Line.caret(), 4u);
    EXPECT_EQ(form().line_changes, 3);  // two typed, one paste
    // Nothing stands before the first line end, so nothing is inserted and no Change is raised.
    // The same goes for a paste of control bytes alone.
    session.paste("\r\nonly a second line");
    session.paste("\x1b\x7f");
    EXPECT_EQ(form().Line.text(), "<abc>");
    EXPECT_EQ(form().line_changes, 3);
}

TEST_F(TextBoxEdit, PasteIntoMultiLineBoxMakesEveryLineEndCrLf) {
    focus_page();
    session.paste("a\rb\nc\r\nd\x02\te");
    // CR, LF and CR LF each become one CR LF, while the control byte and the tab are dropped.
    EXPECT_EQ(form().Page.text(), "a\r\nb\r\nc\r\nde");
    EXPECT_EQ(form().page_changes, 1);
    EXPECT_EQ(form().Page.row_count(), 4);
}

TEST_F(TextBoxEdit, HugePasteIsOneChange) {
    std::string huge;
    for (int i = 0; i < 100'000; ++i) {
        // Neighbouring letters differ, so bytes that were lost or swapped would show in the
        // comparison.
        huge += static_cast<char>('a' + i % 26);
    }
    session.type("[]");
    session.press(Key::Left);
    session.paste(huge);
    EXPECT_EQ(form().line_changes, 3);
    ASSERT_EQ(form().Line.text().size(), 100'002u);
    EXPECT_EQ(form().Line.text().substr(1, 100'000), huge);
    // One byte for the bracket plus the 100,000 pasted ones: the caret stands before the closing
    // bracket.
    EXPECT_EQ(form().Line.caret(), 100'001u);
    // The caret stays in view: the box shows the last nine pasted letters.
    EXPECT_EQ(session.row(text_box_demo::kLineRow).substr(2, 10), huge.substr(99'991) + "]");
    EXPECT_EQ(session.screen().cursor,
              (Point{text_box_demo::kLineLeft + 9, text_box_demo::kLineRow}));

    session.press(Key::Tab);
    std::string lines;
    for (int i = 0; i < 10'000; ++i) {
        lines += "word word\r\n";
    }
    session.paste(lines);
    EXPECT_EQ(form().page_changes, 1);
    EXPECT_EQ(form().Page.text(), lines);
    // The last CR LF opens one more, empty row.
    EXPECT_EQ(form().Page.row_count(), 10'001);
    // The caret after the paste is on the empty last row, at the bottom of the box.
    EXPECT_EQ(form().Page.first_row(), 10'001 - text_box_demo::kPageRows);
    EXPECT_EQ(
        session.screen().cursor,
        (Point{text_box_demo::kPageLeft, text_box_demo::kPageTop + text_box_demo::kPageRows - 1}));
}

TEST_F(TextBoxEdit, OneLineBoxScrollsSidewaysToTheCaret) {
    session.type("0123456789ABCDE");
    // The caret stands after the last byte, in the last column.
    EXPECT_EQ(session.row(text_box_demo::kLineRow).substr(2, 10), "6789ABCDE ");
    // The caret at 15 needs a cell of its own, so the first of the ten columns shows byte 15 - 9 =
    // 6.
    EXPECT_EQ(form().Line.first_column(), 6u);
    session.press(Key::Home);
    EXPECT_EQ(session.row(text_box_demo::kLineRow).substr(2, 10), "0123456789");
    EXPECT_EQ(session.screen().cursor, (Point{text_box_demo::kLineLeft, text_box_demo::kLineRow}));
    session.press(Key::End);
    // The view has to follow the shrinking text back: if it still began at byte 6, only four of
    // the remaining ten bytes would be seen.
    for (int i = 0; i < 5; ++i) {
        session.press(Key::Backspace);
    }
    // Ten bytes and the caret after them: one byte scrolled off.
    EXPECT_EQ(session.row(text_box_demo::kLineRow).substr(2, 10), "123456789 ");
    session.press(Key::Backspace);
    // Now the caret fits: shown from the first byte.
    EXPECT_EQ(session.row(text_box_demo::kLineRow).substr(2, 10), "012345678 ");
    EXPECT_EQ(form().Line.first_column(), 0u);
}

TEST_F(TextBoxEdit, ClickPlacesTheCaret) {
    focus_page();
    session.paste("first\r\nsecond row\r\nthird");
    struct Case {
        Point at;
        std::size_t caret;
    };
    // The rows start at bytes 0, 7 and 19, so column 3 of the second is 7 + 3 = 10 and column 3 of
    // the last 19 + 3 = 22.
    const Case cases[] = {
        {{text_box_demo::kPageLeft + 2, text_box_demo::kPageTop}, 2},       // in the text
        {{text_box_demo::kPageLeft + 15, text_box_demo::kPageTop}, 5},      // right of a row's end
        {{text_box_demo::kPageLeft + 3, text_box_demo::kPageTop + 1}, 10},  // second row
        {{text_box_demo::kPageLeft + 3, text_box_demo::kPageTop + 4},
         22},  // below the text: last row
        {{text_box_demo::kPageLeft - 1, text_box_demo::kPageTop + 1},
         22},  // on the border: no move
    };
    // The order matters: the click on the border expects 22 because the click before it left the
    // caret there.
    for (const Case& c : cases) {
        session.click(c.at.x, c.at.y);
        EXPECT_EQ(form().Page.caret(), c.caret) << c.at.x << "," << c.at.y;
    }
    // A click on the one-line box gives it the focus and puts the caret there.
    session.click(text_box_demo::kLineLeft, text_box_demo::kLineRow);
    EXPECT_EQ(form().focused(), &form().Line);
    session.type("abcdef");
    // Column 8 is right of the six letters, so that click puts the caret at the end, offset 6.
    for (const int column : {2, 0, 8}) {
        session.click(text_box_demo::kLineLeft + column, text_box_demo::kLineRow);
        EXPECT_EQ(form().Line.caret(), static_cast<std::size_t>(std::min(column, 6))) << column;
    }
}

}  // namespace
