/*
 * Drives a directory list on a form by keys, mouse and path assignments, and checks its path, its
 * rows on the screen, its highlight and the Change events it raises. The first tests run on a fake
 * DOS that counts the listings of each directory; later ones use real temporary folders, and the
 * last a disk with coarse file times. loaded_form serves tests of the properties, while
 * started_form also puts the form on the screen with the focus on the list, so that rows and
 * highlight can be read back. A test picks the current directory before it makes the form, because
 * the list takes its first path from there. The form's log gets "dir " and the path for each
 * Change, which shows both that the event ran and how often.
 */
#include "forms/dir_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dos/host_dos.h"
#include "headless/headless_backend.h"
#include "headless/headless_session.h"
#include "screen/glyphs.h"
#include "tests/forms/list_test_support.h"
#include "tests/support/coarse_disk.h"
#include "tests/support/error_of.h"
#include "tests/support/settled_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using lists_test::FakeDos;
using lists_test::kListLeft;
using lists_test::kListTop;
using lists_test::kListWidth;
using lists_test::kScrollColumn;
using lists_test::ListsForm;
using lists_test::numbered;
using runtime::Colour;
using runtime::Key;
using testing_support::error_of;
using testing_support::TempFolder;
namespace glyph = runtime::glyph;

// The height of the list on the form. The scrolling tests build on it: a page is six entries, and
// the last possible top entry is the entry count less six.
constexpr int kListRows = 6;

// "C:\" + fourteen names of eight letters: exactly 128 characters.
std::string path_of_128_characters() {
    // The sum is 3 for the root, 14 * 8 = 112 for the names and 13 backslashes between them. The
    // first name gets no backslash since the root already ends in one.
    std::string path = "C:\\";
    for (int level = 0; level < 14; ++level) {
        path += (level == 0 ? "" : "\\") + numbered("LEVEL", level, 2) + "X";
    }
    return path;
}

// What a row of the list shows: the indent, the directory's look, its name.
std::string open_row(int indent, const std::string& name) {
    return std::string(static_cast<std::size_t>(indent), ' ') +
           static_cast<char>(glyph::kTriangleDown) + " " + name;
}
std::string closed_row(int indent, const std::string& name) {
    return std::string(static_cast<std::size_t>(indent), ' ') + '\x10' + " " + name;
}
// Fills with spaces or cuts, so the result has exactly the given width and compares equal to a
// slice of a screen row.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// A: a floppy drive without a disk; C: with C:\FOO\BAR\{ONE,TWO} and
// C:\SENTRIVO, current directory C:\FOO; D: with D:\DATA, its current one.
class DirListTest : public lists_test::ListsTest {
  protected:
    // Both calls at the end are needed: the first gives D: a current directory of its own, the
    // second makes C:\FOO current and leaves C: as the current drive. The cases with a drive alone
    // or an empty path resolve against these.
    DirListTest() {
        dos.add_drive('A', dos::DriveKind::Removable);
        dos.set_not_ready('A');
        dos.add_drive('C', dos::DriveKind::Fixed, "SYSTEM");
        dos.add_drive('D', dos::DriveKind::Fixed, "DATA DISK");
        dos.add_directory("C:\\FOO\\BAR\\ONE");
        dos.add_directory("C:\\FOO\\BAR\\TWO");
        dos.add_directory("C:\\SENTRIVO");
        dos.add_directory("D:\\DATA");
        dos.set_current_directory("D:\\DATA");
        dos.set_current("C:\\FOO");
    }

    // The form running, with the focus on the directory list.
    ListsForm& started_form() {
        // Hides the function of the same name in the base, which it calls first. One Tab then
        // brings the focus to the list; without it the list would show no highlight and get no
        // keys.
        ListsForm& form = ListsTest::started_form();
        session->press(Key::Tab);
        EXPECT_TRUE(form.dir1.has_focus());
        return form;
    }
    // The rows of the list, without the scroll bar's column when it has one.
    std::vector<std::string> shown_rows(int width = kListWidth) const {
        // Reads all six rows, blank ones included, so a test also notices rows left over below the
        // last entry. Lists with a scroll bar pass a width one less, as the bar stands in the last
        // column.
        std::vector<std::string> rows;
        for (int y = kListTop; y < kListTop + kListRows; ++y) {
            rows.push_back(session->row(y).substr(kListLeft, static_cast<std::size_t>(width)));
        }
        return rows;
    }
    // Brings the expected rows to the form shown_rows returns: missing rows become blank ones, and
    // each row gets the full width. Three entries thus turn into three padded rows and three rows
    // of spaces.
    static std::vector<std::string> padded_rows(std::vector<std::string> rows,
                                                int width = kListWidth) {
        rows.resize(kListRows);
        for (std::string& row : rows) {
            row = padded(row, static_cast<std::size_t>(width));
        }
        return rows;
    }
    // The list row in inverted colours, or -1.
    int highlighted_row() const {
        // Looks at the first column of each row, where a black background marks the highlight. A
        // second such row fails the test but does not stop it, and the later row is then returned.
        int found = -1;
        for (int row = 0; row < kListRows; ++row) {
            if (session->cell(kListLeft, kListTop + row).back == Colour::Black) {
                EXPECT_EQ(found, -1) << "two rows highlighted";
                found = row;
            }
        }
        return found;
    }
};

// The cases show how a value is read: blanks, tabs and bracketed text drop out, case does not
// matter, and one backslash at the end is allowed but two are not. "C: [SYSTEM]" is therefore the
// same as "C:" and gives the current directory of the drive, C:\FOO.
TEST_F(DirListTest, AssigningThePath) {
    const std::string long_path = path_of_128_characters();
    ASSERT_EQ(long_path.size(), 128U);
    dos.add_directory(long_path);

    struct Case {
        std::string value;
        std::string path;  // shown afterwards
        int error;         // 0 when the assignment succeeds
    };
    // Differs from the current directory C:\FOO on purpose. A refused value must leave this path
    // in place, and "bar" giving C:\FOO\BAR shows that a relative path starts from the drive's
    // current directory and not from the path the list had.
    const std::string before = "C:\\SENTRIVO";
    const Case cases[] = {
        {"C:\\FOO\\BAR", "C:\\FOO\\BAR", 0},
        {"c:\\foo\\bar", "C:\\FOO\\BAR", 0},
        {" C:\\FO O\t\\BAR\t ", "C:\\FOO\\BAR", 0},
        {"C:\\FOO\\BAR\\", "C:\\FOO\\BAR", 0},
        {"C:\\", "C:\\", 0},
        {"c:", "C:\\FOO", 0},  // a drive alone: its current directory
        {"", "C:\\FOO", 0},    // nothing: the current drive's
        {"C: [SYSTEM]", "C:\\FOO", 0},
        {"D: [DATA DISK]", "D:\\DATA", 0},
        {"D:\\", "D:\\", 0},
        {"C:\\[was here]FOO\\[and here]BAR", "C:\\FOO\\BAR", 0},
        {"C:\\FOO[unclosed", "C:\\FOO", 0},
        {"bar", "C:\\FOO\\BAR", 0},  // relative to the drive's current directory
        {"\\sentrivo", "C:\\SENTRIVO", 0},
        {long_path + "\\X", long_path, 0},  // only 128 characters count
        {"C:\\NOPE", before, dos::err::kPathNotFound},
        {"C:\\FOO\\BAR\\ONE\\", "C:\\FOO\\BAR\\ONE", 0},
        {"C:\\FOO\\\\", before, dos::err::kPathNotFound},
        {"A:", before, dos::err::kDiskNotReady},
        {"a:\\x", before, dos::err::kDiskNotReady},
        {"A: [FLOPPY]", before, dos::err::kDiskNotReady},
        {"Q:\\", before, dos::err::kDeviceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value \"" + c.value + "\"");
        ListsForm& form = loaded_form();
        form.dir1.set_path(before);
        // Setting the starting path has already logged a Change of its own, which must not count
        // for the case under test.
        form.log.clear();
        // error_of gives 0 for an assignment that goes through, so one comparison covers both the
        // accepted and the refused values.
        EXPECT_EQ(error_of([&] { form.dir1.set_path(c.value); }), c.error);
        EXPECT_EQ(form.dir1.path(), c.path);
        if (c.error == 0) {
            EXPECT_EQ(form.log, std::vector<std::string>{"dir " + c.path});
        } else {
            EXPECT_TRUE(form.log.empty()) << "Change ran after a failure";
        }
        // Testing a directory leaves every drive's current directory as it was.
        EXPECT_EQ(dos.current_drive(), 'C');
        EXPECT_EQ(dos.current_directory('C'), "C:\\FOO");
        EXPECT_EQ(dos.current_directory('D'), "D:\\DATA");
    }
}

// The path is C:\FOO from the start, so neither assignment moves the list, yet both raise Change.
// The second entry also shows that the event sees the path in its normal spelling and not as it
// was typed.
TEST_F(DirListTest, ChangeRunsAlsoWhenThePathStaysTheSame) {
    ListsForm& form = loaded_form();
    EXPECT_EQ(form.dir1.path(), "C:\\FOO");
    form.dir1.set_path("C:\\FOO");
    form.dir1.set_path("c:\\foo\\");
    EXPECT_EQ(form.log, (std::vector<std::string>{"dir C:\\FOO", "dir C:\\FOO"}));
}

// Repeated assignments reuse the rows already read for as long as the directory has not changed,
// whatever the spelling of the path. Change does not depend on this and runs each time.
TEST_F(DirListTest, AnUnchangedDirectoryIsListedOnceAndAChangedOneAgain) {
    ListsForm& form = loaded_form();
    form.dir1.set_path("C:\\FOO\\BAR");
    form.dir1.set_path("c:\\foo\\bar\\");
    form.dir1.set_path("C:\\FOO\\BAR");
    EXPECT_EQ(dos.listings("C:\\FOO\\BAR"), 1);
    EXPECT_EQ(form.log.size(), 3U) << "Change runs for every assignment";

    dos.add_directory("C:\\FOO\\BAR\\THREE");
    form.dir1.set_path("C:\\FOO\\BAR");
    EXPECT_EQ(dos.listings("C:\\FOO\\BAR"), 2);
    // The entries are now C:\, FOO, BAR, ONE, THREE, TWO: three of the chain and three
    // subdirectories in order of name, which puts TWO at index 5. Once ONE is removed, THREE moves
    // up to index 3.
    EXPECT_EQ(form.dir1.entry_count(), 6U);
    EXPECT_EQ(form.dir1.entry_path(5), "C:\\FOO\\BAR\\TWO");

    dos.remove_directory("C:\\FOO\\BAR\\ONE");
    form.dir1.set_path("C:\\FOO\\BAR");
    EXPECT_EQ(dos.listings("C:\\FOO\\BAR"), 3);
    EXPECT_EQ(form.dir1.entry_path(3), "C:\\FOO\\BAR\\THREE");
}

// Loading a form does not read its start directory, so a program that sets another path first does
// not pay for that listing. Coming back later reads it once, and the second assignment reuses the
// result.
TEST_F(DirListTest, TheStartUpDirectoryIsListedOnlyWhenShown) {
    ListsForm& form = loaded_form();
    form.dir1.set_path("C:\\SENTRIVO");
    EXPECT_EQ(dos.listings("C:\\FOO"), 0) << "moved before it was shown";
    form.dir1.set_path("C:\\FOO");
    form.dir1.set_path("C:\\FOO");
    EXPECT_EQ(dos.listings("C:\\FOO"), 1);
}

// The handler must already see the new path, so the list has to store it before it raises Change.
// The handler set here replaces the one that writes the log.
TEST_F(DirListTest, ChangeRunsInsideTheAssignment) {
    ListsForm& form = loaded_form();
    std::string seen;
    form.dir1.on_change = [&] { seen = form.dir1.path(); };
    form.dir1.set_path("C:\\SENTRIVO");
    EXPECT_EQ(seen, "C:\\SENTRIVO");
}

// The indent of an entry is its depth, and the path's own entry is the last of the chain, so
// C:\FOO\BAR is highlighted on row 2 with its subdirectories at indent 3. A directory without
// subdirectories, such as TWO, shows the chain alone.
TEST_F(DirListTest, ShowsTheChainFromTheRootThenTheSubdirectories) {
    struct Case {
        const char* current;
        std::vector<std::string> rows;
        int highlighted;  // the path's own entry
    };
    const Case cases[] = {
        {"C:\\FOO\\BAR",
         {open_row(0, "C:\\"), open_row(1, "FOO"), open_row(2, "BAR"), closed_row(3, "ONE"),
          closed_row(3, "TWO")},
         2},
        {"C:\\", {open_row(0, "C:\\"), closed_row(1, "FOO"), closed_row(1, "SENTRIVO")}, 0},
        {"C:\\FOO\\BAR\\TWO",
         {open_row(0, "C:\\"), open_row(1, "FOO"), open_row(2, "BAR"), open_row(3, "TWO")},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // Must come before the form is started, which takes the path of the list from the current
        // directory.
        dos.set_current(c.current);
        ListsForm& form = started_form();
        EXPECT_EQ(form.dir1.path(), c.current);
        EXPECT_EQ(shown_rows(), padded_rows(c.rows));
        EXPECT_EQ(highlighted_row(), c.highlighted);
        // The top cell of the scroll bar's column is enough to tell: a bar would have its up arrow
        // there.
        EXPECT_NE(session->cell(kScrollColumn, kListTop).ch, glyph::kArrowUp)
            << "no scroll bar when everything fits";
    }
}

TEST_F(DirListTest, HighlightOnlyWhileFocused) {
    dos.set_current("C:\\FOO\\BAR");
    started_form();
    EXPECT_EQ(highlighted_row(), 2);
    session->press(Key::Tab);
    EXPECT_EQ(highlighted_row(), -1);
}

// Up, Down and Home move just the highlight; Enter makes the highlighted entry the path. Opening
// ONE lengthens the chain to four rows with the highlight on row 3, so two steps up reach FOO on
// row 1.
TEST_F(DirListTest, EnterOpensTheHighlightedDirectory) {
    dos.set_current("C:\\FOO\\BAR");
    ListsForm& form = started_form();

    session->press(Key::Down);  // ONE
    EXPECT_EQ(highlighted_row(), 3);
    EXPECT_TRUE(form.log.empty()) << "moving the highlight changes nothing";
    session->press(Key::Enter);
    EXPECT_EQ(form.dir1.path(), "C:\\FOO\\BAR\\ONE");
    EXPECT_EQ(shown_rows(), padded_rows({open_row(0, "C:\\"), open_row(1, "FOO"),
                                         open_row(2, "BAR"), open_row(3, "ONE")}));
    EXPECT_EQ(highlighted_row(), 3);

    session->press(Key::Up);
    session->press(Key::Up);  // FOO
    session->press(Key::Enter);
    EXPECT_EQ(form.dir1.path(), "C:\\FOO");

    session->press(Key::Home);
    session->press(Key::Up);  // stays on the root
    session->press(Key::Enter);
    EXPECT_EQ(form.dir1.path(), "C:\\");
    EXPECT_EQ(form.log,
              (std::vector<std::string>{"dir C:\\FOO\\BAR\\ONE", "dir C:\\FOO", "dir C:\\"}));
    EXPECT_EQ(dos.current_directory('C'), "C:\\FOO\\BAR") << "the list never moves DOS";
}

// A click moves the highlight and a double click opens the entry. The list has five entries on
// rows 0 to 4, so row 5 is empty and neither kind of click may do anything there.
TEST_F(DirListTest, ClickHighlightsAndDoubleClickOpens) {
    dos.set_current("C:\\FOO\\BAR");
    ListsForm& form = started_form();

    session->click(kListLeft + 10, kListTop + 4);  // TWO
    EXPECT_EQ(highlighted_row(), 4);
    EXPECT_EQ(form.dir1.path(), "C:\\FOO\\BAR");
    session->click(kListLeft + 10, kListTop + 5);  // below the last entry
    EXPECT_EQ(highlighted_row(), 4);
    session->double_click(kListLeft + 10, kListTop + 5);
    EXPECT_TRUE(form.log.empty());

    session->double_click(kListLeft + 2, kListTop + 1);  // FOO
    EXPECT_EQ(form.dir1.path(), "C:\\FOO");
    EXPECT_EQ(form.log, std::vector<std::string>{"dir C:\\FOO"});
    EXPECT_EQ(shown_rows(),
              padded_rows({open_row(0, "C:\\"), open_row(1, "FOO"), closed_row(2, "BAR")}));

    // After FOO was opened, BAR is its subdirectory on row 2, so the same row that held an open
    // directory of the chain before now holds a closed one.
    session->double_click(kListLeft + 4, kListTop + 2);  // BAR
    EXPECT_EQ(form.dir1.path(), "C:\\FOO\\BAR");
}

// One way for an open to fail. break_it changes the disk after the list was read, and rows_after
// is what the list must show once the open was refused.
struct RefusedOpenCase {
    const char* name;
    std::function<void(FakeDos&)> break_it;
    std::vector<std::string> rows_after;
    // googletest finds this by argument type and prints the name in its messages in place of the
    // raw bytes of the struct.
    friend void PrintTo(const RefusedOpenCase& c, std::ostream* out) { *out << c.name; }
};

class DirListRefusedOpenTest : public DirListTest,
                               public ::testing::WithParamInterface<RefusedOpenCase> {};

// The user opens a directory the list can no longer read: the open is
// refused, the list shows its directory as it is now, and the program goes on.
TEST_P(DirListRefusedOpenTest, KeepsTheDirectoryAndTheProgramGoesOn) {
    dos.set_current("C:\\FOO\\BAR");
    ListsForm& form = started_form();
    session->press(Key::Down);  // ONE
    // The list still shows ONE as it was read, so Enter works on an entry that the disk no longer
    // backs. Breaking the disk any earlier would change the rows the highlight moves over.
    GetParam().break_it(dos);
    session->press(Key::Enter);
    EXPECT_FALSE(session->find("Press any key").has_value()) << "no unhandled-error report";
    EXPECT_EQ(form.dir1.path(), "C:\\FOO\\BAR");
    EXPECT_TRUE(form.log.empty()) << "no Change";
    EXPECT_EQ(shown_rows(), padded_rows(GetParam().rows_after));
    // The highlight keeps its row in both cases, though not its entry: with ONE gone, row 3 holds
    // TWO.
    EXPECT_EQ(highlighted_row(), 3);
}

// A removed directory disappears because its parent can still be read again. With the drive not
// ready nothing can be read, so the old rows stay.
INSTANTIATE_TEST_SUITE_P(
    Opens, DirListRefusedOpenTest,
    ::testing::Values(RefusedOpenCase{"DirectoryRemoved",
                                      [](FakeDos& d) { d.remove_directory("C:\\FOO\\BAR\\ONE"); },
                                      {open_row(0, "C:\\"), open_row(1, "FOO"), open_row(2, "BAR"),
                                       closed_row(3, "TWO")}},
                      RefusedOpenCase{"DriveNotReady",
                                      [](FakeDos& d) { d.set_not_ready('C'); },
                                      {open_row(0, "C:\\"), open_row(1, "FOO"), open_row(2, "BAR"),
                                       closed_row(3, "ONE"), closed_row(3, "TWO")}}),
    [](const ::testing::TestParamInfo<RefusedOpenCase>& param_info) {
        return param_info.param.name;
    });

// The handler throws the same error that a missing directory gives. The list may therefore swallow
// errors of its own reading alone and not go by the number, or a fault in the program's Change
// procedure would go unseen.
TEST_F(DirListTest, AnErrorOfTheChangeProcedureWhileOpeningReachesTheReport) {
    dos.set_current("C:\\FOO\\BAR");
    ListsForm& form = started_form();
    form.dir1.on_change = [] { throw dos::RunError(dos::err::kPathNotFound); };
    session->press(Key::Down);
    session->press(Key::Enter);
    EXPECT_TRUE(session->find("Path not found in module LISTS").has_value());
    // The report waits for a key, and the program ends after it with exit code 255.
    session->press(Key::Character);
    EXPECT_TRUE(session->ended());
    EXPECT_EQ(session->exit_code(), 255);
}

// The directory exists but its contents cannot be read. An assignment is then refused as a whole:
// it throws, the path stays and Change does not run.
TEST_F(DirListTest, ADirectoryThatCannotBeListed) {
    dos.set_unlistable("C:\\SENTRIVO");
    ListsForm& form = loaded_form();
    EXPECT_THROW(form.dir1.set_path("C:\\SENTRIVO"), dos::RunError);
    EXPECT_EQ(form.dir1.path(), "C:\\FOO");
    EXPECT_EQ(dos.current_directory('C'), "C:\\FOO");
    EXPECT_TRUE(form.log.empty());

    // Starting in it: the list shows the chain alone.
    dos.set_current("C:\\SENTRIVO");
    ListsForm& started = loaded_form();
    EXPECT_EQ(started.dir1.path(), "C:\\SENTRIVO");
    EXPECT_EQ(started.dir1.entry_count(), 2U);
}

// Twenty subdirectories and the two entries of the chain make 22 entries on six rows, so the list
// scrolls and its last top entry is 22 - 6 = 16.
class DirListScrollTest : public DirListTest {
  protected:
    DirListScrollTest() {
        for (int i = 0; i < 20; ++i) {
            dos.add_directory("C:\\BIG\\" + numbered("S", i, 2));
        }
        dos.set_current("C:\\BIG");
    }
    static std::string sub(int i) { return closed_row(2, numbered("S", i, 2)); }
    // Entries 0 and 1 are the chain, 2.. the subdirectories S00..S19.
    std::vector<std::string> rows_from(int first) const {
        // Works out the six rows from the number of the top entry. Entry 20, for example, is
        // subdirectory S18, as the chain takes the first two numbers.
        std::vector<std::string> rows;
        for (int entry = first; entry < first + kListRows; ++entry) {
            rows.push_back(entry == 0   ? open_row(0, "C:\\")
                           : entry == 1 ? open_row(1, "BIG")
                                        : sub(entry - 2));
        }
        return padded_rows(rows, kListWidth - 1);
    }
    std::vector<std::string> shown() const { return shown_rows(kListWidth - 1); }
    // Searches between the two arrows, on rows 1 to 4, and gives -1 when there is no thumb.
    int thumb_row() const {
        for (int row = 1; row < kListRows - 1; ++row) {
            if (session->cell(kScrollColumn, kListTop + row).ch == glyph::kFullBlock) {
                return row;
            }
        }
        return -1;
    }
};

TEST_F(DirListScrollTest, ScrollBarAndKeys) {
    ListsForm& form = started_form();
    EXPECT_EQ(session->cell(kScrollColumn, kListTop).ch, glyph::kArrowUp);
    EXPECT_EQ(session->cell(kScrollColumn, kListTop + kListRows - 1).ch, glyph::kArrowDown);
    EXPECT_EQ(thumb_row(), 1);
    EXPECT_EQ(shown(), rows_from(0));

    struct Step {
        Key key;
        int first;        // entry on the top row
        int highlighted;  // row of the highlight
    };
    // The list scrolls just far enough to keep the highlight in view. End puts it on entry 21 with
    // 16 on top; PageUp goes six back to 15, which becomes the top row; after Up to 14, PageDown
    // reaches 20, now on the bottom row with 15 on top. At the last entry Down changes nothing.
    const Step steps[] = {
        {Key::End, 16, 5},  {Key::PageUp, 15, 0}, {Key::Up, 14, 0},  {Key::PageDown, 15, 5},
        {Key::Down, 16, 5}, {Key::Down, 16, 5},   {Key::Home, 0, 0}, {Key::PageDown, 1, 5},
    };
    for (const Step& step : steps) {
        session->press(step.key);
        EXPECT_EQ(shown(), rows_from(step.first));
        EXPECT_EQ(highlighted_row(), step.highlighted);
    }
    EXPECT_EQ(form.dir1.path(), "C:\\BIG");
    EXPECT_TRUE(form.log.empty());
}

// The mouse on the scroll bar moves the view and not the highlight, unlike the keys. The highlight
// starts on BIG, entry 1, so one line down brings it to row 0.
TEST_F(DirListScrollTest, ScrollBarByMouse) {
    ListsForm& form = started_form();
    const int bottom = kListTop + kListRows - 1;
    session->click(kScrollColumn, bottom);  // down arrow: one line
    EXPECT_EQ(shown(), rows_from(1));
    EXPECT_EQ(highlighted_row(), 0) << "the highlight stays on its entry";
    session->click(kScrollColumn, kListTop);  // up arrow
    EXPECT_EQ(shown(), rows_from(0));
    session->click(kScrollColumn, bottom - 1);  // the track below the thumb: a page
    EXPECT_EQ(shown(), rows_from(6));
    // The drag has to start on the thumb's present row, which is read from the screen as the page
    // step may have moved it. Row 4 is the last place of the thumb and stands for the last top
    // entry, 16.
    session->drag(kScrollColumn, kListTop + thumb_row(), kScrollColumn, bottom - 1);
    EXPECT_EQ(shown(), rows_from(16)) << "the thumb dragged to the end";
    EXPECT_EQ(thumb_row(), kListRows - 2);
    session->send(runtime::MouseEvent{
        .action = runtime::MouseAction::WheelUp, .x = kListLeft + 1, .y = kListTop});
    EXPECT_EQ(shown(), rows_from(15));

    // The wheel left entry 15 on top, so row 5 is entry 20, and less the two of the chain that is
    // S18.
    session->double_click(kListLeft + 3, kListTop + 5);  // S18
    EXPECT_EQ(form.dir1.path(), "C:\\BIG\\S18");
}

// Checks that the count, the jump to the end and opening still work with a very large directory.
// The names have five digits so that their order by name is also their order by number.
TEST_F(DirListTest, HundredThousandSubdirectories) {
    constexpr int kCount = 100'000;
    for (int i = 0; i < kCount; ++i) {
        dos.add_directory("C:\\HUGE\\" + numbered("D", i, 5));
    }
    dos.set_current("C:\\HUGE");
    ListsForm& form = started_form();
    EXPECT_EQ(form.dir1.entry_count(), static_cast<std::size_t>(kCount) + 2);
    session->press(Key::End);
    EXPECT_EQ(shown_rows(kListWidth - 1).back(), padded(closed_row(2, "D99999"), kListWidth - 1));
    session->press(Key::Enter);
    EXPECT_EQ(form.dir1.path(), "C:\\HUGE\\D99999");
    // The chain is now C:\, HUGE and D99999 with the highlight on the last, so one step up and
    // Enter lead back to the big directory.
    session->press(Key::Up);
    session->press(Key::Enter);
    EXPECT_EQ(form.dir1.entry_count(), static_cast<std::size_t>(kCount) + 2);
}

// The services hand out a big folder's names in no order, as the host does:
// at every step the list shows the rows of the fully sorted list.
TEST_F(DirListTest, ABigFolderShowsTheRowsOfAFullSortAtEveryStep) {
    constexpr int kCount = 5'000;
    constexpr int kEntries = kCount + 2;  // with "C:\" and "HUGE"
    for (int i = 0; i < kCount; ++i) {
        dos.add_directory("C:\\HUGE\\" + numbered("D", i, 4));
    }
    dos.set_current("C:\\HUGE");
    ListsForm& form = started_form();
    // Computes the expected rows from the entry numbers alone, so they do not depend on the order
    // in which the names arrive. The four digits keep name order and number order the same.
    const auto rows_from = [](int first) {
        std::vector<std::string> rows;
        for (int entry = first; entry < first + kListRows; ++entry) {
            rows.push_back(entry == 0   ? open_row(0, "C:\\")
                           : entry == 1 ? open_row(1, "HUGE")
                                        : closed_row(2, numbered("D", entry - 2, 4)));
        }
        return padded_rows(rows, kListWidth - 1);
    };
    EXPECT_EQ(shown_rows(kListWidth - 1), rows_from(0));
    struct Step {
        Key key;
        int first;  // entry on the top row
    };
    // The highlight starts on HUGE, entry 1. PageDown takes it to 7, 13 and 19, which puts 2, 8
    // and 14 on top. The jumps to the end and back reach parts of the list that the steps before
    // them have not shown.
    const Step steps[] = {
        {Key::PageDown, 2},
        {Key::PageDown, 8},
        {Key::PageDown, 14},
        {Key::End, kEntries - kListRows},
        {Key::PageUp, kEntries - kListRows - 1},
        {Key::Up, kEntries - kListRows - 2},
        {Key::Home, 0},
        {Key::Down, 0},
        {Key::PageDown, 2},
        {Key::End, kEntries - kListRows},
    };
    for (const Step& step : steps) {
        session->press(step.key);
        EXPECT_EQ(shown_rows(kListWidth - 1), rows_from(step.first)) << "top " << step.first;
    }
    // The highlight is on the last entry, 5001, which is name 4999 once the two entries of the
    // chain are taken off.
    session->press(Key::Enter);
    EXPECT_EQ(form.dir1.path(), "C:\\HUGE\\D4999");
}

// The same rules on real folders: C: with foo\bar, foo\baz, sentrivo and a
// file, current folder foo; A: a floppy drive whose disk is out.
class DirListOnHostFoldersTest : public ::testing::Test {
  protected:
    DirListOnHostFoldersTest() {
        std::filesystem::create_directories(root / "c" / "foo" / "bar");
        std::filesystem::create_directories(root / "c" / "foo" / "baz");
        std::filesystem::create_directories(root / "c" / "sentrivo");
        std::ofstream(root / "c" / "foo" / "readme.txt") << "not a directory\r\n";
        // The folder "floppy" is not created here, and that is what makes the drive count as not
        // ready. A test that wants the disk in creates it.
        dos::Drive a{.letter = 'A',
                     .kind = dos::DriveKind::Removable,
                     .label = "",
                     .network_name = "",
                     .host_root = root / "floppy"};
        dos::Drive c{.letter = 'C',
                     .kind = dos::DriveKind::Fixed,
                     .label = "SYSTEM",
                     .network_name = "",
                     .host_root = root / "c"};
        host = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{a, c}, root / "c" / "foo");
    }

    // Declared before the host, so the folder is there when the host is built and is removed after
    // the host has gone.
    TempFolder root;
    std::unique_ptr<dos::HostDos> host;
};

TEST_F(DirListOnHostFoldersTest, ShowsTheFoldersOfTheCurrentDirectory) {
    runtime::headless::HeadlessSession session(*host);
    session.start<ListsForm>();
    EXPECT_EQ(session.app().find<ListsForm>()->dir1.path(), "C:\\FOO");
    // The four rows are the chain and the two subdirectories. The file readme.txt lies in the same
    // folder and must not show up, and the names on the disk appear in capitals.
    std::vector<std::string> rows;
    for (int y = kListTop; y < kListTop + 4; ++y) {
        rows.push_back(session.row(y).substr(kListLeft, 12));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        padded(open_row(0, "C:\\"), 12), padded(open_row(1, "FOO"), 12),
                        padded(closed_row(2, "BAR"), 12), padded(closed_row(2, "BAZ"), 12)}));
}

TEST_F(DirListOnHostFoldersTest, AssigningThePath) {
    struct Case {
        const char* value;
        const char* path;
        int error;
    };
    const Case cases[] = {
        {"c:\\foo\\bar\\", "C:\\FOO\\BAR", 0},
        {"C: [SYSTEM]", "C:\\FOO", 0},
        {"baz", "C:\\FOO\\BAZ", 0},
        {"C:\\", "C:\\", 0},
        {"C:\\FOO\\README.TXT", "C:\\FOO", dos::err::kPathNotFound},
        {"C:\\NOPE", "C:\\FOO", dos::err::kPathNotFound},
        {"A:", "C:\\FOO", dos::err::kDiskNotReady},
        {"A:\\GAMES", "C:\\FOO", dos::err::kDiskNotReady},
        {"Q:", "C:\\FOO", dos::err::kDeviceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new application for each case, so the list starts from C:\FOO again and a refused
        // value must leave that path. A file such as README.TXT is refused like a name that does
        // not exist.
        runtime::headless::HeadlessBackend backend;
        runtime::Application app(backend, *host);
        ListsForm& form = app.load<ListsForm>();
        EXPECT_EQ(error_of([&] { form.dir1.set_path(c.value); }), c.error);
        EXPECT_EQ(form.dir1.path(), c.path);
        EXPECT_EQ(host->current_directory('C'), "C:\\FOO");
    }
}

using testing_support::wait_until_settled;

TEST_F(DirListOnHostFoldersTest, AFolderChangedOnDiskIsShownAfreshOnAnUnchangedPath) {
    const std::filesystem::path foo = root / "c" / "foo";
    // The times of a folder changed a moment ago cannot prove that a listing is current. Waiting
    // first means that the later assignments are judged by a real difference in the folder.
    wait_until_settled(*host, "C:\\FOO");
    runtime::headless::HeadlessBackend backend;
    runtime::Application app(backend, *host);
    ListsForm& form = app.load<ListsForm>();
    form.dir1.set_path("C:\\FOO");
    ASSERT_EQ(form.dir1.entry_count(), 4U);

    struct Change {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> subdirectories;  // shown afterwards
    };
    // The changes build on each other and their order matters: the folder renamed to "old" is
    // still listed after "baz" is removed, and the last step starts from what is left.
    const Change changes[] = {
        {"a folder made",
         [&] { std::filesystem::create_directory(foo / "new"); },
         {"BAR", "BAZ", "NEW"}},
        {"a folder renamed",
         [&] { std::filesystem::rename(foo / "bar", foo / "old"); },
         {"BAZ", "NEW", "OLD"}},
        {"a folder removed", [&] { std::filesystem::remove(foo / "baz"); }, {"NEW", "OLD"}},
        {"the folder replaced by another of the same name and times",
         [&] {
             // The old folder is moved aside and not deleted, so it still exists beside the new
             // one and its time can be read. The time is copied last, since creating "other"
             // inside the new folder would change it again. A check of the name and write time
             // alone would keep the old rows.
             std::filesystem::rename(foo, root / "c" / "gone");
             std::filesystem::create_directories(foo / "other");
             std::filesystem::last_write_time(
                 foo, std::filesystem::last_write_time(root / "c" / "gone"));
         },
         {"OTHER"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        wait_until_settled(*host, "C:\\FOO");
        form.dir1.set_path("C:\\FOO");
        std::vector<std::string> shown;
        for (std::size_t entry = 2; entry < form.dir1.entry_count(); ++entry) {
            // Entries 0 and 1 are the chain, and the seven characters cut off are "C:\FOO\", which
            // leaves the bare name.
            shown.push_back(form.dir1.entry_path(entry).substr(7));
        }
        EXPECT_EQ(shown, change.subdirectories);
    }
}

TEST_F(DirListOnHostFoldersTest, AFolderChangedWithinTheClockTickIsListedAgain) {
    // A change time in the future stands for a change within the tick of the
    // listing: the next change could keep the same times.
    const std::filesystem::path foo = root / "c" / "foo";
    std::filesystem::last_write_time(
        foo, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    const dos::FolderStamp stamp = host->folder_stamp("C:\\FOO");
    EXPECT_FALSE(dos::vouches(stamp));
    // Two stamps of an untouched folder are compared, and still the first must not hold, because
    // its time is too recent to rule out a further change.
    EXPECT_FALSE(dos::still_holds(stamp, host->folder_stamp("C:\\FOO")));
    std::filesystem::last_write_time(
        foo, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Setting the write time is itself a change to the folder, which POSIX systems record with the
    // present time. Even with a write time one hour back the folder has to settle before its stamp
    // can hold.
    wait_until_settled(*host, "C:\\FOO");
    const dos::FolderStamp settled = host->folder_stamp("C:\\FOO");
    EXPECT_TRUE(dos::still_holds(settled, host->folder_stamp("C:\\FOO")));
}

TEST_F(DirListOnHostFoldersTest, AFloppyReadsOnceItsDiskIsIn) {
    runtime::headless::HeadlessBackend backend;
    runtime::Application app(backend, *host);
    ListsForm& form = app.load<ListsForm>();
    EXPECT_THROW(form.dir1.set_path("A:"), dos::RunError);
    std::filesystem::create_directories(root / "floppy" / "games");
    form.dir1.set_path("a:\\games");
    EXPECT_EQ(form.dir1.path(), "A:\\GAMES");
    EXPECT_EQ(host->current_directory('A'), "A:\\") << "the drive's own directory is restored";
    form.dir1.set_path("A:");
    EXPECT_EQ(form.dir1.path(), "A:\\");
    EXPECT_EQ(form.dir1.entry_count(), 2U);
}

// On a file system that keeps its times to the second, or to two, a folder
// made within the granularity of an earlier change, after the list was read,
// shows when the list is looked at again: by the same path, as after Tab out
// of the path, and from another drive and back, where the listing comes from
// the DOS layer's read of the folder for a missing record.
class DirListOnCoarseTimesTest
    : public ::testing::TestWithParam<testing_support::CoarseFileSystem> {};

TEST_P(DirListOnCoarseTimesTest, AFolderMadeWithinTheGranularityOfTheLastChangeShows) {
    const testing_support::CoarseFileSystem& kind = GetParam();
    testing_support::CoarseDisk disk(kind);
    // A disk of this kind cannot be had on every machine, so the test is skipped with the reason
    // and does not fail.
    if (!disk) {
        GTEST_SKIP() << "no " << kind.type << " disk to test on: " << disk.why();
    }
    const std::filesystem::path install = disk.path() / "install";
    std::filesystem::create_directories(install);
    TempFolder d;
    dos::Drive c_drive;
    c_drive.letter = 'C';
    c_drive.host_root = disk.path();
    dos::Drive d_drive;
    d_drive.letter = 'D';
    d_drive.host_root = d.path();
    dos::HostDos host({c_drive, d_drive}, install);
    runtime::headless::HeadlessBackend backend;
    runtime::Application app(backend, host);
    ListsForm& form = app.load<ListsForm>();

    struct Way {
        const char* what;
        std::function<void()> look_again;
    };
    // The two ways take different paths to the rows: the first asks about the directory the list
    // already holds, the second has left it in between and must fetch it anew.
    const Way ways[] = {
        {"the same path", [&] { form.dir1.set_path("C:\\INSTALL"); }},
        {"another drive and back",
         [&] {
             form.dir1.set_path("D:");
             form.dir1.set_path("C:\\INSTALL");
         }},
    };
    // Gives the modification and status change times in whole seconds. Equal pairs before and
    // after the second folder mean that the times alone cannot tell the two states apart, which is
    // the situation under test.
    const auto times_of = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(install.c_str(), &info), 0);
        return std::pair{info.st_mtim.tv_sec, info.st_ctim.tv_sec};
    };
    // Counts on over both ways and all tries, so each try creates names that do not exist yet,
    // such as ONE0 and TWO0, then ONE1 and TWO1.
    int made = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A try whose changes fell into two periods shows nothing: it is
        // made again.
        bool within_one_period = false;
        for (int attempt = 0; attempt < 5 && !within_one_period; ++attempt) {
            const std::string first = "ONE" + std::to_string(made);
            const std::string second = "TWO" + std::to_string(made++);
            // Starting at the beginning of a period leaves the longest time to fit both changes
            // into it. With a granularity of two seconds the list is read about 1.2 seconds in,
            // which leaves 0.8 seconds for the second folder.
            const std::int64_t start = testing_support::wait_for_new_period(kind.granularity_ns);
            std::filesystem::create_directory(install / first);
            const auto changed = times_of();
            // Late in the period: more than a second after the change on FAT.
            testing_support::wait_until(start + kind.granularity_ns - 800'000'000);
            // Asking for a file that is missing makes the DOS layer read the folder while it holds
            // just the first of the two. If that reading were reused later, the second folder
            // would be absent from the list.
            EXPECT_EQ(error_of([&] { host.open_input("C:\\INSTALL\\DIR.DAT"); }),
                      dos::err::kFileNotFound);
            form.dir1.set_path("C:\\INSTALL");
            std::filesystem::create_directory(install / second);
            // Compares with the times taken right after the first folder was made. If they differ,
            // the second change fell into a later period and the try did not test the hard case.
            within_one_period = times_of() == changed;
            way.look_again();
            std::vector<std::string> shown;
            for (std::size_t entry = 2; entry < form.dir1.entry_count(); ++entry) {
                shown.push_back(form.dir1.entry_path(entry));
            }
            // Checked on every try, also one that crossed into a new period, as the new folder has
            // to show either way.
            EXPECT_TRUE(std::find(shown.begin(), shown.end(), "C:\\INSTALL\\" + second) !=
                        shown.end())
                << second << " is not shown after " << first;
        }
        // Fails if none of the five tries hit the hard case, so the test cannot pass without
        // having tested it.
        EXPECT_TRUE(within_one_period) << "the changes never fell into one period of the times";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, DirListOnCoarseTimesTest,
    ::testing::ValuesIn(testing_support::coarse_file_systems()),
    [](const ::testing::TestParamInfo<testing_support::CoarseFileSystem>& tested) {
        // The type becomes part of the test's name, so types must differ and consist of characters
        // googletest accepts in names.
        return tested.param.type;
    });

}  // namespace
