#include <gtest/gtest.h>

#include <vector>

#include "location/helpdir.h"
#include "screen/colour.h"
#include "terminal/screen_view.h"
#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

using runtime::Colour;
using runtime::Key;
using runtime::Point;

class InstalldScreenTest : public PlacifyTest {
  protected:
    void SetUp() override { start(); }
};

TEST_F(InstalldScreenTest, TextsStandWhereTheFormPutsThem) {
    struct Placed {
        const char* text;
        Point at;
    };
    for (const Placed& p :
         std::vector<Placed>{{"Sentrivox", {36, 0}}, {"Installation Location", {29, 1}}}) {
        EXPECT_EQ(session().find(p.text), p.at) << p.text;
        EXPECT_EQ(session().cell(p.at.x, p.at.y).fore, Colour::BrightWhite) << p.text;
        EXPECT_EQ(session().cell(p.at.x, p.at.y).back, Colour::Blue) << p.text;
    }
    // Captions lie in the top border line of their frame, buttons' in their middle row.
    struct Within {
        const char* text;
        int row;
        int first_column;
        int last_column;
    };
    for (const Within& w : std::vector<Within>{{"Installing From:", 4, 3, 44},
                                               {"Network Drive:", 4, 48, 75},
                                               {"Installing To:", 15, 3, 44},
                                               {"OK", 22, 13, 24},
                                               {"Quit", 22, 33, 44},
                                               {"Help", 22, 53, 64}}) {
        const auto found = session().find(w.text);
        ASSERT_TRUE(found) << w.text;
        EXPECT_EQ(found->y, w.row) << w.text;
        EXPECT_GE(found->x, w.first_column) << w.text;
        EXPECT_LE(found->x + static_cast<int>(std::string_view(w.text).size()) - 1, w.last_column)
            << w.text;
    }
}

TEST_F(InstalldScreenTest, ColouredAreasMatchTheControls) {
    struct Area {
        const char* what;
        Point at;
        Colour back;
    };
    for (const Area& a : std::vector<Area>{
             {"screen corner", {0, 0}, Colour::Blue},
             {"screen corner", {79, 24}, Colour::Blue},
             {"between the frames", {46, 8}, Colour::Blue},
             {"below the target frame", {10, 18}, Colour::Blue},
             {"Frame1 corner", {3, 4}, Colour::LightCyan},
             {"Frame1 corner", {44, 13}, Colour::LightCyan},
             {"Frame1 inside", {4, 8}, Colour::LightCyan},
             {"Frame2 corner", {3, 15}, Colour::LightCyan},
             {"Frame2 corner", {44, 17}, Colour::LightCyan},
             {"Frame3 corner", {48, 4}, Colour::LightCyan},
             {"Frame3 corner", {75, 13}, Colour::LightCyan},
             {"Frame3 inside", {60, 10}, Colour::LightCyan},
             {"Dir1", {10, 10}, Colour::BrightWhite},
             {"OK button", {13, 21}, Colour::LightGrey},
             {"OK button", {24, 23}, Colour::LightGrey},
             {"left of OK", {12, 22}, Colour::Blue},
             {"between OK and Quit", {25, 22}, Colour::Blue},
             {"Quit button", {33, 21}, Colour::LightGrey},
             {"Help button", {64, 23}, Colour::LightGrey},
             {"right of Help", {65, 22}, Colour::Blue},
         }) {
        EXPECT_EQ(session().cell(a.at.x, a.at.y).back, a.back)
            << a.what << " at " << a.at.x << "," << a.at.y;
    }
}

TEST_F(InstalldScreenTest, ControlsStandInTheirContainers) {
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
    EXPECT_TRUE(session().find("C:\\SENTRIVO"));
    EXPECT_EQ(session().find("C:\\SENTRIVO")->y, 16);
}

TEST_F(InstalldScreenTest, TabAndShiftTabWalkTheInputControlsAndWrap) {
    Installd& f = form();
    const std::vector<const runtime::Control*> order = {&f.Drive1, &f.DirPath,  &f.Dir1,
                                                        &f.Text3,  &f.Drive3,   &f.Command1,
                                                        &f.Quit,   &f.Command3, &f.Drive1};
    ASSERT_TRUE(f.Drive1.has_focus());
    for (std::size_t i = 1; i < order.size(); ++i) {
        session().press(Key::Tab);
        EXPECT_TRUE(order[i]->has_focus()) << "Tab number " << i;
    }
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        session().press(Key::BackTab, true);
        EXPECT_TRUE(order[i - 1]->has_focus()) << "Shift+Tab back to entry " << i - 1;
    }
}

TEST_F(InstalldScreenTest, EnterAndEscOnATextBoxPressNoButton) {
    replace_text(form().Text3, "");
    for (Key key : {Key::Enter, Key::Escape}) {
        session().press(key);
        EXPECT_FALSE(session().ended());
        EXPECT_FALSE(session().find("Error")) << "OK was not clicked";
    }
}

// On a terminal one row short the screen's last row is left out: no window of
// PLACIFY reaches it (the message box of the most lines, two, ends on row 17).
TEST_F(InstalldScreenTest, TheLastRowIsBackgroundUnderEveryWindow) {
    EXPECT_TRUE(runtime::last_row_is_background(session().screen()));
    commit_with_target("");
    ASSERT_TRUE(message_shown("For Example"));
    EXPECT_TRUE(runtime::last_row_is_background(session().screen()));
    session().press(Key::Enter);
    click(form().Command3);
    ASSERT_NE(session().app().find<Helpdir>(), nullptr);
    EXPECT_TRUE(runtime::last_row_is_background(session().screen()));
}

}  // namespace
}  // namespace location::testing
