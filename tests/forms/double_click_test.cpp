#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/headless_session.h"
#include "tests/forms/list_test_support.h"

namespace {

using lists_test::kDriveArrowColumn;
using lists_test::kDriveRow;
using lists_test::kListLeft;
using lists_test::kListTop;
using lists_test::ListsForm;
using runtime::MouseAction;
using runtime::MouseEvent;
using runtime::Point;
using Log = std::vector<std::string>;

// Drives C:, D: and E:, so that the drive list's drop-down (rows 2 to 4, its
// border on row 5) covers the top of the directory list, which shows C:\ and
// ALPHA, BETA, DELTA, EPSILON, GAMMA on rows 3 to 8.
class DoubleClickTest : public lists_test::ListsTest {
  protected:
    DoubleClickTest() {
        dos.add_drive('C');
        dos.add_drive('D');
        dos.add_drive('E');
        for (const char* name : {"ALPHA", "BETA", "DELTA", "EPSILON", "GAMMA"}) {
            dos.add_directory(std::string("C:\\") + name);
        }
        dos.set_current("C:\\");
    }

    // Two presses as the terminal reports a double-click, the second with clicks 2.
    void presses(Point first, Point second) {
        session->send(MouseEvent{.action = MouseAction::Press, .x = first.x, .y = first.y});
        session->send(MouseEvent{.action = MouseAction::Release, .x = first.x, .y = first.y});
        session->send(
            MouseEvent{.action = MouseAction::Press, .x = second.x, .y = second.y, .clicks = 2});
        session->send(MouseEvent{.action = MouseAction::Release, .x = second.x, .y = second.y});
    }
    static Point entry(int row) { return Point{kListLeft + 1, kListTop + row}; }
    void open_drop_down() {
        session->click(kDriveArrowColumn, kDriveRow);
        ASSERT_TRUE(session->app().find<ListsForm>()->drive1.dropped_down());
    }
};

TEST_F(DoubleClickTest, SecondPressCountsOnlyOnTheEntryTheFirstOneSelected) {
    struct Case {
        const char* name;
        Point first;
        std::string path;  // after the second press on ALPHA
    };
    const Case cases[] = {
        {"the same entry", entry(1), "C:\\ALPHA"},
        {"another entry of the list", entry(2), "C:\\"},
        {"the form outside the list", Point{60, 20}, "C:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListsForm& form = started_form();
        presses(c.first, entry(1));
        EXPECT_EQ(form.dir1.path(), c.path);
        if (c.path == "C:\\") {
            EXPECT_EQ(form.dir1.highlighted(), 1U) << "a single click on ALPHA";
            EXPECT_TRUE(form.log.empty());
        }
    }
}

TEST_F(DoubleClickTest, DoubleClickOnADropDownEntryPicksTheDriveAndNothingUnderIt) {
    ListsForm& form = started_form();
    open_drop_down();
    // E: on row 4: the first press picks it and closes the drop-down; the
    // second lands on ALPHA, now uncovered.
    session->double_click(kListLeft + 1, kDriveRow + 3);
    EXPECT_EQ(form.drive1.drive(), "E:");
    EXPECT_FALSE(form.drive1.dropped_down());
    EXPECT_EQ(form.dir1.path(), "C:\\");
    EXPECT_EQ(form.log, Log{"drive E:"});
}

TEST_F(DoubleClickTest, PressThatClosesADropDownEndsWithIt) {
    ListsForm& form = started_form();
    open_drop_down();
    // EPSILON, below the drop-down: the first press closes it and selects
    // EPSILON, the second on the same entry is a single click.
    const Point epsilon = entry(4);
    session->double_click(epsilon.x, epsilon.y);
    EXPECT_FALSE(form.drive1.dropped_down());
    EXPECT_EQ(form.dir1.path(), "C:\\");
    EXPECT_EQ(form.dir1.highlighted(), 4U);
    EXPECT_TRUE(form.log.empty());
    // Only that press: the next double-click opens the entry.
    session->double_click(epsilon.x, epsilon.y);
    EXPECT_EQ(form.dir1.path(), "C:\\EPSILON");
}

}  // namespace
