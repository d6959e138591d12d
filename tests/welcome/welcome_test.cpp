/*
 * Runs the welcome form in a headless session whose drive C: is a temporary folder, and checks
 * what the user sees and what keys, clicks and edits lead to. A test puts the files it needs on
 * the drive, calls start(), sends input through the session, then reads back the form, the screen
 * cells and, once the session has ended, its exit code and the program it chained to. Three
 * endings are told apart: a chain to PLACIFY.EXE with code 0, Quit with code 0 and no chain, and a
 * failed chain with a report and code 255. Two parameterised fixtures reuse the same set-up for
 * kinds of edit and kinds of chain failure.
 */
#include "welcome/welcome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "dos/host_dos.h"
#include "headless/headless_session.h"
#include "screen/colour.h"
#include "tests/support/screen_text.h"
#include "tests/support/shown_rows.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using runtime::Colour;
using runtime::Key;
using welcome::Welcome;

// The welcome program on drive C:, started from C:\INSTALL.
class WelcomeTest : public ::testing::Test {
  protected:
    // INSTALL has to be on disk before start(), which names it as the current directory, and
    // before a test writes a file into it.
    WelcomeTest() { fs::create_directories(folder_ / "INSTALL"); }

    // The owner's permissions, execute among them, are added to those the file already has, so
    // that it can stand for a program.
    void put_program(const fs::path& file) {
        testing_support::write_file(file, "#!/bin/sh\nexit 0\n");
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    }
    // session() and form() dereference what is built here, so neither may be used before this
    // call. Tests that loop over cases call it once per pass to get a session that has not ended
    // yet.
    void start() {
        dos_ =
            std::make_unique<dos::HostDos>(std::vector<dos::Drive>{{.letter = 'C',
                                                                    .kind = dos::DriveKind::Fixed,
                                                                    .label = "",
                                                                    .network_name = "",
                                                                    .host_root = folder_.path()}},
                                           folder_ / "INSTALL");
        session_ = std::make_unique<runtime::headless::HeadlessSession>(*dos_);
        session_->start<Welcome>();
    }
    runtime::headless::HeadlessSession& session() { return *session_; }
    // The form is looked up at each call and not kept, so after another start() this gives the new
    // session's form. It must exist, as the result of find is dereferenced unchecked.
    Welcome& form() { return *session_->app().find<Welcome>(); }
    // Aims at the middle cell: with left 20 and width 11 the column is 20 + 5 = 25. The bounds are
    // used as screen coordinates.
    void click(const runtime::Control& control) {
        const runtime::Rect r = control.bounds();
        session_->click(r.left + r.width / 2, r.top + r.height / 2);
    }
    // Takes the rows from "from" up to but not including "to": 0 and 23 check rows 0 to 22. The
    // text colour is left out, since it cannot be seen on a blank. An empty range counts as blank.
    bool rows_are_blank_blue(int from, int to) const {
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < runtime::kScreenWidth; ++x) {
                const runtime::Cell cell = session_->cell(x, y);
                if (cell.back != Colour::Blue || cell.ch != ' ') {
                    return false;
                }
            }
        }
        return true;
    }

    // Members are destroyed in reverse order: first the session, which was built on *dos_, then
    // the drive, and last the folder on disk that the drive has as its root. Keep this order when
    // adding members.
    testing_support::TempFolder folder_;
    std::unique_ptr<dos::HostDos> dos_;
    std::unique_ptr<runtime::headless::HeadlessSession> session_;
};

TEST_F(WelcomeTest, StartsOnTheWholeScreenWithTheFocusOnTheTextFromItsTitle) {
    start();
    EXPECT_EQ(form().bounds(), (runtime::Rect{0, 0, 80, 25}));
    EXPECT_EQ(form().focused(), &form().Text1);
    EXPECT_EQ(form().Text1.text(), Welcome::welcome_text());
    // The box shows 17 of these 42 rows at a time, screen rows 2 to 18, so the first row shown can
    // be 25 at most.
    EXPECT_EQ(form().Text1.row_count(), 42);
    EXPECT_EQ(form().Text1.first_row(), 0);
    // The whole screen, every cell: the title centred inside Text1's border, the
    // scroll bar, the buttons; bright white text on the blue form (1), light
    // grey buttons (7).
    EXPECT_EQ(
        testing_support::screen_text(session().screen()),
        testing_support::rows(
            "                                                                                ",
            "  ┌──────────────────────────────────────────────────────────────────────────┐  ",
            "  │                                Sentrivox                                ↑│  ",
            "  │                              Installation                               █│  ",
            "  │                                                                         ░│  ",
            "  │   Welcome to the installation of Sentrivox.  Sentrivox  is  a  network  ░│  ",
            "  │   monitoring tool for network administrators: it notifies you by pager  ░│  ",
            "  │   when a Novell file server or any device  with  an  IP  address  goes  ░│  ",
            "  │   down. Sentrivox is simple to install and simple to use.  If  you  do  ░│  ",
            "  │   not have a mouse, you can move through the screens with the Tab  key  ░│  ",
            "  │   and the cursor keys.                                                  ░│  ",
            "  │                                                                         ░│  ",
            "  │   This screen and the help screens have vertical scroll bars  with  up  ░│  ",
            "  │   and down arrows. If you have  a  mouse,  clicking  on  the  vertical  ░│  ",
            "  │   scroll bar scrolls the screen up and down. The  up  and  down  arrow  ░│  ",
            "  │   keys on your keyboard do the same.                                    ░│  ",
            "  │                                                                         ░│  ",
            "  │   Configuring Sentrivox takes three screens of data entry.  The  first  ░│  ",
            "  │   screen  asks  for  directory  information,  the   second   for   the  ↓│  ",
            "  └──────────────────────────────────────────────────────────────────────────┘  ",
            "                                                                                ",
            "                                                                                ",
            "                           OK                   Quit                            ",
            "                                                                                ",
            "                                                                                "));
    // The colours tell apart what the text picture cannot: blank cells inside the box (F) from
    // those of the form (1), and the buttons' blank upper and lower rows, which make them three
    // rows high, rows 21 to 23.
    EXPECT_EQ(
        testing_support::colour_map(session().screen()),
        testing_support::rows(
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111",
            "11111111111111111111111777777777711111111111177777777771111111111111111111111111",
            "11111111111111111111111777777777711111111111177777777771111111111111111111111111",
            "11111111111111111111111777777777711111111111177777777771111111111111111111111111",
            "11111111111111111111111111111111111111111111111111111111111111111111111111111111"));
    // Above the box and below the buttons only the form's background: a
    // terminal one row short leaves out the last row, tmux's pane of 23 rows
    // the first one as well, and 22 rows the buttons' blank lower edge too.
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 24), 0);
    // The result is the first row that is shown: 23 rows from row 1 on end with row 23, the lower
    // edge of the buttons.
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 23), 1);
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 22), 1);
    // The rows that may not be lost run from the box's top border in row 1 to the button captions
    // in row 22. That makes 22 rows, so for 21 there is no cut and the answer is -1.
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 21), -1);
}

// The text is longer than the box and read by scrolling to its end, which is
// the support contact: its three lines fill the last rows of the box after one
// empty row, and no key scrolls past them.
TEST_F(WelcomeTest, ScrollingReachesTheSupportContactAndStopsThere) {
    start();
    const std::string text = Welcome::welcome_text();
    std::string contact = text.substr(text.rfind("\r\n\r") + 3);
    std::string expected_rows = std::string(73, ' ') + '\n';
    // Takes one line per pass and erases it together with its line end. For the last line find
    // gives npos, which min turns into the length left, and erase stops at the end of the string,
    // so the loop ends with or without a final line end.
    for (std::size_t end = 0; !contact.empty(); contact.erase(0, end + 2)) {
        end = std::min(contact.find("\r\n"), contact.size());
        std::string row = contact.substr(0, end);
        // Filled up to the 73 columns of the text area, as the screen gives whole rows. A row may
        // have 73 bytes at most, because the unsigned subtraction would wrap round.
        expected_rows += row + std::string(73 - row.size(), ' ') + '\n';
    }
    // The box's text columns 3 to 75 and its scroll bar in column 76, rows 2 to 18.
    const runtime::Rect last_rows{3, 15, 73, 4};
    const runtime::Rect scroll_bar{76, 2, 1, 17};
    std::string bar_at_the_end = "↑\n";
    // One arrow, 14 track cells, the thumb and the other arrow make the 17 rows of the bar. At the
    // end of the text the thumb stands directly above the lower arrow.
    for (int row = 0; row < 14; ++row) {
        bar_at_the_end += "░\n";
    }
    bar_at_the_end += "█\n↓\n";

    for (const Key key : {Key::End, Key::PageDown, Key::Down}) {
        // The last argument is Ctrl, held for End alone. Page Down and Down then start from the
        // end of the text and must change nothing.
        session().press(key, false, false, key == Key::End);
        SCOPED_TRACE(key == Key::End ? "Ctrl+End" : "then one more key down");
        // 42 rows less the 17 visible ones gives 25, so rows 25 to 41 of the text are in the box.
        EXPECT_EQ(form().Text1.first_row(), 42 - 17);
        EXPECT_EQ(testing_support::screen_text(session().screen(), last_rows), expected_rows);
        EXPECT_EQ(testing_support::screen_text(session().screen(), scroll_bar), bar_at_the_end);
    }
}

TEST_F(WelcomeTest, TabRunsThroughTextOkAndQuitAndWraps) {
    start();
    // The focus starts on Text1, so the first Tab leads to OK. The fourth entry, OK once more,
    // shows that the round goes on after it has come back to the text.
    const runtime::Control* expected[] = {&form().OK, &form().Command1, &form().Text1, &form().OK};
    for (const runtime::Control* control : expected) {
        session().press(Key::Tab);
        EXPECT_EQ(form().focused(), control);
    }
    // The focus is on OK at this point, so one step back has to reach Text1.
    session().press(Key::BackTab, true);
    EXPECT_EQ(form().focused(), &form().Text1);
}

// Where the terminal's cursor stands at each stop of the Tab order: on the
// focused control, for whoever follows the cursor (a screen reader, a braille
// display); shown only in the text, at its caret.
TEST_F(WelcomeTest, TheCursorStandsOnTheFocusedControlAtEveryStop) {
    start();
    struct Stop {
        const runtime::Control* control;
        runtime::Point cell;
        const char* text;  // what the screen shows from that cell on
        bool shown;
    };
    // The closing brackets belong to the focused button: the start screen, with the focus in the
    // text, shows the captions without them. The cell is the first letter of the caption, for OK
    // column 27 of row 22. The last stop repeats the first, to check that the cursor is shown
    // again on return.
    const Stop stops[] = {
        {&form().Text1, {3, 2}, "                                Sentrivox ", true},
        {&form().OK, {27, 22}, "OK]", false},
        {&form().Command1, {48, 22}, "Quit]", false},
        {&form().Text1, {3, 2}, "                                Sentrivox ", true},
    };
    for (const Stop& stop : stops) {
        const runtime::ScreenBuffer& screen = session().screen();
        EXPECT_EQ(form().focused(), stop.control);
        // An assertion that stops the test, since the next line dereferences the value.
        ASSERT_TRUE(screen.focus_cell.has_value());
        EXPECT_EQ(*screen.focus_cell, stop.cell);
        EXPECT_EQ(screen.cursor.has_value(), stop.shown);
        if (screen.cursor) {
            EXPECT_EQ(*screen.cursor, stop.cell);
        }
        // Reads from the stop's cell to the right edge, for OK 80 - 27 = 53 columns.
        const std::string from_cell = testing_support::screen_text(
            screen,
            runtime::Rect{stop.cell.x, stop.cell.y, runtime::kScreenWidth - stop.cell.x, 1});
        // rfind with position 0 can match only at the start, so this asks whether the row begins
        // with the expected text there.
        EXPECT_EQ(from_cell.rfind(stop.text, 0), 0U) << from_cell;
        session().press(Key::Tab);
    }
}

// One way of changing the text. The number of edits sets the limits for how often the change
// procedure may run.
struct EditCase {
    const char* name;
    std::function<void(runtime::headless::HeadlessSession&)> edit;
    int edits = 1;  // how many times the user changes the text
};
// GoogleTest finds this by argument-dependent lookup and prints the name in its messages in place
// of the object's bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class WelcomeEdit : public WelcomeTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(WelcomeEdit, IsUndoneAtOnceWithoutAnEndlessChainOfChanges) {
    start();
    // In the middle of the first paragraph.
    for (int i = 0; i < 4; ++i) {
        // The caret has to leave the start of the text, where Backspace would have nothing to
        // delete.
        session().press(Key::Down);
    }
    for (int i = 0; i < 10; ++i) {
        session().press(Key::Right);
    }
    int changes = 0;
    // Puts a counter in front of the form's own change procedure. The capture copies that
    // procedure before the assignment replaces it; calling Text1.on_change from inside the lambda
    // instead would call the lambda itself without end.
    form().Text1.on_change = [&changes, procedure = form().Text1.on_change] {
        ++changes;
        procedure();
    };
    GetParam().edit(session());
    EXPECT_EQ(form().Text1.text(), Welcome::welcome_text());
    // Each edit must be noticed at least once, and putting the text back may cause one more
    // change. The six characters of "no way" therefore allow 6 to 12 calls, a paste of two lines,
    // which is one edit, 1 or 2.
    EXPECT_GE(changes, GetParam().edits);
    EXPECT_LE(changes, 2 * GetParam().edits);
    EXPECT_FALSE(session().ended());
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, WelcomeEdit,
    ::testing::Values(EditCase{"TypedCharacter", [](auto& s) { s.type("x"); }},
                      EditCase{"TypedWords", [](auto& s) { s.type("no way"); }, 6},
                      EditCase{"Delete", [](auto& s) { s.press(Key::Delete); }},
                      EditCase{"Backspace", [](auto& s) { s.press(Key::Backspace); }},
                      EditCase{"Paste", [](auto& s) { s.paste("two\r\nlines"); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WelcomeTest, EnterFromEveryControlChainsToPlacifyInTheCurrentDirectory) {
    // No tab leaves the focus on Text1, one moves it to OK, two to Quit. Enter chains even from
    // Quit, so it goes to OK and not to the focused button.
    for (int tabs = 0; tabs < 3; ++tabs) {
        SCOPED_TRACE("after " + std::to_string(tabs) + " tabs");
        put_program(folder_ / "INSTALL" / "PLACIFY.EXE");
        start();
        for (int i = 0; i < tabs; ++i) {
            session().press(Key::Tab);
        }
        session().press(Key::Enter);
        ASSERT_TRUE(session().ended());
        EXPECT_EQ(session().exit_code(), 0);
        ASSERT_TRUE(session().chained_to());
        EXPECT_EQ(session().chained_to()->dos_path, "C:\\INSTALL\\PLACIFY.EXE");
        // Both paths are resolved before they are compared, so that a symbolic link on the way to
        // the temporary folder makes no difference.
        EXPECT_EQ(fs::canonical(session().chained_to()->host_path),
                  fs::canonical(folder_ / "INSTALL" / "PLACIFY.EXE"));
        // The backdrop alone covers the screen at the moment of the chain.
        EXPECT_TRUE(rows_are_blank_blue(0, runtime::kScreenHeight));
    }
}

TEST_F(WelcomeTest, ClickingOkChains) {
    put_program(folder_ / "INSTALL" / "PLACIFY.EXE");
    start();
    click(form().OK);
    ASSERT_TRUE(session().ended());
    EXPECT_TRUE(session().chained_to());
}

TEST_F(WelcomeTest, EscapeDoesNothingWhereverTheFocusIs) {
    // The program must be there for the check to mean anything: without it a chain started by
    // mistake would stop at the error report, where the session has not ended either.
    put_program(folder_ / "INSTALL" / "PLACIFY.EXE");
    start();
    for (const runtime::Control* control :
         {static_cast<runtime::Control*>(&form().Text1), static_cast<runtime::Control*>(&form().OK),
          static_cast<runtime::Control*>(&form().Command1)}) {
        // Keeps the list in step with the real focus. Were the Tab order to change, the test would
        // stop here and not try Escape on the wrong control.
        ASSERT_EQ(form().focused(), control);
        session().press(Key::Escape);
        EXPECT_FALSE(session().ended());
        EXPECT_EQ(form().focused(), control);
        session().press(Key::Tab);
    }
    EXPECT_EQ(form().Text1.text(), Welcome::welcome_text());
}

TEST_F(WelcomeTest, QuitRightAfterStartUpEndsWithExitCodeZero) {
    // The functions look up the form only when they are called, after start() in the same pass, so
    // they act on that pass's session.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"click", [this] { click(form().Command1); }},
        {"space",
         [this] {
             // Two tabs lead from the text to Quit. Space clicks the focused button, whereas Enter
             // would chain from here.
             session().press(Key::Tab);
             session().press(Key::Tab);
             session().type(" ");
         }},
    };
    for (const auto& [name, press_quit] : cases) {
        SCOPED_TRACE(name);
        // With the program in place, a missing chain at the end is due to Quit and not to a file
        // that could not be found.
        put_program(folder_ / "INSTALL" / "PLACIFY.EXE");
        start();
        press_quit();
        ASSERT_TRUE(session().ended());
        EXPECT_EQ(session().exit_code(), 0);
        EXPECT_FALSE(session().chained_to());
    }
}

// In Text1: the Default button takes Enter only without Ctrl and Alt.
TEST_F(WelcomeTest, EnterWithCtrlOrAltInTheTextDoesNotClickOk) {
    // As with Escape, the program has to exist, or a wrongly started chain would wait at its
    // report and look like a session that goes on.
    put_program(folder_ / "INSTALL" / "PLACIFY.EXE");
    start();
    // First with Ctrl, the last argument, then with Alt, the one before it.
    session().press(Key::Enter, false, false, true);
    session().press(Key::Enter, false, true, false);
    EXPECT_FALSE(session().ended());
    EXPECT_EQ(form().Text1.text(), Welcome::welcome_text());
    EXPECT_FALSE(session().chained_to());
}

struct ChainFailure {
    const char* name;
    // Gets the root of drive C:, where INSTALL already exists, and runs before start().
    std::function<void(const fs::path& root)> prepare;
    const char* report;
};
void PrintTo(const ChainFailure& c, std::ostream* os) {
    *os << c.name;
}

class WelcomeChainFailure : public WelcomeTest,
                            public ::testing::WithParamInterface<ChainFailure> {};

TEST_P(WelcomeChainFailure, EndsWithTheReportOverTheBackdrop) {
    GetParam().prepare(folder_.path());
    start();
    ::testing::internal::CaptureStderr();
    // Standard error has to be captured before this key, because the report is looked for there as
    // well as on the screen.
    session().press(Key::Enter);
    EXPECT_FALSE(session().ended());  // the report waits for a key
    // Only the beginning of the row is compared, so whatever follows the report in row 23 does not
    // matter.
    EXPECT_EQ(session().row(23).substr(0, std::string(GetParam().report).size()),
              GetParam().report);
    EXPECT_EQ(session().row(24).substr(0, 33), "Press any key to return to system");
    // The backdrop stays on screen above the report, which a terminal of
    // fewer rows must show: the cut ends with the last row.
    EXPECT_TRUE(rows_are_blank_blue(0, 23));
    // Here the last row must stay, so the rows are cut from the top: 24 rows show rows 1 to 24,
    // and 23 rows show 2 to 24. The start screen gives up its last row first.
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 24), 1);
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 23), 2);
    // Any key will do. The program ends only now, with the code that sets a failed chain apart
    // from Quit.
    session().press(Key::Character);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(GetParam().report), std::string::npos);
    ASSERT_TRUE(session().ended());
    EXPECT_EQ(session().exit_code(), 255);
    EXPECT_FALSE(session().chained_to());
}

// In the first three cases INSTALL holds nothing named PLACIFY.EXE, which gives the "not found"
// report. In the last the name is there but is a folder, and the report is the access error.
INSTANTIATE_TEST_SUITE_P(
    Chain, WelcomeChainFailure,
    ::testing::Values(
        ChainFailure{"Missing", [](const fs::path&) {}, "File not found in module WELCOME"},
        // Looked up in the current directory only, never along a path.
        ChainFailure{"OnlyInTheRoot",
                     [](const fs::path& root) {
                         testing_support::write_file(root / "PLACIFY.EXE", "#!/bin/sh\n");
                     },
                     "File not found in module WELCOME"},
        ChainFailure{"WithoutTheExtension",
                     [](const fs::path& root) {
                         // A file with the bare name does not stand in for the one with the
                         // extension, even in the current directory.
                         testing_support::write_file(root / "INSTALL" / "PLACIFY", "#!/bin/sh\n");
                     },
                     "File not found in module WELCOME"},
        // Tests run as root, who may read every file: a folder of that name
        // cannot be opened for reading either.
        ChainFailure{
            "NotReadable",
            [](const fs::path& root) { fs::create_directory(root / "INSTALL" / "PLACIFY.EXE"); },
            "Path/File access error in module WELCOME"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
