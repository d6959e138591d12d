/*
 * Pins down how the Installd form looks and takes input on the headless backend, by comparing
 * text, colours, control bounds, focus and message boxes with literal values. The fixture starts
 * the program before a test body runs, so a body finds the form loaded and works on the one
 * session the base fixture owns. Two tests only read the start screen; the others press keys or
 * click and then look again. The expected cells depend on the drives and folders the base fixture
 * creates, so a change there shows up here as a changed screen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "location/helpdir.h"
#include "terminal/screen_view.h"
#include "tests/location/placify_fixture.h"
#include "tests/support/screen_text.h"
#include "tests/support/shown_rows.h"

namespace location::testing {
namespace {

using runtime::Key;

// The program is already running when a test body begins, so a test that has to alter drives or
// files before the load needs PlacifyTest itself as its fixture.
class InstalldScreenTest : public PlacifyTest {
  protected:
    // GoogleTest makes a new fixture object for each test and calls SetUp after its constructor,
    // so the drives exist by now and no test inherits another's session.
    void SetUp() override { start(); }
};

// The whole screen at start, every cell: the texts and frames where the form
// puts them, the first drive picked in Drive1 (which has the focus), and the
// colours of the form and its controls (1 blue, 7 light grey, B light cyan,
// F bright white, 0 black).
TEST_F(InstalldScreenTest, TheWholeScreenAtStart) {
    using testing_support::colour_map;
    using testing_support::ColourLayer;
    using testing_support::rows;
    // One string is one screen row, 25 rows of 80 cells, so a position in the literal is a column
    // on the screen. Rows with backslashes look longer in the source because each is written
    // twice: the share in Drive3 takes 11 cells. The folder tree expects DISKS, INSTALL, TOOLS,
    // although the fixture creates INSTALL first.
    EXPECT_EQ(
        testing_support::screen_text(session().screen()),
        rows("                                    Sentrivox                                   ",
             "                             Installation Location                              ",
             "                                                                                ",
             "                                                                                ",
             "   ┌Installing From:────────────────────────┐   ┌Network Drive:────────────┐    ",
             "   │  C:                    ↓               │   │                          │    ",
             "   │  C:\\                                   │   │ F: [\\\\FS1\\SYS]        ↓  │    ",
             "   │ ▼ C:\\                                  │   │                          │    ",
             "   │  ► DISKS                               │   │                          │    ",
             "   │  ► INSTALL                             │   │                          │    ",
             "   │  ► TOOLS                               │   │                          │    ",
             "   │                                        │   │                          │    ",
             "   │                                        │   │                          │    ",
             "   └────────────────────────────────────────┘   └──────────────────────────┘    ",
             "                                                                                ",
             "   ┌Installing To:──────────────────────────┐                                   ",
             "   │ C:\\SENTRIVO                            │                                   ",
             "   └────────────────────────────────────────┘                                   ",
             "                                                                                ",
             "                                                                                ",
             "                                                                                ",
             "                                                                                ",
             "                  OK                 Quit                Help                   ",
             "                                                                                ",
             "                                                                                "));
    // One character per cell gives the background. Drive1 covers columns 6 to 28: 0 in columns 6
    // to 27 and 7 in the last, under the arrow. Drive3 has the same shape with F instead of 0. The
    // buttons fill rows 21 to 23 although the text map shows only their captions on row 22; the
    // last test depends on that lower edge.
    EXPECT_EQ(
        colour_map(session().screen(), ColourLayer::Back),
        rows("11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "111BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBB00000000000000000000007BBBBBBBBBBBBBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBBB111BBFFFFFFFFFFFFFFFFFFFFFF7BBB1111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "111BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "111BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB11111111111111111111111111111111111",
             "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB11111111111111111111111111111111111",
             "111BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB11111111111111111111111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
             "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
             "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
             "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
             "11111111111111111111111111111111111111111111111111111111111111111111111111111111"));
    // Blank cells carry a foreground colour too, so a run can be longer than the text in it: the
    // drive name in Drive1 has two characters, yet F covers all 22 cells that are 0 in the
    // background map.
    EXPECT_EQ(
        colour_map(session().screen(), ColourLayer::Fore),
        rows("000000000000000000000000000000000000FFFFFFFFF00000000000000000000000000000000000",
             "00000000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "000000FFFFFFFFFFFFFFFFFFFFFF0000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "00000000000000000000000000000000000000000000000000000000000000000000000000000000"));
}

// Bounds are zero-based screen cells (left, top, width, height), not offsets within a frame;
// click() in the fixture relies on the same coordinates. Dir1, for example, starts at column 5 and
// row 7 and is 36 by 6, so it ends at column 40 and row 12, as in the maps above.
TEST_F(InstalldScreenTest, ControlsStandInTheirContainers) {
    // The control is held by reference, so the form's own control is asked for its bounds. The
    // name goes into the failure message, since a rectangle alone would not tell which entry
    // differs.
    struct Bounds {
        const char* name;
        const runtime::Control& control;
        runtime::Rect rect;
    };
    Installd& f = form();
    for (const Bounds& b : std::vector<Bounds>{{"Drive1", f.Drive1, {6, 5, 23, 1}},
                                               {"DirPath", f.DirPath, {6, 6, 34, 1}},
                                               {"Dir1", f.Dir1, {5, 7, 36, 6}},
                                               {"Text3", f.Text3, {5, 16, 36, 1}},
                                               {"Drive3", f.Drive3, {50, 6, 23, 1}}}) {
        EXPECT_EQ(b.control.bounds(), b.rect) << b.name;
    }
    // Correct bounds do not prove that anything is painted there, so the default target is also
    // looked up on the screen: row 16 is the top of Text3 in the table.
    EXPECT_TRUE(session().find("C:\\SENTRIVO"));
    EXPECT_EQ(session().find("C:\\SENTRIVO")->y, 16);
}

TEST_F(InstalldScreenTest, TabAndShiftTabWalkTheInputControlsAndWrap) {
    Installd& f = form();
    // Drive1 stands at both ends so that the list contains the wrap: the eighth Tab goes from
    // Command3 to Drive1, and the first Shift+Tab goes from Drive1 back to Command3. A control
    // added to the tab order has to be entered at its place here.
    const std::vector<const runtime::Control*> order = {&f.Drive1, &f.DirPath,  &f.Dir1,
                                                        &f.Text3,  &f.Drive3,   &f.Command1,
                                                        &f.Quit,   &f.Command3, &f.Drive1};
    // Both loops count from Drive1. With another control focused at the start every later check
    // would be off, so the test stops here.
    ASSERT_TRUE(f.Drive1.has_focus());
    for (std::size_t i = 1; i < order.size(); ++i) {
        session().press(Key::Tab);
        EXPECT_TRUE(order[i]->has_focus()) << "Tab number " << i;
    }
    // The walk back starts where the Tabs ended, on the last entry, without resetting the focus.
    // The index is unsigned and the check reads the entry before it, so the loop has to stop at 1.
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        session().press(Key::BackTab, true);
        EXPECT_TRUE(order[i - 1]->has_focus()) << "Shift+Tab back to entry " << i - 1;
    }
}

TEST_F(InstalldScreenTest, EnterAndEscOnATextBoxPressNoButton) {
    // An empty target makes a click on OK visible, because OK then answers with an Error box.
    // Replacing the text also clicks into Text3, which puts the focus there for the keys below.
    replace_text(form().Text3, "");
    for (Key key : {Key::Enter, Key::Escape}) {
        session().press(key);
        // The session ends when the program is left, so this covers a key that pressed a button
        // leading out of it; the next check covers OK.
        EXPECT_FALSE(session().ended());
        EXPECT_FALSE(session().find("Error")) << "OK was not clicked";
    }
}

// On a terminal one row short the screen's last row is left out: no window of
// PLACIFY reaches it (the message box of the most lines, two, ends on row 17).
// tmux's pane of 23 rows leaves out the buttons' blank lower edge as well:
// the titles on the first two rows hold text.
TEST_F(InstalldScreenTest, TheFirstRowsShowUnderEveryWindowOnFewerRows) {
    // The second argument is the number of rows the terminal has, and a result of 0 means the
    // screen is shown from its top row. With 24 rows, row 24 is lost, with 23 also row 23. On the
    // start form 22 rows would cost row 22 with the button captions, and the expected answer is
    // -1. The lambda reads the screen anew at each call, so it can be repeated under each window.
    auto expect_first_rows = [this] {
        EXPECT_EQ(testing_support::first_row_shown(session().screen(), 24), 0);
        EXPECT_EQ(testing_support::first_row_shown(session().screen(), 23), 0);
        EXPECT_EQ(testing_support::first_row_shown(session().screen(), 22), -1);
    };
    EXPECT_TRUE(
        runtime::terminal::row_is_background(session().screen(), runtime::kScreenHeight - 1));
    // Row 23 is the lower edge of the buttons: it holds no text but has their colour, so it is
    // blank without being background. That difference separates the 23-row case from the 24-row
    // case.
    EXPECT_TRUE(runtime::terminal::row_is_blank(session().screen(), runtime::kScreenHeight - 2));
    EXPECT_FALSE(
        runtime::terminal::row_is_background(session().screen(), runtime::kScreenHeight - 2));
    expect_first_rows();
    commit_with_target("");
    // Without this stop the next check could pass on the bare form and say nothing about the
    // message box.
    ASSERT_TRUE(message_shown("For Example"));
    expect_first_rows();
    // The box is closed first, so that the click is meant for the form behind it.
    session().press(Key::Enter);
    click(form().Command3);
    ASSERT_NE(session().app().find<Helpdir>(), nullptr);
    expect_first_rows();
}

}  // namespace
}  // namespace location::testing
