/*
 * Checks how the drive list, the directory list and the typed path on the location screen follow
 * one another. Picking a drive or opening a directory updates the path text, and leaving the path
 * text moves the directory list, but the drive list does not follow a typed path. When a move
 * fails, a message appears, the directory list stays where it was and the session goes on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

using runtime::Key;

// Starts on the source C:\ so that Dir1 shows C:\ and its subdirectories.
class InstalldFieldsTest : public PlacifyTest {
  protected:
    void SetUp() override {
        write_record("C:\\\r\nC:\\SENTRIVO\r\nF:\r\n");
        start();
        // An ASSERT, because the tests below rely on this starting directory and would otherwise
        // fail in confusing ways.
        ASSERT_EQ(form().Dir1.path(), "C:\\");
    }
    // Types into DirPath and leaves it with Tab.
    void enter_dir_path(std::string_view text) {
        replace_text(form().DirPath, text);
        // The typed text takes effect when the field loses the focus, not while it is typed; Tab
        // moves on to Dir1.
        session().press(Key::Tab);
    }
};

TEST_F(InstalldFieldsTest, SelectingADriveMovesTheListAndThePath) {
    ASSERT_TRUE(form().Drive1.has_focus());
    session().type("d");
    EXPECT_EQ(form().Drive1.drive(), "D: [DATA]");
    EXPECT_EQ(form().Dir1.path(), "D:\\");
    EXPECT_EQ(form().DirPath.text(), "D:\\");
    EXPECT_FALSE(session().find("Error"));
}

TEST_F(InstalldFieldsTest, SelectingAnEmptyFloppyDriveKeepsTheDirectory) {
    session().type("a");
    EXPECT_TRUE(message_shown("Drive Not Ready."));
    session().press(Key::Enter);
    EXPECT_FALSE(session().find("Drive Not Ready."));
    // The drive list keeps the refused choice, so after the message it shows A: while the
    // directory list and the path are still on C:.
    EXPECT_EQ(form().Drive1.drive(), "A:");
    EXPECT_EQ(form().Dir1.path(), "C:\\");
    EXPECT_EQ(form().DirPath.text(), "C:\\");
    ASSERT_FALSE(session().ended());

    // The program goes on: another drive still works.
    session().type("d");
    EXPECT_EQ(form().DirPath.text(), "D:\\");
}

TEST_F(InstalldFieldsTest, OpeningADirectoryInTheListUpdatesDirPath) {
    const runtime::Rect list = form().Dir1.bounds();
    // The entry is searched for by its text within the list's rows, so the test does not depend on
    // its place. The added 1 puts the pointer inside the word.
    std::optional<runtime::Point> entry;
    for (int y = list.top; y < list.bottom() && !entry; ++y) {
        const auto at = session().row(y).find("DISKS");
        if (at != std::string::npos) {
            entry = runtime::Point{static_cast<int>(at) + 1, y};
        }
    }
    ASSERT_TRUE(entry) << "the list shows C:\\DISKS";
    session().double_click(entry->x, entry->y);
    EXPECT_EQ(form().Dir1.path(), "C:\\DISKS");
    EXPECT_EQ(form().DirPath.text(), "C:\\DISKS");
}

// The cases run in one session, each from where the last one ended. They show letters raised to
// capitals, a trailing backslash dropped except at a root, blanks removed even inside the path,
// and a bare D: taken as D:\.
TEST_F(InstalldFieldsTest, LeavingDirPathMovesTheListToTheTypedDirectory) {
    struct Typed {
        const char* text;
        const char* path;
    };
    for (const Typed& t : std::vector<Typed>{{"c:\\disks\\", "C:\\DISKS"},
                                             {" c:\\ tools ", "C:\\TOOLS"},
                                             {"d:\\src", "D:\\SRC"},
                                             {"c:\\", "C:\\"},
                                             {"D:", "D:\\"}}) {
        enter_dir_path(t.text);
        EXPECT_EQ(form().Dir1.path(), t.path) << t.text;
        EXPECT_EQ(form().DirPath.text(), t.path) << t.text;
        EXPECT_TRUE(form().Dir1.has_focus()) << t.text;
    }
    EXPECT_EQ(form().Drive1.drive(), "C:") << "the drive list does not follow the path";
}

TEST_F(InstalldFieldsTest, DoubleClickRightAfterAnEditOfDirPathOpensOnlyWhatWasAimedAt) {
    // The first press leaves DirPath, whose LostFocus shows the typed
    // directory before the press reaches the list. The double-click opens the
    // entry only where the same one is still under the pointer.
    struct Case {
        const char* typed;
        const char* aimed_at;  // the entry on the list's second row, as it stood
        const char* path;
    };
    // Dir1 begins at column 5 and row 7, so this is column 8 of row 8, where the entry's name
    // starts.
    const runtime::Point second_row{form().Dir1.bounds().left + 3, form().Dir1.bounds().top + 1};
    for (const Case& c :
         std::vector<Case>{{"c:\\", "DISKS", "C:\\DISKS"}, {"d:\\", "DISKS", "D:\\"}}) {
        replace_text(form().DirPath, c.typed);
        ASSERT_EQ(session().row(second_row.y).substr(second_row.x, 5), c.aimed_at);
        session().double_click(second_row.x, second_row.y);
        EXPECT_EQ(form().Dir1.path(), c.path) << c.typed;
        EXPECT_EQ(form().DirPath.text(), c.path) << c.typed;
    }
}

TEST_F(InstalldFieldsTest, LeavingDirPathOnAMissingDirectoryReportsIt) {
    // Moving off the root first lets the test tell a list that stayed put from one that fell back
    // to C:\.
    enter_dir_path("c:\\disks");
    enter_dir_path("c:\\nowhere");
    EXPECT_TRUE(message_shown("Path not found"));
    session().press(Key::Enter);
    ASSERT_FALSE(session().ended());
    EXPECT_FALSE(session().find("Path not found"));
    EXPECT_EQ(form().Dir1.path(), "C:\\DISKS");
    EXPECT_EQ(form().DirPath.text(), "c:\\nowhere") << "the typed text stays for correction";
}

TEST_F(InstalldFieldsTest, LeavingDirPathOnAnEmptyFloppyDriveReportsIt) {
    enter_dir_path("a:\\");
    // The wording differs from the drive list's "Drive Not Ready." for the same empty drive.
    EXPECT_TRUE(message_shown("Disk not ready"));
    session().press(Key::Enter);
    ASSERT_FALSE(session().ended());
    EXPECT_EQ(form().Dir1.path(), "C:\\");
}

}  // namespace
}  // namespace location::testing
