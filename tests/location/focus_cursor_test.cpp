#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "location/helpdir.h"
#include "tests/location/placify_fixture.h"
#include "tests/support/screen_text.h"

namespace location::testing {
namespace {

using runtime::Key;
using runtime::Point;

// Where the terminal's cursor stands with the focus on one control: on the
// control itself, for whoever follows the cursor (a screen reader, a braille
// display), and shown only where a caret blinks.
struct Stop {
    const char* control;  // what has the focus
    Point cell;
    const char* text;  // what the screen shows from that cell on
    bool shown;
};

void expect_cursor_at(runtime::headless::HeadlessSession& session, const Stop& stop) {
    const runtime::ScreenBuffer& screen = session.screen();
    ASSERT_TRUE(screen.focus_cell.has_value()) << stop.control;
    EXPECT_EQ(*screen.focus_cell, stop.cell) << stop.control;
    EXPECT_EQ(screen.cursor.has_value(), stop.shown) << stop.control;
    if (screen.cursor) {
        EXPECT_EQ(*screen.cursor, stop.cell) << stop.control;
    }
    const std::string from_cell = testing_support::screen_text(
        screen, runtime::Rect{stop.cell.x, stop.cell.y, runtime::kScreenWidth - stop.cell.x, 1});
    EXPECT_EQ(from_cell.rfind(stop.text, 0), 0U) << stop.control << ": " << from_cell;
    const runtime::Form* active = session.app().active_form();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->focused(), nullptr) << stop.control;
    const runtime::Control& focused = *active->focused();
    EXPECT_TRUE(focused.bounds().contains(stop.cell) || focused.overlay_contains(stop.cell))
        << stop.control;
}

class FocusCursorTest : public PlacifyTest {
  protected:
    void SetUp() override { start(); }
};

// Every stop of the Tab order, from the first at start round to it again.
TEST_F(FocusCursorTest, StandsOnTheFocusedControlAtEveryStopOfTheLocationScreen) {
    const std::vector<Stop> stops = {
        {"Drive1", {6, 5}, "C:  ", false},
        {"DirPath", {6, 6}, "C:\\ ", true},
        {"Dir1", {5, 7}, "▼ C:\\", false},
        {"Text3", {5, 16}, "C:\\SENTRIVO", true},
        {"Drive3", {50, 6}, "F: [\\\\FS1\\SYS]", false},
        {"Command1", {18, 22}, "OK]", false},
        {"Quit", {37, 22}, "Quit]", false},
        {"Command3", {57, 22}, "Help]", false},
        {"Drive1", {6, 5}, "C:  ", false},
    };
    for (const Stop& stop : stops) {
        expect_cursor_at(session(), stop);
        session().press(Key::Tab);
    }
}

// A list's cursor follows its highlighted entry; a drop-down's stands on the
// highlighted entry while open and on its text again once closed.
TEST_F(FocusCursorTest, FollowsTheHighlightOfTheListsAndTheDropDown) {
    struct Step {
        std::vector<runtime::KeyEvent> keys;
        Stop stop;
    };
    const runtime::KeyEvent alt_down{.key = Key::Down, .alt = true};
    const std::vector<Step> steps = {
        {{alt_down}, {"Drive1 open", {6, 7}, "C:  ", false}},
        {{{.key = Key::Down}}, {"Drive1 open, one down", {6, 8}, "D: [DATA]", false}},
        {{{.key = Key::Escape}}, {"Drive1 closed", {6, 5}, "C:  ", false}},
        {{alt_down, {.key = Key::End}, {.key = Key::Enter}},
         {"Drive1 on F:", {6, 5}, "F: [", false}},
        // A: has no disk in it: the box that says so has the focus.
        {{{.key = Key::Home}}, {"the box's OK", {39, 13}, "OK]", false}},
        {{{.key = Key::Enter}}, {"Drive1 after the box", {6, 5}, "A:  ", false}},
    };
    for (const Step& step : steps) {
        for (const runtime::KeyEvent& key : step.keys) {
            session().send(key);
        }
        expect_cursor_at(session(), step.stop);
    }
}

TEST_F(FocusCursorTest, FollowsTheHighlightedEntryOfTheDirectoryList) {
    session().press(Key::Tab);
    session().press(Key::Tab);
    expect_cursor_at(session(), {"Dir1 first", {5, 7}, "▼ C:\\", false});
    session().press(Key::Down);
    expect_cursor_at(session(), {"Dir1 second", {5, 8}, " ► DISKS", false});
    session().press(Key::End);
    expect_cursor_at(session(), {"Dir1 last", {5, 10}, " ► TOOLS", false});
}

TEST_F(FocusCursorTest, StandsOnTheFocusedControlOfTheHelpWindow) {
    click(form().Command3);
    ASSERT_NE(session().app().find<Helpdir>(), nullptr);
    const std::vector<Stop> stops = {
        {"Helpdir Text1", {10, 5}, "     Installing From:", true},
        {"Helpdir Command1", {40, 18}, "OK]", false},
        {"Helpdir Text1", {10, 5}, "     Installing From:", true},
    };
    for (const Stop& stop : stops) {
        expect_cursor_at(session(), stop);
        session().press(Key::Tab);
    }
}

TEST_F(FocusCursorTest, StandsOnTheButtonOfAMessageBox) {
    commit_with_target("");
    ASSERT_TRUE(message_shown("You Must Enter"));
    // The box of two lines is 52 cells wide from column 14 and row 8; its
    // button's caption stands in the middle of its lowest rows.
    expect_cursor_at(session(), {"the box's OK", {39, 14}, "OK]", false});
    session().press(Key::Enter);
    expect_cursor_at(session(), {"Text3 again", {5, 16}, " ", true});
}

}  // namespace
}  // namespace location::testing
