/*
 * Drives the location screen through its OK, Quit and Help buttons and checks the outcome:
 * messages, focus, the saved record and whether the session has ended. A test that needs a record
 * writes it before start(), because the screen is filled from it at that point, and only then
 * touches the form. A target that is empty or one blank stops at a message box, while two blanks
 * get past that check and fail later, in the commit. Two whole-screen pictures pin the message box
 * cell by cell, first its text and then its colours.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "location/helpdir.h"
#include "tests/location/placify_fixture.h"
#include "tests/support/screen_text.h"

namespace location::testing {
namespace {

using runtime::Key;

// Source, target and network drive, one to a line, each ended by CR LF. Tests compare the file
// with this text afterwards, so even one changed byte counts as a write.
constexpr const char* kOldRecord = "D:\\SRC\\\r\nD:\\PRODUCT\r\nF:\r\n";

// The parameter is the target text with which OK is tried; each value runs on a fresh fixture.
class InstalldButtonsTest : public PlacifyTest,
                            public ::testing::WithParamInterface<const char*> {};

// Both values count as no target. Refusing them must leave nothing behind: the record is
// unchanged, no command log appears and the session goes on.
TEST_P(InstalldButtonsTest, OkWithoutATargetAsksForOne) {
    write_record(kOldRecord);
    start();
    commit_with_target(GetParam());
    EXPECT_TRUE(message_shown("You Must Enter Installation Drive and Directory."));
    EXPECT_TRUE(session().find("For Example  C:\\SENTRIVO'"));
    // Both positions are kept so that their rows can be compared. The ASSERT has to come before
    // the comparison, which dereferences them.
    const auto first = session().find("You Must Enter");
    const auto second = session().find("For Example");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->y, first->y + 1) << "two lines";

    // Enter closes the box and the focus lands in the target field, whose text is as it was, ready
    // for correction.
    session().press(Key::Enter);
    EXPECT_FALSE(session().find("You Must Enter"));
    EXPECT_TRUE(form().Text3.has_focus());
    EXPECT_EQ(form().Text3.text(), GetParam());
    // The old record names D:\PRODUCT as its target, so saving the refused text would show up in
    // line two.
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(command_log());
    EXPECT_FALSE(session().ended());
}

// Two blanks are left out on purpose: they take another path, which the next test follows.
INSTANTIATE_TEST_SUITE_P(EmptyOrOneBlank, InstalldButtonsTest, ::testing::Values("", " "));

// The check for a missing target takes an empty text or a single blank and does not trim. Two
// blanks therefore pass it and are refused only when the directory is to be made.
TEST_F(PlacifyTest, OkWithTwoBlanksGoesToTheCommit) {
    start();
    commit_with_target("  ");
    EXPECT_FALSE(session().find("You Must Enter"));
    // DOS takes no directory name of blanks.
    EXPECT_TRUE(message_shown("Cannot make directory.  Check directory name."));
    // This later failure also ends with the focus in Text3, as the earlier check does.
    session().press(Key::Enter);
    EXPECT_TRUE(form().Text3.has_focus());
}

// The box's size and place follow from its message. The longer line has 48 characters; a blank and
// a border on each side make 52 columns, and (80 - 52) / 2 = 14 is the left edge. Its 9 rows start
// at row (25 - 9) / 2 = 8, counted from 0.
TEST_F(PlacifyTest, OkWithoutATargetShowsTheErrorBoxOverTheScreen) {
    start();
    commit_with_target("");
    // Every cell: the box of the message's two lines, titled "Error", centred
    // with its OK button under the message, over the location screen.
    EXPECT_EQ(
        testing_support::screen_text(session().screen()),
        testing_support::rows(
            "                                    Sentrivox                                   ",
            "                             Installation Location                              ",
            "                                                                                ",
            "                                                                                ",
            "   ┌Installing From:────────────────────────┐   ┌Network Drive:────────────┐    ",
            "   │  C:                    ↓               │   │                          │    ",
            "   │  C:\\                                   │   │ F: [\\\\FS1\\SYS]        ↓  │    ",
            "   │ ▼ C:\\                                  │   │                          │    ",
            "   │  ► DISKS ┌───────────────────── Error ──────────────────────┐         │    ",
            "   │  ► INSTAL│                                                  │         │    ",
            "   │  ► TOOLS │ You Must Enter Installation Drive and Directory. │         │    ",
            "   │          │ For Example  C:\\SENTRIVO'                        │         │    ",
            "   │          │                                                  │         │    ",
            "   └──────────│                                                  │─────────┘    ",
            "              │                       [OK]                       │              ",
            "   ┌Installing│                                                  │              ",
            "   │          └──────────────────────────────────────────────────┘              ",
            "   └────────────────────────────────────────┘                                   ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                                                                                ",
            "                  OK                 Quit                Help                   ",
            "                                                                                ",
            "                                                                                "));
    // One digit per cell: 7 is the box and 3 its OK button, which is three rows high although its
    // title takes one. Drive1, in the sixth row, shows F because the focus has left it; while it
    // has the focus those cells are 0.
    EXPECT_EQ(
        testing_support::colour_map(session().screen()),
        testing_support::rows(
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "111BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
            "111BBBFFFFFFFFFFFFFFFFFFFFFF7BBBBBBBBBBBBBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
            "111BBBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBBB111BBFFFFFFFFFFFFFFFFFFFFFF7BBB1111",
            "111BBFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBBBB111BBBBBBBBBBBBBBBBBBBBBBBBBBBB1111",
            "111BBFFFFFFFFF7777777777777777777777777777777777777777777777777777BBBBBBBBBB1111",
            "111BBFFFFFFFFF7777777777777777777777777777777777777777777777777777BBBBBBBBBB1111",
            "111BBFFFFFFFFF7777777777777777777777777777777777777777777777777777BBBBBBBBBB1111",
            "111BBFFFFFFFFF7777777777777777777777777777777777777777777777777777BBBBBBBBBB1111",
            "111BBFFFFFFFFF7777777777777777777777777777777777777777777777777777BBBBBBBBBB1111",
            "111BBBBBBBBBBB7777777777777777777773333333333777777777777777777777BBBBBBBBBB1111",
            "11111111111111777777777777777777777333333333377777777777777777777711111111111111",
            "111BBBBBBBBBBB777777777777777777777333333333377777777777777777777711111111111111",
            "111BBFFFFFFFFF777777777777777777777777777777777777777777777777777711111111111111",
            "111BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB11111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
            "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
            "11111111111117777777777771111111177777777777711111111777777777777111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111"));
}

// Quit drops whatever was edited and ends with exit code 0, with no other program to follow.
TEST_F(PlacifyTest, QuitEndsAtOnceAndWritesNothing) {
    write_record(kOldRecord);
    start();
    // The unsaved edit gives the test its force: a Quit that saved the form would change the
    // record or make this directory.
    replace_text(form().Text3, "C:\\ELSEWHERE");
    click(form().Quit);
    ASSERT_TRUE(session().ended());
    EXPECT_EQ(session().exit_code(), 0);
    EXPECT_FALSE(session().chained_to());
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(std::filesystem::exists(host("c/ELSEWHERE")));
}

// The screen shows default values when there is no record. Quitting from it must not turn those
// defaults into a file.
TEST_F(PlacifyTest, QuitRightAfterAFirstStartCreatesNoRecord) {
    start();
    // The tab order wraps backwards from Drive1, so the first Shift+Tab reaches Command3 and the
    // second reaches Quit.
    session().press(Key::BackTab, true);
    session().press(Key::BackTab, true);
    ASSERT_TRUE(form().Quit.has_focus());
    session().press(Key::Enter);
    ASSERT_TRUE(session().ended());
    EXPECT_EQ(session().exit_code(), 0);
    EXPECT_FALSE(record());
}

TEST_F(PlacifyTest, HelpOpensTheModalWindowAndItsOkReturnsToTheScreen) {
    start();
    click(form().Command3);
    ASSERT_TRUE(session().find("Installation Help"));
    // The screen underneath takes no input meanwhile.
    click(form().Quit);
    EXPECT_FALSE(session().ended());
    ASSERT_TRUE(session().find("Installation Help"));

    // The window is looked up while it is open, to reach its own OK button. The pointer is not
    // used again after the click that closes the window.
    Helpdir* help = session().app().find<Helpdir>();
    ASSERT_NE(help, nullptr);
    click(help->Command1);
    EXPECT_FALSE(session().find("Installation Help"));
    // The same click was ignored a moment ago. That it ends the session now shows that the open
    // window held it back, not a click that missed.
    click(form().Quit);
    EXPECT_TRUE(session().ended());
}

}  // namespace
}  // namespace location::testing
