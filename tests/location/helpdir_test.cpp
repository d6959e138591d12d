/*
 * Drives the help window through a headless session, over a small host form, and checks where it
 * opens, that edits of its text are undone, how far it scrolls and what closes it. The fixture
 * starts HelpHost, and open_help() clicks its Help button, whose handler stays inside show_modal
 * until the window is closed. Tests then send keys and clicks to the session and read the window's
 * controls or the cells of the screen. Edits and ways of scrolling are tables of cases, with one
 * parameterised test for each table.
 */
#include "location/helpdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dos/host_dos.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "headless/headless_session.h"
#include "tests/support/fixed_text_lines.h"
#include "tests/support/temp_folder.h"

namespace {

using location::Helpdir;
using runtime::Key;

// A screen standing in for the location screen: its Help button opens the
// help window modally; Mark, outside the window, counts its clicks.
class HelpHost : public runtime::Form {
  public:
    explicit HelpHost(runtime::Application& application)
        : Form(application, "HOST", {.caption = "Host", .back_color = runtime::Colour::Blue}) {
        // The count goes up after show_modal returns, not when the window opens: it is 0 while the
        // first window is up and 1 once that is closed.
        Help.on_click = [this] {
            app().show_modal<Helpdir>();
            ++help_returns;
        };
        Mark.on_click = [this] { ++marks; };
    }

    runtime::CommandButton Help{
        *this,
        {.left = 60, .top = 22, .width = 10, .height = 3, .caption = "Help", .tab_index = 0}};
    // Both buttons take up rows 22 to 24, below the window's last row, 21, so they stay uncovered
    // at its design place. A click on Mark that is not counted was refused because of the modal
    // window, not hidden by it.
    runtime::CommandButton Mark{
        *this, {.left = 2, .top = 22, .width = 10, .height = 3, .caption = "Mark", .tab_index = 1}};
    int help_returns = 0;
    int marks = 0;
};

// Screen cells of the window at its design position.
constexpr int kTextLeft = 10;    // first text column inside Text1's border
constexpr int kTextTop = 5;      // first text row
constexpr int kTextBottom = 14;  // last text row: ten rows are shown
// Together with kTextBottom this is the cell of the scroll bar's down arrow, as long as the window
// has not been dragged.
constexpr int kScrollBarX = 68;  // Text1's scroll bar column
constexpr int kTitleRow = 2;

class HelpdirTest : public ::testing::Test {
  protected:
    HelpdirTest()
        : dos_({{.letter = 'C',
                 .kind = dos::DriveKind::Fixed,
                 .label = "",
                 .network_name = "",
                 .host_root = folder_.path()}},
               folder_.path()) {
        session_.start<HelpHost>();
    }

    HelpHost& host() { return *session_.app().find<HelpHost>(); }
    Helpdir* help() { return session_.app().find<Helpdir>(); }
    // Clicks the middle of the control's current bounds, so it also hits a button of a dragged
    // window. For Help at left 60, top 22, 10 wide and 3 high that is cell (65, 23).
    void click(const runtime::Control& control) {
        const runtime::Rect r = control.bounds();
        session_.click(r.left + r.width / 2, r.top + r.height / 2);
    }
    Helpdir& open_help() {
        click(host().Help);
        Helpdir* window = help();
        if (window == nullptr) {
            // An exception and not ASSERT_NE, because GoogleTest's fatal assertions need a
            // function that returns void.
            throw std::runtime_error("the help window did not open");
        }
        return *window;
    }
    // Counts the Change events of Text1 from now on, the procedure still running.
    int& count_changes(Helpdir& window) {
        changes_ = 0;
        // The capture copies the old handler before the new one replaces it, so edits are still
        // undone. Counting comes first because the procedure may itself change the text and enter
        // this handler again. A second call on the same window would wrap the counter too and
        // count each change twice.
        window.Text1.on_change = [this, procedure = window.Text1.on_change] {
            ++changes_;
            procedure();
        };
        return changes_;
    }
    // The column works as a string index because row() gives one char per cell.
    std::string shown(int row) const { return session_.row(row).substr(kTextLeft, 56); }

    // The order matters: members are built from top to bottom and destroyed in reverse, dos_ is
    // given the path of folder_, and session_ runs on dos_.
    testing_support::TempFolder folder_;
    dos::HostDos dos_;
    runtime::headless::HeadlessSession session_{dos_};
    int changes_ = 0;
};

const std::vector<common::testing::SeparatedLine>& help_lines() {
    static const auto lines = common::testing::split_fixed_text(Helpdir::help_text());
    return lines;
}

TEST_F(HelpdirTest, OpensAtItsDesignPlaceWithTheFocusOnTheTextFromItsFirstLine) {
    Helpdir& window = open_help();
    EXPECT_EQ(host().help_returns, 0);  // Help's Click waits inside the modal show
    EXPECT_EQ(session_.app().active_form(), &window);
    EXPECT_EQ(window.bounds(), (runtime::Rect{6, 2, 67, 20}));
    EXPECT_EQ(window.focused(), &window.Text1);
    EXPECT_EQ(window.Text1.text(), Helpdir::help_text());
    // Displayed rows are not numbered like help_lines(): the last row, index 43, holds the line of
    // index 37, as the scroll test shows.
    EXPECT_EQ(window.Text1.row_count(), 44);
    EXPECT_EQ(window.Text1.first_row(), 0);
    const auto title = session_.find("Installation Help");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->y, kTitleRow);
    EXPECT_EQ(session_.row(kTextTop).substr(kTextLeft, 23), "     Installing From:  ");
    EXPECT_EQ(session_.row(kTextTop + 1).substr(kTextLeft, 56), help_lines()[1].text);
}

struct EditCase {
    const char* name;
    std::function<void(runtime::headless::HeadlessSession&)>
        go_there;  // where the caret goes first
    std::function<void(runtime::headless::HeadlessSession&)> edit;
    // Sets the bounds on the Change events: 3 edits allow 3 to 6 of them, and 0 edits allow none.
    int edits = 1;  // how many times the user changes the text
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpdirEdit : public HelpdirTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(HelpdirEdit, IsUndoneAtOnceWithoutAnEndlessChainOfChanges) {
    Helpdir& window = open_help();
    GetParam().go_there(session_);
    const int& changes = count_changes(window);
    GetParam().edit(session_);
    EXPECT_EQ(window.Text1.text(), Helpdir::help_text());
    // Each edit's Change, and at most the one of the assignment that undid it.
    EXPECT_GE(changes, GetParam().edits);
    EXPECT_LE(changes, 2 * GetParam().edits);
    EXPECT_EQ(session_.app().find<Helpdir>(), &window);
    EXPECT_FALSE(session_.ended());
}

const auto nowhere = [](runtime::headless::HeadlessSession&) {};
const auto paragraph_break = [](runtime::headless::HeadlessSession& s) {
    // The end of line 9, the last line of the first paragraph.
    for (int i = 0; i < 8; ++i) {
        s.press(Key::Down);
    }
    // At the end of a line Delete takes away the line break and Backspace the last character, so
    // one place serves two different edits.
    s.press(Key::End);
};
const auto last_line_end = [](runtime::headless::HeadlessSession& s) {
    // With the last flag set, End goes to the end of the whole text, where Delete finds nothing to
    // remove but Backspace does.
    s.press(Key::End, false, false, true);
};

// Three typed letters are three edits, while a paste is one even with a line break in it. The case
// names become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, HelpdirEdit,
    ::testing::Values(
        EditCase{"TypedCharacter", nowhere, [](auto& s) { s.type("x"); }},
        EditCase{"TypedWord", paragraph_break, [](auto& s) { s.type("abc"); }, 3},
        EditCase{"Delete", nowhere, [](auto& s) { s.press(Key::Delete); }},
        EditCase{"DeleteAtAParagraphBreak", paragraph_break, [](auto& s) { s.press(Key::Delete); }},
        EditCase{"DeleteAtTheEnd", last_line_end, [](auto& s) { s.press(Key::Delete); }, 0},
        EditCase{"Backspace", paragraph_break, [](auto& s) { s.press(Key::Backspace); }},
        EditCase{"BackspaceAtTheStart", nowhere, [](auto& s) { s.press(Key::Backspace); }, 0},
        EditCase{"BackspaceAtTheEnd", last_line_end, [](auto& s) { s.press(Key::Backspace); }},
        EditCase{"EnterInTheText", nowhere, [](auto& s) { s.press(Key::Enter); }},
        EditCase{"Paste", paragraph_break, [](auto& s) { s.paste("pasted\r\ntwo lines"); }},
        EditCase{"PasteAtTheEnd", last_line_end, [](auto& s) { s.paste("more"); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(HelpdirTest, SeveralEditsInARowAreEachUndone) {
    Helpdir& window = open_help();
    const int& changes = count_changes(window);
    session_.type("one");
    session_.press(Key::Delete);
    session_.press(Key::Down);
    session_.press(Key::Backspace);
    session_.paste("two");
    EXPECT_EQ(window.Text1.text(), Helpdir::help_text());
    // Six edits: three letters, Delete, Backspace and the paste; Down just moves the caret. At two
    // events for each, 12 is the limit.
    EXPECT_LE(changes, 6 * 2);
}

struct ScrollCase {
    const char* name;
    std::function<void(runtime::headless::HeadlessSession&)> scroll_down_once;
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpdirScroll : public HelpdirTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(HelpdirScroll, TheEndShowsLine38AsTheLastRow) {
    Helpdir& window = open_help();
    // More than enough to reach the end, and then some.
    for (int i = 0; i < 60; ++i) {
        // The down arrow key needs the most rounds: 43 presses take the caret from the first row
        // to the last of 44. The rounds after that must scroll no further.
        GetParam().scroll_down_once(session_);
    }
    // Ten of the 44 rows fit, so the highest first row is 34, with rows 34 to 43 in view.
    EXPECT_EQ(window.Text1.first_row(), 44 - 10);
    // shown() returns 56 cells, so the expected line is filled up with spaces. A line longer than
    // 56 would make the unsigned subtraction wrap round.
    EXPECT_EQ(shown(kTextBottom),
              help_lines()[37].text + std::string(56 - help_lines()[37].text.size(), ' '));
    EXPECT_EQ(shown(kTextBottom - 1).substr(0, help_lines()[36].text.size()),
              help_lines()[36].text);
    EXPECT_EQ(window.Text1.text(), Helpdir::help_text());
}

INSTANTIATE_TEST_SUITE_P(
    ByKeysAndScrollBar, HelpdirScroll,
    ::testing::Values(ScrollCase{"DownArrowKey", [](auto& s) { s.press(Key::Down); }},
                      ScrollCase{"PageDownKey", [](auto& s) { s.press(Key::PageDown); }},
                      ScrollCase{"ScrollBarDownArrow",
                                 [](auto& s) { s.click(kScrollBarX, kTextBottom); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(HelpdirTest, ADraggedWindowOpensAgainAtItsDesignPlaceFromTheFirstLine) {
    Helpdir& first = open_help();
    // Scrolled first, so that a first row of 0 in the second window proves a fresh start.
    session_.press(Key::PageDown);
    // Five columns left and four rows down: the left edge goes from 6 to 1 and the top from 2 to
    // 6.
    session_.drag(20, kTitleRow, 15, kTitleRow + 4);
    EXPECT_EQ(first.bounds(), (runtime::Rect{1, 6, 67, 20}));
    ASSERT_TRUE(session_.find("Installation Help"));
    EXPECT_EQ(session_.find("Installation Help")->y, kTitleRow + 4);
    // The text moved along with the window.
    EXPECT_EQ(first.Text1.bounds().left, 1 + 1 + 2);

    click(first.Command1);
    EXPECT_EQ(help(), nullptr);
    EXPECT_FALSE(session_.find("Installation Help"));
    EXPECT_EQ(host().help_returns, 1);

    Helpdir& second = open_help();
    EXPECT_EQ(second.bounds(), (runtime::Rect{6, 2, 67, 20}));
    EXPECT_EQ(second.Text1.first_row(), 0);
    EXPECT_EQ(second.focused(), &second.Text1);
    EXPECT_EQ(session_.find("Installation Help")->y, kTitleRow);
    EXPECT_EQ(session_.row(kTextTop).substr(kTextLeft, 23), "     Installing From:  ");
}

TEST_F(HelpdirTest, TheScreenBelowTakesNoInputWhileTheWindowIsOpen) {
    Helpdir& window = open_help();
    click(host().Mark);
    click(host().Help);
    session_.double_click(host().Mark.bounds().left + 1, host().Mark.bounds().top + 1);
    session_.press(Key::Tab);
    session_.press(Key::Tab);
    session_.press(Key::Tab);  // wraps inside the window, never to the screen below
    EXPECT_EQ(host().marks, 0);
    EXPECT_EQ(host().help_returns, 0);
    EXPECT_EQ(help(), &window);
    // Three Tabs from Text1 lead to OK, back to Text1 and to OK again.
    EXPECT_EQ(window.focused(), &window.Command1);

    click(window.Command1);
    click(host().Mark);
    EXPECT_EQ(host().marks, 1);
}

TEST_F(HelpdirTest, EscapeDoesNothingAndEnterClosesOnlyFromOk) {
    Helpdir& window = open_help();
    session_.press(Key::Escape);
    EXPECT_EQ(help(), &window);
    session_.press(Key::Enter);  // in Text1: an edit, undone
    EXPECT_EQ(help(), &window);
    EXPECT_EQ(window.Text1.text(), Helpdir::help_text());

    session_.press(Key::Tab);
    ASSERT_EQ(window.focused(), &window.Command1);
    // Esc is tried again on OK, the control from which Enter does close the window.
    session_.press(Key::Escape);
    EXPECT_EQ(help(), &window);
    session_.press(Key::Enter);
    EXPECT_EQ(help(), nullptr);
    EXPECT_EQ(host().help_returns, 1);
    EXPECT_FALSE(session_.ended());
}

}  // namespace
