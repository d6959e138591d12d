/*
 * Runs the commit on working drives, from a typed target to the hand-over to SETUP.EXE, and checks
 * the traces it leaves. These are the three-line record (source, target, drive), the command line
 * given to the interpreter, the marker in the target, and the program chained to. A record must be
 * written before start(), which fills the form from it; commit_with_target then types the target
 * and confirms it. Other tests cover targets that are refused, a copy that fails, and a missing
 * SETUP.EXE.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/location/placify_fixture.h"
#include "tests/support/shown_rows.h"

namespace location::testing {
namespace {

namespace fs = std::filesystem;
using runtime::Colour;
using runtime::Key;

// The bare "F:" is written back as "F: [\\FS1\SYS]", so even a commit with the same source and
// target would change this text.
constexpr const char* kOldRecord = "D:\\SRC\\\r\nD:\\PRODUCT\r\nF:\r\n";
constexpr const char* kMarker = "YES\r\n0\r\n";
constexpr const char* kCommitFailed = "Cannot make directory.  Check directory name.";

class CommitTest : public PlacifyTest {
  protected:
    // The source C:\DISKS, the network drive F:.
    void start_on_disks() {
        // The source has no trailing backslash here, so the "C:\DISKS\" expected in the records is
        // the commit's doing.
        write_record("C:\\DISKS\r\nC:\\OLD\r\nF:\r\n");
        start();
    }
    int blue_cells() {
        int count = 0;
        for (int y = 0; y < runtime::kScreenHeight; ++y) {
            for (int x = 0; x < runtime::kScreenWidth; ++x) {
                count += session().cell(x, y).back == Colour::Blue ? 1 : 0;
            }
        }
        return count;
    }
    bool only_the_backdrop_shown() {
        for (int y = 0; y < runtime::kScreenHeight; ++y) {
            for (int x = 0; x < runtime::kScreenWidth; ++x) {
                const runtime::Cell c = session().cell(x, y);
                // A character in blue on blue cannot be seen, so it counts as backdrop just like a
                // blank.
                if (c.back != Colour::Blue || (c.ch != ' ' && c.fore != Colour::Blue)) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(CommitTest, NewTargetWritesTheThreeFilesAndChainsToSetup) {
    start_on_disks();
    commit_with_target("C:\\PRODUCT");
    ASSERT_TRUE(session().ended());
    EXPECT_TRUE(fs::is_directory(host("c/PRODUCT")));
    EXPECT_EQ(record(), "C:\\DISKS\\\r\nC:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n");
    // DIR.DAT has no folder, so the copy relies on the interpreter running in the installer
    // folder. The recording interpreter logs its arguments and copies nothing.
    EXPECT_EQ(command_log(), "/C COPY DIR.DAT C:\\PRODUCT\\DIR.DAT >>NUL:\n");
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), kMarker);
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(session().chained_to()->dos_path, "C:\\INSTALL\\SETUP.EXE");
    EXPECT_TRUE(only_the_backdrop_shown());
}

TEST_F(CommitTest, ExistingTargetIsAcceptedAndItsMarkerReplaced) {
    fs::create_directory(host("c/PRODUCT"));
    // At 13 bytes this is longer than the 8 of the new marker, so a marker written over it without
    // cutting the file would leave a tail behind.
    write_file(host("c/PRODUCT/INSTALL.DAT"), "NO\r\n1\r\nmore\r\n");
    start_on_disks();
    commit_with_target("C:\\PRODUCT");
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), "C:\\DISKS\\\r\nC:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n");
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), kMarker);
    EXPECT_TRUE(command_log());
}

TEST_F(CommitTest, LowerCaseTargetIsRecordedInCapitalsButCopiedAsTyped) {
    start_on_disks();
    commit_with_target("c:\\sentrivo");
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), "C:\\DISKS\\\r\nC:\\SENTRIVO\r\nF: [\\\\FS1\\SYS]\r\n");
    // The box is upper-cased while the record is being written, before the copy runs, yet the
    // command still carries the name as typed. Both spellings lead to the same directory, because
    // DOS names ignore case.
    EXPECT_EQ(command_log(), "/C COPY DIR.DAT c:\\sentrivo\\DIR.DAT >>NUL:\n");
    EXPECT_EQ(dos_file("C:\\SENTRIVO\\INSTALL.DAT"), kMarker);
}

TEST_F(CommitTest, NextStartShowsTheAnswersOfTheCommit) {
    start_on_disks();
    replace_text(form().DirPath, "c:\\tools");
    for (int i = 0; i < 3; ++i) {
        session().press(Key::Tab);
    }
    // Stops the test if the tab order changes; the "d" would otherwise go into another control.
    ASSERT_TRUE(form().Drive3.has_focus());
    session().type("d");
    commit_with_target("c:\\product");
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), "C:\\TOOLS\\\r\nC:\\PRODUCT\r\nD: [DATA]\r\n");

    // A second session on the same folders reads the record just written, which closes the circle
    // from typed answers to shown ones.
    start();
    EXPECT_FALSE(session().find("Error"));
    EXPECT_EQ(form().Dir1.path(), "C:\\TOOLS");
    EXPECT_EQ(form().DirPath.text(), "C:\\TOOLS\\");
    EXPECT_EQ(form().Text3.text(), "C:\\PRODUCT");
    EXPECT_EQ(form().Drive3.drive(), "D: [DATA]");
}

struct SourceCase {
    const char* recorded;  // line 1 as read at start-up, which DirPath shows
    const char* written;
};

class CommitSourceTest : public CommitTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(CommitSourceTest, SourceLineEndsInOneBackslash) {
    write_record(std::string(GetParam().recorded) + "\r\nC:\\OLD\r\nD:\r\n");
    start();
    // The commit takes the source from this box, so the case means something only if the recorded
    // line arrived there unchanged.
    ASSERT_EQ(form().DirPath.text(), GetParam().recorded);
    commit_with_target("C:\\PRODUCT");
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), std::string(GetParam().written) + "\r\nC:\\PRODUCT\r\nD: [DATA]\r\n");
}

// A backslash is added where there is none and never doubled. Nothing else is tidied: "d:\src"
// keeps its small letters, and the blank after "C:\DISKS " stays in front of the added backslash.
INSTANTIATE_TEST_SUITE_P(Sources, CommitSourceTest,
                         ::testing::Values(SourceCase{"C:\\", "C:\\"},
                                           SourceCase{"C:\\DISKS", "C:\\DISKS\\"},
                                           SourceCase{"C:\\DISKS\\", "C:\\DISKS\\"},
                                           SourceCase{"d:\\src", "d:\\src\\"},
                                           SourceCase{"C:\\DISKS ", "C:\\DISKS \\"}));

TEST_F(CommitTest, MissingParentIsReportedAndKeepsTheRecordThenOkAgainCompletes) {
    write_record(kOldRecord);
    start();
    // Making a directory creates the last level only, and C:\NONE does not exist.
    commit_with_target("c:\\none\\product");
    EXPECT_TRUE(message_shown(kCommitFailed));
    session().press(Key::Enter);
    EXPECT_FALSE(session().find(kCommitFailed));
    ASSERT_FALSE(session().ended());
    EXPECT_TRUE(form().Text3.has_focus());
    EXPECT_EQ(form().Text3.text(), "c:\\none\\product") << "failed before the upper-casing";
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(command_log());
    // Both spellings are checked because host names may differ by case alone.
    EXPECT_FALSE(fs::exists(host("c/none")));
    EXPECT_FALSE(fs::exists(host("c/NONE")));

    // Runs in the same session, so the failed try must leave nothing behind that hinders the next
    // one.
    commit_with_target("c:\\disks\\product");
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), "D:\\SRC\\\r\nC:\\DISKS\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n");
    EXPECT_EQ(dos_file("C:\\DISKS\\PRODUCT\\INSTALL.DAT"), kMarker);
}

class RefusedTargetTest : public CommitTest, public ::testing::WithParamInterface<const char*> {};

// DOS refuses to make these directories with another error than 75: the
// commit stops before DIR.DAT is touched.
TEST_P(RefusedTargetTest, IsReportedAndKeepsTheRecord) {
    write_record(kOldRecord);
    start();
    commit_with_target(GetParam());
    EXPECT_TRUE(message_shown(kCommitFailed));
    session().press(Key::Enter);
    ASSERT_FALSE(session().ended());
    EXPECT_TRUE(form().Text3.has_focus());
    // The text stays just as typed, even with a trailing backslash, so the user can correct it.
    EXPECT_EQ(form().Text3.text(), GetParam());
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(command_log());
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTargetTest,
                         ::testing::Values("Q:\\PRODUCT",     // no such drive
                                           "A:\\PRODUCT",     // no disk in the drive
                                           "C:\\PRODUCT\\",   // a trailing backslash
                                           "C:\\",            // the root itself
                                           "C:\\PRO|DUCT"));  // an invalid character

// Upper-casing follows code page 850: 0x82 (e acute) becomes 0x90.
TEST_F(CommitTest, TargetIsUpperCasedInTheCodePage) {
    start_on_disks();
    // A hex escape takes in every hex digit that follows it, so a letter from A to F or a digit
    // straight after \x82 would change the byte.
    commit_with_target("c:\\caf\x82");
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), "C:\\DISKS\\\r\nC:\\CAF\x90\r\nF: [\\\\FS1\\SYS]\r\n");
    EXPECT_EQ(dos_file("C:\\CAF\x90\\INSTALL.DAT"), kMarker);
}

TEST_F(CommitTest, FailingCopyGoesUnnoticed) {
    // The argument is the exit code, so the interpreter starts and logs but reports a failure,
    // which the commit does not look at.
    make_recording_interpreter(1);
    start_on_disks();
    commit_with_target("C:\\PRODUCT");
    EXPECT_FALSE(session().find("Error"));
    ASSERT_TRUE(session().chained_to());
    EXPECT_TRUE(command_log());
    EXPECT_FALSE(dos_file("C:\\PRODUCT\\DIR.DAT"));
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), kMarker);
}

TEST_F(CommitTest, OurInterpreterCopiesTheRecordIntoTheTarget) {
    use_real_interpreter();
    fs::create_directory(host("c/PRODUCT"));
    // An older record in the target makes the copy overwrite a file, which it must do without
    // stopping to ask.
    write_file(host("c/PRODUCT/DIR.DAT"), kOldRecord);
    start_on_disks();
    commit_with_target("c:\\product");
    ASSERT_TRUE(session().chained_to());
    const auto written = record();
    // Two missing files would compare equal below, so the record has to exist first.
    ASSERT_TRUE(written);
    EXPECT_EQ(dos_file("C:\\PRODUCT\\DIR.DAT"), written);
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), kMarker);
}

TEST_F(CommitTest, MissingSetupEndsWithTheReportOverTheBackdrop) {
    fs::remove(host("c/INSTALL/SETUP.EXE"));
    start_on_disks();
    commit_with_target("c:\\sentrivo");
    ASSERT_FALSE(session().ended()) << "the report waits for a key";
    EXPECT_TRUE(session().find("File not found"));
    EXPECT_TRUE(session().find("module INSTALLD"));
    EXPECT_TRUE(session().find("Press any key to return to system"));
    EXPECT_FALSE(session().find("Error")) << "no message box";
    EXPECT_FALSE(session().find("Installing From:"));
    // The report may cover up to four rows; all others must be blue again, with the form gone.
    EXPECT_GE(blue_cells(), runtime::kScreenWidth * (runtime::kScreenHeight - 4));
    // A terminal of fewer rows shows the report's lines at its bottom.
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 24), 1);
    // Each row the terminal lacks hides one more at the top: 24 rows start at row 1, 23 at row 2.
    EXPECT_EQ(testing_support::first_row_shown(session().screen(), 23), 2);
    // The form's values can still be read after it has left the screen, and they show the
    // upper-casing done during the commit.
    EXPECT_EQ(form().Text3.text(), "C:\\SENTRIVO");
    EXPECT_EQ(record(), "C:\\DISKS\\\r\nC:\\SENTRIVO\r\nF: [\\\\FS1\\SYS]\r\n");
    EXPECT_EQ(dos_file("C:\\SENTRIVO\\INSTALL.DAT"), kMarker);

    session().type("x");
    ASSERT_TRUE(session().ended());
    // The code 255 and the empty chained_to() tell this end from a finished commit, which also
    // ends the session.
    EXPECT_EQ(session().exit_code(), 255);
    EXPECT_FALSE(session().chained_to());
}

}  // namespace
}  // namespace location::testing
