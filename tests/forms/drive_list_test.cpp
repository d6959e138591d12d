/*
 * Drives the drive list control through a headless session and checks it from three sides: the
 * value drive() returns, the lines its Change leaves in form.log, and the characters and colours
 * on the screen. The fixture fills the fake DOS with drives, and a test then asks for a loaded
 * form to assign values to, or for a started one to send keys and clicks to. Changes to the drives
 * or the current directory come before that request, because the expected start-up selection
 * depends on them. Many cases check a Change count as well as the drive, since picking the
 * selected drive again must stay silent.
 */
#include "forms/drive_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "headless/headless_backend.h"
#include "headless/headless_session.h"
#include "screen/glyphs.h"
#include "tests/forms/list_test_support.h"
#include "tests/support/error_of.h"

namespace {

using lists_test::kDriveArrowColumn;
using lists_test::kDriveRow;
using lists_test::kListLeft;
using lists_test::ListsForm;
using runtime::Colour;
using runtime::Key;
using testing_support::error_of;

// An entry is the letter and colon, followed by the volume label or network path in brackets if
// the drive has one; D: has neither and reads just "D:". The same text is expected from drive(),
// in the log and on the screen.
const std::string kDriveC = "C: [SYSTEM]";
const std::string kDriveF = "F: [\\\\FS1\\SYS]";

// A: a floppy drive without a disk, C: a labelled fixed disk, D: a fixed disk
// without a label, F: a network drive; C:\ is current.
class DriveListTest : public lists_test::ListsTest {
  protected:
    DriveListTest() {
        dos.add_drive('A', dos::DriveKind::Removable);
        // Makes reading A: fail while the drive still exists. The list must offer it anyway, and
        // the error appears only when something such as the directory list reads the drive.
        dos.set_not_ready('A');
        dos.add_drive('C', dos::DriveKind::Fixed, "SYSTEM");
        dos.add_drive('D');
        dos.add_drive('F', dos::DriveKind::Network, "", "\\\\FS1\\SYS");
        dos.set_current("C:\\");
    }

    // Takes the cells from the list's left edge up to, but not including, the arrow button. The
    // blanks after the entry are part of the result, so compare it with padded() text, not with
    // the bare entry.
    std::string shown_drive() const {
        return session->row(kDriveRow).substr(kListLeft, kDriveArrowColumn - kListLeft);
    }
    // The text of an overlay row, as wide as the list's entries.
    std::string overlay_row(int y, int width = 22) const {
        return session->row(y).substr(kListLeft, static_cast<std::size_t>(width));
    }
    // Fills with blanks up to the width, but also cuts a longer text, so an expected entry wider
    // than the list would lose its end.
    static std::string padded(std::string text, std::size_t width = 22) {
        text.resize(width, ' ');
        return text;
    }
};

TEST_F(DriveListTest, StartsOnTheCurrentDriveWithTheEntriesOfAllDrives) {
    struct Case {
        const char* current;
        std::string selected;
    };
    // The current drive is set before loaded_form(), because the form takes its first selection
    // from it.
    for (const Case& c : {Case{"C:\\", kDriveC}, Case{"D:\\", "D:"}, Case{"F:\\", kDriveF}}) {
        SCOPED_TRACE(c.current);
        dos.set_current(c.current);
        EXPECT_EQ(loaded_form().drive1.drive(), c.selected);
    }
}

TEST_F(DriveListTest, AssigningTheDriveValue) {
    struct Case {
        const char* value;
        std::string drive;
        int error;    // 0 when the assignment succeeds
        int changes;  // how many times Change ran
    };
    // The first character alone decides, in either case: "f:\anything at all" selects F:, and a
    // wrong label after "C:" does no harm. An empty value has no first character and gives a
    // different error from a letter without a drive. After a failed assignment the old selection
    // stands and Change has not run.
    const Case cases[] = {
        {"", kDriveC, dos::err::kIllegalFunctionCall, 0},
        {"c", kDriveC, 0, 0},  // the selected drive: nothing happens
        {"C: [ANOTHER LABEL]", kDriveC, 0, 0},
        {"d", "D:", 0, 1},
        {"D", "D:", 0, 1},
        {"f:\\anything at all", kDriveF, 0, 1},
        {"a", "A:", 0, 1},  // no disk: the list itself does not read the drive
        {"E", kDriveC, dos::err::kDeviceUnavailable, 0},
        {"z:", kDriveC, dos::err::kDeviceUnavailable, 0},
        {"1", kDriveC, dos::err::kDeviceUnavailable, 0},
        {" C", kDriveC, dos::err::kDeviceUnavailable, 0},  // only the first character counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        // The expected results assume a form in its starting state for this case, with C: selected
        // and an empty log; a form kept from the case before would carry over its drive and log
        // lines.
        ListsForm& form = loaded_form();
        EXPECT_EQ(error_of([&] { form.drive1.set_drive(c.value); }), c.error);
        EXPECT_EQ(form.drive1.drive(), c.drive);
        // The count proves that Change ran with the new drive already selected, and the size check
        // after it rules out log lines of another kind.
        EXPECT_EQ(std::count(form.log.begin(), form.log.end(), "drive " + c.drive), c.changes);
        EXPECT_EQ(form.log.size(), static_cast<std::size_t>(c.changes));
    }
}

TEST_F(DriveListTest, ChangeRunsBeforeTheAssignmentReturnsAndItsErrorPropagates) {
    // In DOS a bare "D:" means the current directory of that drive, so this decides where the
    // handler's set_path("D:") ends up.
    dos.set_current_directory("D:\\");
    ListsForm& form = loaded_form();
    // As the installation screen does: the drive's change moves the directory list.
    form.drive1.on_change = [&form] { form.dir1.set_path(form.drive1.drive()); };

    form.drive1.set_drive("d");
    EXPECT_EQ(form.dir1.path(), "D:\\");
    // The handler assigned above replaces the one that logs "drive D:", so the only line left is
    // the directory list's own.
    EXPECT_EQ(form.log, std::vector<std::string>{"dir D:\\"});

    try {
        // Change runs inside set_drive(), so the error from reading A: passes through the handler
        // and out of the assignment to the caller.
        form.drive1.set_drive("A");
        FAIL() << "the unreadable drive's error was swallowed";
    } catch (const dos::RunError& e) {
        EXPECT_EQ(e.number(), dos::err::kDiskNotReady);
    }
    // The list keeps the new drive; the directory list keeps its directory.
    EXPECT_EQ(form.drive1.drive(), "A:");
    EXPECT_EQ(form.dir1.path(), "D:\\");
}

TEST_F(DriveListTest, DrawsTheSelectedEntryAndTheArrowButton) {
    ListsForm& form = started_form();
    ASSERT_TRUE(form.drive1.has_focus());
    EXPECT_EQ(shown_drive(), padded(kDriveC));
    const runtime::Cell arrow = session->cell(kDriveArrowColumn, kDriveRow);
    EXPECT_EQ(arrow.ch, runtime::glyph::kArrowDown);
    EXPECT_NE(arrow.back, session->cell(kDriveArrowColumn - 1, kDriveRow).back);
    // Focused: the entry in inverted colours.
    EXPECT_EQ(session->cell(kListLeft, kDriveRow).back, Colour::Black);
    EXPECT_EQ(session->cell(kListLeft, kDriveRow).fore, Colour::BrightWhite);

    // Tab takes the focus away, which must bring back the normal colours.
    session->press(Key::Tab);
    EXPECT_EQ(session->cell(kListLeft, kDriveRow).back, Colour::BrightWhite);
    EXPECT_EQ(session->cell(kListLeft, kDriveRow).fore, Colour::Black);
}

TEST_F(DriveListTest, ArrowsAndLettersSelectDrivesWithoutWrapping) {
    ListsForm& form = started_form();
    // The steps build on one another: one form is used throughout and changes is a running total.
    // From C:, Down gives D: and 1, Down gives F: and 2, and a third Down stays at F: and 2.
    struct Step {
        runtime::KeyEvent key;
        std::string drive;
        std::size_t changes;  // Change runs so far
    };
    auto letter = [](char c) {
        return runtime::KeyEvent{.key = Key::Character, .ch = static_cast<std::uint8_t>(c)};
    };
    const Step steps[] = {
        {{.key = Key::Down}, "D:", 1},    {{.key = Key::Down}, kDriveF, 2},
        {{.key = Key::Down}, kDriveF, 2},  // the last drive: no wrap, no Change
        {{.key = Key::Up}, "D:", 3},      {letter('a'), "A:", 4},
        {{.key = Key::Up}, "A:", 4},  // the first drive
        {letter('A'), "A:", 4},       // the selected drive's letter
        {letter('e'), "A:", 4},       // no such drive
        {letter('C'), kDriveC, 5},
    };
    for (const Step& step : steps) {
        session->send(step.key);
        EXPECT_EQ(form.drive1.drive(), step.drive);
        EXPECT_EQ(form.log.size(), step.changes);
        EXPECT_EQ(shown_drive(), padded(step.drive));
    }
    // Nine keys leave five lines; the four that could not move the selection add nothing.
    EXPECT_EQ(form.log, (std::vector<std::string>{"drive D:", "drive " + kDriveF,
                                                  "drive D:", "drive A:", "drive " + kDriveC}));
}

TEST_F(DriveListTest, DropDownOpensBelowOverTheControlsUnderIt) {
    ListsForm& form = started_form();
    session->press(Key::Down, false, /*alt=*/true);
    ASSERT_TRUE(form.drive1.dropped_down());
    // Four entries, straight below the list and over the directory list.
    const std::vector<std::string> expected{"A:", kDriveC, "D:", kDriveF};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(overlay_row(kDriveRow + 1 + i), padded(expected[static_cast<std::size_t>(i)]));
    }
    // A border left, right and below sets the entries apart from the white
    // directory list they cover.
    const int left = kListLeft - 1;
    // The frame lies outside the list's own columns, so 23 cells fit between the corners: 22 of
    // text and the one under the arrow button.
    const int right = kDriveArrowColumn + 1;
    for (int y = kDriveRow + 1; y <= kDriveRow + 4; ++y) {
        EXPECT_EQ(session->cell(left, y).ch, runtime::glyph::kVertical) << "row " << y;
        EXPECT_EQ(session->cell(right, y).ch, runtime::glyph::kVertical) << "row " << y;
    }
    const std::string bottom = session->row(kDriveRow + 5);
    // row() gives plain char, which may be signed, so the glyph is converted to char to let codes
    // above 127 compare equal.
    EXPECT_EQ(bottom[left], static_cast<char>(runtime::glyph::kBottomLeft)) << "only four rows";
    EXPECT_EQ(bottom.substr(kListLeft, 23), std::string(23, '\xC4'));
    EXPECT_EQ(bottom[right], static_cast<char>(runtime::glyph::kBottomRight));
    EXPECT_EQ(session->cell(left, kDriveRow).ch, ' ') << "open towards the list";
    // The selected drive is highlighted.
    EXPECT_EQ(session->cell(kListLeft, kDriveRow + 2).back, Colour::Black);
    EXPECT_EQ(session->cell(kListLeft, kDriveRow + 1).back, Colour::BrightWhite);

    // A click on the border belongs to the drop-down: it picks nothing and
    // does not reach the directory list under it.
    for (const runtime::Point p :
         {runtime::Point{left, kDriveRow + 3}, runtime::Point{kListLeft + 3, kDriveRow + 5}}) {
        session->click(p.x, p.y);
        EXPECT_TRUE(form.drive1.dropped_down()) << p.x << "," << p.y;
        EXPECT_TRUE(form.drive1.has_focus()) << p.x << "," << p.y;
    }
    EXPECT_TRUE(form.log.empty());
}

TEST_F(DriveListTest, DropDownKeys) {
    // Keys in the open drop-down move only a highlight; the selection and Change wait for Enter.
    // Three Downs from C: go to D:, F: and F: again, yet Enter runs Change once. Esc and Alt+Up
    // drop the highlight.
    struct Case {
        const char* name;
        std::vector<runtime::KeyEvent> keys;  // after Alt+Down
        std::string drive;
        std::size_t changes;
    };
    const Case cases[] = {
        {"Down Enter", {{.key = Key::Down}, {.key = Key::Enter}}, "D:", 1},
        {"Down Down Down Down Enter",
         {{.key = Key::Down}, {.key = Key::Down}, {.key = Key::Down}, {.key = Key::Enter}},
         kDriveF,
         1},
        {"Up Up Enter", {{.key = Key::Up}, {.key = Key::Up}, {.key = Key::Enter}}, "A:", 1},
        {"Down Esc", {{.key = Key::Down}, {.key = Key::Escape}}, kDriveC, 0},
        {"Enter on the selected one", {{.key = Key::Enter}}, kDriveC, 0},
        {"End Enter", {{.key = Key::End}, {.key = Key::Enter}}, kDriveF, 1},
        {"a letter moves the highlight only",
         {{.key = Key::Character, .ch = 'd'}, {.key = Key::Escape}},
         kDriveC,
         0},
        {"Alt+Up closes", {{.key = Key::Down}, {.key = Key::Up, .alt = true}}, kDriveC, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListsForm& form = started_form();
        session->press(Key::Down, false, /*alt=*/true);
        for (const runtime::KeyEvent& key : c.keys) {
            // Checked before each key, so that only the last key of a case can be the one that
            // closes the drop-down.
            EXPECT_TRUE(form.drive1.dropped_down());
            session->send(key);
        }
        EXPECT_FALSE(form.drive1.dropped_down());
        EXPECT_EQ(form.drive1.drive(), c.drive);
        EXPECT_EQ(form.log.size(), c.changes);
        // While open, this row starts with "A: "; blanks show that the form beneath was redrawn.
        EXPECT_EQ(overlay_row(kDriveRow + 1, 3), "   ") << "the drop-down is gone";
        EXPECT_EQ(shown_drive(), padded(c.drive));
    }
}

TEST_F(DriveListTest, MouseOpensPicksAndCloses) {
    ListsForm& form = started_form();
    session->click(kDriveArrowColumn, kDriveRow);
    ASSERT_TRUE(form.drive1.dropped_down());
    session->click(kDriveArrowColumn, kDriveRow);
    EXPECT_FALSE(form.drive1.dropped_down()) << "the arrow toggles";

    session->click(kDriveArrowColumn, kDriveRow);
    session->click(kListLeft + 5, kDriveRow + 4);  // "F: [...]"
    EXPECT_FALSE(form.drive1.dropped_down());
    EXPECT_EQ(form.drive1.drive(), kDriveF);
    EXPECT_EQ(form.log, std::vector<std::string>{"drive " + kDriveF});
    EXPECT_TRUE(form.drive1.has_focus());

    session->click(kDriveArrowColumn, kDriveRow);
    // Picking the selected drive closes the drop-down without a second Change.
    session->click(kListLeft, kDriveRow + 4);  // the selected one again
    EXPECT_FALSE(form.drive1.dropped_down());
    EXPECT_EQ(form.log.size(), 1U);

    // A click on the bare form closes it and picks nothing.
    session->click(kDriveArrowColumn, kDriveRow);
    session->click(60, 20);
    EXPECT_FALSE(form.drive1.dropped_down());
    EXPECT_EQ(overlay_row(kDriveRow + 1, 3), "   ");
    EXPECT_EQ(form.drive1.drive(), kDriveF);
    EXPECT_EQ(form.log.size(), 1U);
}

TEST_F(DriveListTest, LosingTheFocusClosesTheDropDown) {
    ListsForm& form = started_form();
    session->press(Key::Down, false, /*alt=*/true);
    // The open drop-down does not hold on to Tab: the focus moves on, and the selection stays as
    // it was.
    session->press(Key::Tab);
    EXPECT_TRUE(form.dir1.has_focus());
    EXPECT_FALSE(form.drive1.dropped_down());
    EXPECT_EQ(form.drive1.drive(), kDriveC);
    EXPECT_TRUE(form.log.empty());
}

TEST_F(DriveListTest, LongDropDownScrollsEightAtATime) {
    for (char letter = 'G'; letter <= 'P'; ++letter) {
        dos.add_drive(letter);
    }
    // A C D F G..P: fourteen drives.
    ListsForm& form = started_form();
    session->press(Key::Down, false, /*alt=*/true);
    const int top = kDriveRow + 1;
    const int bar = kDriveArrowColumn;
    EXPECT_EQ(overlay_row(top, 21), padded("A:", 21));
    EXPECT_EQ(overlay_row(top + 7, 21), padded("J:", 21));
    EXPECT_EQ(session->row(top + 8).substr(kListLeft, 3), "\xC4\xC4\xC4")
        << "at most eight rows, then the border";
    EXPECT_EQ(session->cell(bar, top).ch, runtime::glyph::kArrowUp);
    EXPECT_EQ(session->cell(bar, top + 7).ch, runtime::glyph::kArrowDown);

    session->press(Key::End);
    // With fourteen entries and eight rows, the furthest scroll hides six, A to H, so I: comes to
    // the top and P: to the last row.
    EXPECT_EQ(overlay_row(top, 21), padded("I:", 21));
    EXPECT_EQ(overlay_row(top + 7, 21), padded("P:", 21));
    EXPECT_EQ(session->cell(kListLeft, top + 7).back, Colour::Black) << "P: highlighted";

    session->click(bar, top);  // the up arrow scrolls, the drop-down stays open
    EXPECT_TRUE(form.drive1.dropped_down());
    EXPECT_EQ(overlay_row(top, 21), padded("H:", 21));

    // The scroll moved the view by one, to H: through O:, but not the highlight. Enter therefore
    // picks P: although it is out of view.
    session->press(Key::Enter);
    EXPECT_EQ(form.drive1.drive(), "P:");
}

// A drive list on the last row: its drop-down opens above it.
runtime::DriveListSettings bottom_row() {
    // Row 24 is the last of the screen, so there is no room below. With a width of 20 from column
    // 0, the arrow button is in column 19, where the test clicks.
    return {.top = 24, .width = 20, .height = 1};
}

class BottomDriveForm : public runtime::Form {
  public:
    explicit BottomDriveForm(runtime::Application& app)
        : Form(app, "BOTTOM", runtime::FormSettings{}) {}
    runtime::DriveList drive{*this, bottom_row()};
};

TEST_F(DriveListTest, DropDownOnTheLastRowOpensAbove) {
    // Replaces the fixture's session so that BottomDriveForm can be the start-up form; the drives
    // stay, as they belong to dos.
    session = std::make_unique<runtime::headless::HeadlessSession>(dos);
    session->start<BottomDriveForm>();
    session->click(19, 24);
    // Four entries end on row 23, right above the list, so they start on row 20 and the border
    // takes row 19. The order still runs downwards from A:.
    EXPECT_EQ(session->row(19).substr(0, 2), "\xC4\xC4") << "the border above";
    EXPECT_EQ(session->row(20).substr(0, 2), "A:");
    EXPECT_EQ(session->row(23).substr(0, 2), "F:");
    session->click(3, 20);
    EXPECT_EQ(session->app().find<BottomDriveForm>()->drive.drive(), "A:");
}

}  // namespace
