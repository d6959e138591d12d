/*
 * Tests the message box at two levels: the static helpers that split a message and size the box
 * are called directly, and the box itself is opened over the demo form and read back cell by cell.
 * A shown box comes from B's Click procedure, which waits inside message_box until OK is chosen
 * and then logs "returned". The last log entry therefore tells whether the box is still up. The
 * session's click returns to the test while that procedure waits, so a test can inspect the open
 * box before closing it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/message_box.h"
#include "headless/headless_session.h"
#include "screen/glyphs.h"
#include "tests/forms/forms_demo.h"

namespace {

using forms_demo::FakeDos;
using forms_demo::Main;
using runtime::Key;
using runtime::MessageBoxForm;
using runtime::Rect;
using runtime::headless::HeadlessSession;
using Lines = std::vector<std::string>;

TEST(MessageBoxLines, SplitAtCrLfAndCrLf) {
    struct Case {
        const char* message;
        Lines lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n", {"a", ""}},
    };
    for (const Case& c : cases) {
        // The result has one entry more than there are line ends, so an empty message still gives
        // one empty line and a trailing CR LF adds another.
        EXPECT_EQ(MessageBoxForm::split_lines(c.message), c.lines) << c.message;
    }
}

TEST(MessageBoxGeometry, WidthIsTheLargestOfLineTitleAndButtonRow) {
    struct Case {
        Lines lines;
        const char* title;
        Rect expected;
    };
    const Case cases[] = {
        // The button row's 10 wins: W 10, 14 wide, column 40 - 7.
        {{"Hi"}, "Error", {33, 8, 14, 8}},
        // The title plus 2 wins: W 14.
        {{"Hi"}, "Installation", {31, 8, 18, 8}},
        // An odd width: W 11, 15 wide, 40 - 15 / 2 = 33.
        {{"12345678901"}, "Error", {33, 8, 15, 8}},
        // The longest line wins; two lines move the box up by half a row.
        {{"short", std::string(30, 'x')}, "Error", {23, 8, 34, 9}},
        {{"a", "b", "c"}, "Error", {33, 7, 14, 10}},
    };
    // A Rect is left, top, width, height. The height is the number of lines plus 7, and the top is
    // 12 less half the height with the half rounded down: one line gives 12 - 8 / 2 = 8, two give
    // 12 - 9 / 2 = 8, three give 12 - 10 / 2 = 7.
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxForm::box_bounds(c.lines, c.title), c.expected) << c.lines[0];
    }
}

class MessageBoxShown : public ::testing::Test {
  protected:
    // The message is captured by value because the procedure stays installed on the form after
    // open() has returned.
    void open(const std::string& message) {
        session.start<Main>();
        main_form().on["B"] = [this, message] {
            session.app().message_box(message);
            main_form().log.emplace_back("returned");
        };
        session.click(forms_demo::kB.x, forms_demo::kB.y);
    }
    Main& main_form() { return *session.app().find<Main>(); }
    std::uint8_t at(int x, int y) { return session.cell(x, y).ch; }

    FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(MessageBoxShown, OneLineMessageCells) {
    open("Hello");
    // 14 x 8 at (33, 8).
    EXPECT_EQ(at(33, 8), runtime::glyph::kTopLeft);
    EXPECT_EQ(at(46, 8), runtime::glyph::kTopRight);
    EXPECT_EQ(at(33, 15), runtime::glyph::kBottomLeft);
    EXPECT_EQ(at(46, 15), runtime::glyph::kBottomRight);
    EXPECT_EQ(session.row(8).substr(36, 7), " Error ");
    EXPECT_EQ(session.row(9).substr(34, 12), std::string(12, ' '));
    // Border, blank, a text field of W = 10, blank, border: 14 cells. The blank after \xB3 also
    // ends the hex escape, which would take in a hex digit that followed directly.
    EXPECT_EQ(session.row(10).substr(33, 14), "\xB3 Hello      \xB3");
    EXPECT_EQ(session.row(11).substr(34, 12), std::string(12, ' '));
    // The button, 10 wide, centred: columns 35 to 44, rows 12 to 14.
    EXPECT_EQ(session.row(13).substr(35, 10), "   [OK]   ");
    // The colours are compared with each other, not named: the button's face must begin at column
    // 35 and end at column 44.
    EXPECT_NE(session.cell(35, 12).back, session.cell(34, 12).back);
    EXPECT_EQ(session.cell(44, 14).back, session.cell(35, 12).back);
    EXPECT_NE(session.cell(45, 14).back, session.cell(35, 12).back);
    EXPECT_EQ(session.cell(35, 10).fore, runtime::Colour::Black);
    EXPECT_EQ(session.cell(35, 10).back, runtime::Colour::LightGrey);
    // Outside the box the form below shows.
    EXPECT_EQ(session.cell(32, 10).back, runtime::Colour::Blue);
}

TEST_F(MessageBoxShown, TwoLineMessageCells) {
    open("You Must Enter Installation Drive and Directory.\r\nFor Example  C:\\SENTRIVO'");
    // W = 48: 52 x 9 at (14, 8).
    EXPECT_EQ(at(14, 8), runtime::glyph::kTopLeft);
    EXPECT_EQ(at(65, 16), runtime::glyph::kBottomRight);
    // Title and button are centred on the screen, so both start in the same columns as in the
    // narrow box. The second message line pushes the button's caption down from row 13 to 14.
    EXPECT_EQ(session.row(8).substr(36, 7), " Error ");
    EXPECT_EQ(session.row(10).substr(16, 48), "You Must Enter Installation Drive and Directory.");
    EXPECT_EQ(session.row(11).substr(14, 30), "\xB3 For Example  C:\\SENTRIVO'   ");
    EXPECT_EQ(session.row(12).substr(15, 50), std::string(50, ' '));
    EXPECT_EQ(session.row(14).substr(35, 10), "   [OK]   ");
}

TEST_F(MessageBoxShown, EveryWayOfChoosingOkClosesTheBox) {
    struct Way {
        const char* name;
        std::function<void(HeadlessSession&)> choose;
    };
    const Way ways[] = {
        {"Enter", [](HeadlessSession& s) { s.press(Key::Enter); }},
        {"Esc", [](HeadlessSession& s) { s.press(Key::Escape); }},
        {"Space", [](HeadlessSession& s) { s.type(" "); }},
        {"click", [](HeadlessSession& s) { s.click(40, 13); }},
    };
    session.start<Main>();
    main_form().on["B"] = [this] {
        session.app().message_box("Hello");
        main_form().log.emplace_back("returned");
    };
    // The ways share one session, so each pass relies on the box of the pass before being closed
    // when B is clicked again.
    for (const Way& way : ways) {
        session.click(forms_demo::kB.x, forms_demo::kB.y);
        ASSERT_TRUE(session.find(" Error ").has_value()) << way.name;
        // Keys other than these leave it open, and nothing reaches the form below.
        session.press(Key::Tab);
        session.type("x");
        // Had this click got through, Quit would end the program; a Tab that got through would log
        // B.LostFocus. "B.Click" staying last also shows that message_box has not returned.
        session.click(forms_demo::kQuit.x, forms_demo::kQuit.y);
        ASSERT_EQ(main_form().log.back(), "B.Click") << way.name;
        way.choose(session);
        EXPECT_EQ(main_form().log.back(), "returned") << way.name;
        EXPECT_FALSE(session.find(" Error ").has_value()) << way.name;
    }
    EXPECT_FALSE(session.ended());
}

TEST_F(MessageBoxShown, EnterInTheBoxDoesNotReachTheDefaultButtonBelow) {
    open("Hello");
    session.press(Key::Enter);
    EXPECT_EQ(main_form().log.back(), "returned");
    // OK is the default button of the form below, so an Enter handled there as well would add
    // OK.Click.
    EXPECT_EQ(std::count(main_form().log.begin(), main_form().log.end(), "OK.Click"), 0);
    // The focus of the form below stays where the click put it, with no LostFocus.
    EXPECT_EQ(main_form().focused(), &main_form().B);
    EXPECT_EQ(main_form().log.back(), "returned");
    EXPECT_EQ(std::count(main_form().log.begin(), main_form().log.end(), "B.LostFocus"), 0);
}

}  // namespace
