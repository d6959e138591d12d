/*
 * Opens the help window from the location screen of the PlacifyTest fixture and checks how the two
 * share the display and the input. One test compares the whole screen, text and colours; one sends
 * clicks and keys past the open window and then closes it with OK; the last drags the window down
 * row by row and looks at what a shorter terminal shows. The tests reach the window through
 * find<Helpdir>(), which gives null once it is closed.
 */
#include <gtest/gtest.h>

#include "location/helpdir.h"
#include "tests/location/placify_fixture.h"
#include "tests/support/screen_text.h"
#include "tests/support/shown_rows.h"

namespace location::testing {
namespace {

using runtime::Key;

// Compares the complete screen as text first and then as colours, so a window that moves, changes
// size or covers something else fails here even if its wording is right. A change to the first ten
// rows of the help text needs the expected rows changed too.
TEST_F(PlacifyTest, TheHelpWindowOverTheLocationScreen) {
    start();
    click(form().Command3);
    // Every cell: the window (cyan, 3) with its title in the top border, the text
    // box (light grey, 7) from its first line with the scroll bar, OK, and the
    // location screen around it.
    EXPECT_EQ(
        testing_support::screen_text(session().screen()),
        testing_support::rows(
            "                                    Sentrivox                                   ",
            "                             Installation Location                              ",
            "      ┌─────────────────────── Installation Help ───────────────────────┐       ",
            "      │                                                                 │       ",
            "   ┌In│  ┌───────────────────────────────────────────────────────────┐  │──┐    ",
            "   │  │  │     Installing From:                                     ↑│  │  │    ",
            "   │  │  │  To install Sentrivox you must tell the install program  █│  │  │    ",
            "   │ ▼│  │  which drive you are installing it from. If you have  a  ░│  │  │    ",
            "   │  │  │  mouse, click the down arrow of the drive box and  pick  ░│  │  │    ",
            "   │  │  │  the drive from the list. With the  cursor  keys,  move  ░│  │  │    ",
            "   │  │  │  through the drives with the up or down arrow. You  can  ░│  │  │    ",
            "   │  │  │  also simply press the  letter  of  the  drive  on  the  ░│  │  │    ",
            "   │  │  │  keyboard. For example, to install from drive C,  press  ░│  │  │    ",
            "   └──│  │  the letter C, or click the down arrow and highlight C.  ░│  │──┘    ",
            "      │  │                                                          ↓│  │       ",
            "   ┌In│  └───────────────────────────────────────────────────────────┘  │       ",
            "   │ C│                                                                 │       ",
            "   └──│                                                                 │       ",
            "      │                                 OK                              │       ",
            "      │                                                                 │       ",
            "      │                                                                 │       ",
            "      └─────────────────────────────────────────────────────────────────┘       ",
            "                  OK                 Quit                Help                   ",
            "                                                                                ",
            "                                                                                "));
    // The colours show what the text cannot: OK is just two letters above, but here its button is
    // a grey block three rows high in the cyan window. The cells marked 1 and B around the window
    // belong to the location screen, which must keep its own colours.
    EXPECT_EQ(
        testing_support::colour_map(session().screen()),
        testing_support::rows(
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111133333333333333333333333333333333333333333333333333333333333333333331111111",
            "11111133333333333333333333333333333333333333333333333333333333333333333331111111",
            "111BBB3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBB3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBB3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBF3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBF3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBF3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBF3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBF3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBF3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "111BBB3337777777777777777777777777777777777777777777777777777777777777333BBB1111",
            "11111133377777777777777777777777777777777777777777777777777777777777773331111111",
            "111BBB33377777777777777777777777777777777777777777777777777777777777773331111111",
            "111BBF33333333333333333333333333333333333333333333333333333333333333333331111111",
            "111BBB33333333333333333333333333333377777777773333333333333333333333333331111111",
            "11111133333333333333333333333333333377777777773333333333333333333333333331111111",
            "11111133333333333333333333333333333377777777773333333333333333333333333331111111",
            "11111133333333333333333333333333333333333333333333333333333333333333333331111111",
            "11111133333333333333333333333333333333333333333333333333333333333333333331111111",
            "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
            "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111"));
}

TEST_F(PlacifyTest, HelpWindowOverTheLocationScreenKeepsItsInputUntilOk) {
    start();
    // Taken before the window opens, to compare with Text3 after the clicks and keys.
    const std::string target = form().Text3.text();
    click(form().Command3);
    Helpdir* help = session().app().find<Helpdir>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(session().app().active_form(), help);

    // OK, Quit and Help of the screen below, and keys: none reaches it.
    click(form().Command1);
    // The three buttons show on rows 22 and 23, below the window's last row, 21 (top 2, height
    // 20). They are in plain sight when clicked, so what keeps them silent is the modal window and
    // not its covering them.
    click(form().Quit);
    click(form().Command3);
    // With the focus in Text1 this typing is an edit of the help text, which the window undoes;
    // that is why Text1 is compared below as well as Text3.
    session().type("D:\\ELSEWHERE");
    session().press(Key::Escape);
    EXPECT_FALSE(session().ended());
    EXPECT_FALSE(message_shown("You Must Enter"));
    // The same address shows that the second click on Help put no new window in place of the
    // first, and that Esc did not close it.
    EXPECT_EQ(session().app().find<Helpdir>(), help);
    EXPECT_EQ(help->Text1.text(), Helpdir::help_text());
    EXPECT_EQ(form().Text3.text(), target);
    EXPECT_FALSE(command_log());

    // The pointer help is not used after this click, since its window is closed; the checks below
    // look the window up again.
    click(help->Command1);
    EXPECT_EQ(session().app().find<Helpdir>(), nullptr);
    EXPECT_FALSE(session().find("Installation Help"));
    EXPECT_EQ(session().app().active_form(), &form());
    // The screen takes input again: Help opens a fresh window.
    click(form().Command3);
    ASSERT_NE(session().app().find<Helpdir>(), nullptr);
    // Left 6, top 2, 67 wide and 20 high: columns 6 to 72 and rows 2 to 21, as in the expected
    // screen of the first test.
    EXPECT_EQ(session().app().find<Helpdir>()->bounds(), (runtime::Rect{6, 2, 67, 20}));
}

// The help window dragged down by its title bar, however far, on a terminal
// one row short (80 x 24) and two (tmux's 80 x 23): the cut shows the window
// whole, leaving out the titles above it where both do not fit, Esc leaves it
// open, Tab and Enter close it, and the location screen is shown from its
// first row again.
TEST_F(PlacifyTest, TheHelpWindowDraggedDownStaysInSightOnEveryCut) {
    // Row of the window's top border, where the drag takes hold. It has to agree with the top of
    // the window's design position, or the drag misses the title bar.
    constexpr int kTitleRow = 2;
    start();
    for (const int rows : {24, 23}) {
        // On the 25 rows of the screen, down runs from 1 to 22 and the window's top from 3 to 24,
        // where its title bar alone is left in view.
        for (int down = 1; kTitleRow + down < runtime::kScreenHeight; ++down) {
            SCOPED_TRACE("80 x " + std::to_string(rows) + ", " + std::to_string(down) +
                         " rows down");
            // The window of the pass before is closed by now, so this opens one at the design
            // place and the drag can start from the same row again.
            click(form().Command3);
            session().drag(20, kTitleRow, 20, kTitleRow + down);
            const Helpdir* help = session().app().find<Helpdir>();
            ASSERT_NE(help, nullptr);
            ASSERT_EQ(help->bounds().top, kTitleRow + down);
            const int first = testing_support::first_row_shown(session().screen(), rows);
            ASSERT_NE(first, -1) << "the size notice in place of the screen";
            EXPECT_LE(first, help->bounds().top);
            // first + rows is the row after the last one shown. The window's bottom is capped at
            // the screen's height because a dragged window may hang over the edge: 10 rows down,
            // its top is 12 and its twenty rows would run past row 24, so 25 is asked for, and
            // with 23 rows first must be at least 2.
            EXPECT_GE(first + rows, std::min(help->bounds().bottom(), runtime::kScreenHeight));

            session().press(Key::Escape);
            ASSERT_EQ(session().app().find<Helpdir>(), help);
            // Tab has to come before Enter: the focus is still on Text1, where Enter would be an
            // edit, and Tab moves it to OK.
            session().press(Key::Tab);
            session().press(Key::Enter);
            ASSERT_EQ(session().app().find<Helpdir>(), nullptr);
            EXPECT_EQ(testing_support::first_row_shown(session().screen(), rows), 0);
        }
    }
}

}  // namespace
}  // namespace location::testing
