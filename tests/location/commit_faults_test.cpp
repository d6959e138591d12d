/*
 * Makes single steps of a commit fail and checks both what the user is shown and what is left on
 * the disk. A test prepares the fault, starts the program, commits with a typed target and then
 * reads the record, the marker and the log of the command interpreter. The commit makes the
 * directory, writes the record, has the interpreter copy it, writes the marker and chains to
 * SETUP.EXE. Which of these files changed therefore tells how far it came. Faults come either from
 * faulty_, which stands between the program and the host folders, or from the host itself.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/run_error.h"
#include "tests/location/faulty_dos.h"
#include "tests/location/placify_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/older_kernel.h"
#include "tests/support/privileges.h"
#include "tests/support/tmpfs_mount.h"

namespace location::testing {
namespace {

namespace fs = std::filesystem;
using runtime::Key;

// A record has three lines: the source, the target and one for drive F:. A commit to C:\PRODUCT
// keeps the first and changes the other two, so a partly written record equals neither kOldRecord
// nor kNewRecord.
constexpr const char* kOldRecord = "D:\\SRC\\\r\nD:\\OLD\r\nF:\r\n";
constexpr const char* kNewRecord = "D:\\SRC\\\r\nC:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n";
constexpr const char* kMarker = "YES\r\n0\r\n";
// The same text is expected whether the directory, the record, the interpreter or the marker
// failed, so the tests tell these apart by the files left behind.
constexpr const char* kCommitFailed = "Cannot make directory.  Check directory name.";

class CommitFaultsTest : public PlacifyTest {
  protected:
    // With an old record in place before the program starts, a test can tell a record that was
    // kept from one that was replaced.
    CommitFaultsTest() { write_record(kOldRecord); }
    void start_faulty() { start_on(faulty_); }
    // The failure message is shown; closing it leaves the user on the screen
    // with the focus on Text3.
    void expect_reported_failure() {
        EXPECT_TRUE(message_shown(kCommitFailed));
        session().press(Key::Enter);
        EXPECT_FALSE(session().find(kCommitFailed));
        // A failed ASSERT leaves only this helper, not the test that called it; here it keeps the
        // checks below from using the form of a session that has ended.
        ASSERT_FALSE(session().ended());
        EXPECT_FALSE(session().chained_to());
        EXPECT_TRUE(form().Text3.has_focus());
    }

    // Wraps the services that work on the host folders: calls not told to fail still take effect
    // there, which is why the tests can look for the results under host().
    FaultyDos faulty_{host_dos()};
};

struct FullDiskCase {
    const char* name;
    // Counts the writes to DIR.DAT from 1, one for each line of the record.
    int at_write;  // 0: the close fails
    // The target is typed in small letters. Text3 shows capitals only if the failure comes after
    // the first line has been written.
    const char* text3_after;
};

class RecordOnFullDiskTest : public CommitFaultsTest,
                             public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(RecordOnFullDiskTest, KeepsThePreviousRecordWhole) {
    faulty_.fail_output("DIR.DAT", GetParam().at_write, dos::err::kDiskFull);
    start_faulty();
    commit_with_target("c:\\product");
    expect_reported_failure();
    // Holds for a failure at the third write and at the close as well: lines already accepted must
    // not show up in DIR.DAT until the whole record is written.
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_EQ(form().Text3.text(), GetParam().text3_after);
    EXPECT_TRUE(fs::is_directory(host("c/PRODUCT"))) << "the directory made stays";
    EXPECT_FALSE(command_log());
    EXPECT_FALSE(dos_file("C:\\PRODUCT\\INSTALL.DAT"));

    // With room on the disk again, OK runs the whole commit once more.
    faulty_.heal();
    // The target is not typed again: Text3 still holds it. The directory exists from the first
    // attempt, so this commit also has to get past a directory that is already there.
    click(form().Command1);
    ASSERT_TRUE(session().chained_to());
    EXPECT_EQ(record(), kNewRecord);
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Writes, RecordOnFullDiskTest,
                         ::testing::Values(FullDiskCase{"Line1", 1, "c:\\product"},
                                           FullDiskCase{"Line2", 2, "C:\\PRODUCT"},
                                           FullDiskCase{"Line3", 3, "C:\\PRODUCT"},
                                           FullDiskCase{"Close", 0, "C:\\PRODUCT"}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& param_info) {
                             // The name becomes part of the test's name, so it has to be unique in
                             // the suite and free of blanks and punctuation.
                             return param_info.param.name;
                         });

// Files of the process may grow to a limit only while it lives: the host's
// own "disk full" for the real DOS services.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default; when it is
        // ignored the write fails with an error instead. It has to be ignored before the limit is
        // lowered.
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes first, so that no write can meet it once the old signal handling is back.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }
    // A copy would restore the limit and the signal a second time, perhaps while another object
    // still relies on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previous_signal_)(int) = SIG_DFL;
};

TEST_F(CommitFaultsTest, HostDiskFullWhileTheRecordIsWrittenKeepsThePreviousRecord) {
    start();
    // Set after the start, so only the commit is limited. The new record has 37 bytes, and its
    // first two lines alone take 9 + 12 = 21, so it cannot fit in 20.
    FileSizeLimit limit(20);
    commit_with_target("C:\\PRODUCT");
    expect_reported_failure();
    EXPECT_TRUE(fs::is_directory(host("c/PRODUCT")));
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(command_log());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(host("c/INSTALL"))) {
        left.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"DIR.DAT", "SETUP.EXE"})) << "no half-written file";
}

// The installer folder takes no new entries from the user, who may write
// the record itself; the disk is full and the source pasted is longer than
// the page the old record has: the failure is reported, and the old record
// stays byte for byte.
TEST_F(CommitFaultsTest, AFullDiskUnderAFolderThatTakesNoNewEntriesKeepsTheOldRecord) {
    // The function run as the unprivileged user hands back only a number, so what it saw on the
    // screen is folded into these codes.
    constexpr int kShownAndStayed = 0;
    constexpr int kGoneOn = 1;
    testing_support::TmpfsMount disk(host("c/INSTALL"), "64k");
    if (!disk.engaged()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    // The record from the constructor lies beneath the mount, so it is written again on the new
    // disk. This has to come before fill(), which leaves no room for it.
    write_record(kOldRecord);
    fs::permissions(host("c/INSTALL/DIR.DAT"), fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::add);
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(testing_support::open_to_others(root_));
    const int code = testing_support::run_unprivileged([&] {
        start();
        // The directory list refuses the source, which stays for the record.
        click(form().DirPath);
        session().press(Key::End);
        // The old record takes 21 bytes of a single page. With pages of the usual 4096 bytes, 6000
        // characters need a second one, which the full disk cannot give, even though the file
        // itself may be written.
        session().paste(std::string(6000, 'S'));
        session().press(Key::Tab);
        session().press(Key::Enter);
        commit_with_target("C:\\PRODUCT");
        return message_shown(kCommitFailed) && !session().chained_to() ? kShownAndStayed : kGoneOn;
    });
    if (code == testing_support::kCannotDropPrivileges) {
        GTEST_SKIP() << "root could not become an unprivileged user, whom the folder refuses";
    }
    EXPECT_EQ(code, kShownAndStayed);
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(command_log());
}

TEST_F(CommitFaultsTest, MarkerOnFullDiskIsReportedAndKeepsTheOldMarker) {
    fs::create_directory(host("c/PRODUCT"));
    write_file(host("c/PRODUCT/INSTALL.DAT"), "NO\r\n");
    // The second write is the marker's second line: "YES" has been accepted by then, and the old
    // "NO" must still survive.
    faulty_.fail_output("INSTALL.DAT", 2, dos::err::kDiskFull);
    start_faulty();
    commit_with_target("C:\\PRODUCT");
    expect_reported_failure();
    EXPECT_EQ(record(), kNewRecord);
    // The log shows that the interpreter ran, so the failure came after the copy.
    EXPECT_TRUE(command_log());
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), "NO\r\n");
}

struct RefusingDriveCase {
    const char* name;
    int mkdir_error;
    int create_error;
};

class RefusingTargetDriveTest : public CommitFaultsTest,
                                public ::testing::WithParamInterface<RefusingDriveCase> {};

// A write-protected target: the directory is refused with 75 and skipped, the
// record is written in the installer folder, the copy fails unseen, and the
// marker cannot be created. That must not pass as a finished commit.
TEST_P(RefusingTargetDriveTest, MarkerThatCannotBeWrittenIsReported) {
    faulty_.refuse_drive('D', GetParam().mkdir_error, GetParam().create_error);
    start_faulty();
    commit_with_target("D:\\PRODUCT");
    expect_reported_failure();
    // The record lies in the installer folder on C:, so it is replaced although drive D: refuses
    // everything.
    EXPECT_EQ(record(), "D:\\SRC\\\r\nD:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n");
    EXPECT_FALSE(fs::exists(host("d/PRODUCT")));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RefusingTargetDriveTest,
    ::testing::Values(RefusingDriveCase{"WriteProtected", dos::err::kPathFileAccessError,
                                        dos::err::kPermissionDenied},
                      // Also the create is skipped: the writes then find no open file.
                      RefusingDriveCase{"AccessDenied", dos::err::kPathFileAccessError,
                                        dos::err::kPathFileAccessError}),
    [](const ::testing::TestParamInfo<RefusingDriveCase>& param_info) {
        return param_info.param.name;
    });

// The refused directory passes as one that exists; the record names it, and
// the marker that cannot be made in it is what reports the failure.
TEST_F(CommitFaultsTest, ReadOnlyTargetFolderIsReported) {
    testing_support::ReadOnlyFolder read_only(host("d"));
    if (!read_only) {
        GTEST_SKIP() << "nothing here makes a folder read-only for root: " << read_only.why();
    }
    start();
    commit_with_target("D:\\PRODUCT");
    expect_reported_failure();
    EXPECT_FALSE(fs::exists(host("d/PRODUCT")));
    EXPECT_EQ(record(), "D:\\SRC\\\r\nD:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n");
}

TEST_F(CommitFaultsTest, TargetThatIsAFileIsReported) {
    write_file(host("c/PRODUCT"), "data");
    start();
    commit_with_target("C:\\PRODUCT");
    expect_reported_failure();
    // The file in the directory's place is neither replaced nor written to, although the record
    // already names it as the target.
    EXPECT_EQ(read_file(host("c/PRODUCT")), "data");
    EXPECT_EQ(record(), kNewRecord);
}

TEST_F(CommitFaultsTest, TargetDriveGoneSinceStartUpIsReported) {
    start();
    // Renamed only after the start, so the program has already seen the drive. Unlike a folder
    // that refuses the directory, a missing drive stops the commit before the record is written.
    fs::rename(host("d"), host("d-gone"));
    commit_with_target("D:\\PRODUCT");
    expect_reported_failure();
    EXPECT_EQ(record(), kOldRecord);
    // Nothing may be made through the renamed folder either, as could happen if the program went
    // on using a folder it had opened earlier.
    EXPECT_FALSE(fs::exists(host("d-gone/PRODUCT")));
}

TEST_F(CommitFaultsTest, InstallerFolderGoneSinceStartUpIsReported) {
    start();
    fs::rename(host("c/INSTALL"), host("c/MOVED"));
    commit_with_target("C:\\PRODUCT");
    expect_reported_failure();
    // The old record is looked for under the folder's new name: it moved along and must not have
    // been rewritten there.
    EXPECT_EQ(read_file(host("c/MOVED/DIR.DAT")), kOldRecord);
    EXPECT_FALSE(dos_file("C:\\PRODUCT\\INSTALL.DAT"));
}

TEST_F(CommitFaultsTest, MissingInterpreterIsReportedAfterTheRecord) {
    // Set before the start; the last argument replaces a value COMSPEC may already have.
    setenv("COMSPEC", "C:\\TOOLS\\NONE.COM", 1);
    start();
    commit_with_target("C:\\PRODUCT");
    expect_reported_failure();
    EXPECT_EQ(record(), kNewRecord);
    EXPECT_FALSE(dos_file("C:\\PRODUCT\\INSTALL.DAT"));
}

// Without /proc the script COMSPEC names could not be read by its
// interpreter: that is reported, and nothing after the copy is done.
TEST_F(CommitFaultsTest, AScriptInterpreterThatCannotStartWithoutProcIsReported) {
    constexpr int kNoNamespace = 200;
    constexpr int kReported = 0;
    constexpr int kGoneOn = 1;
    // Hiding /proc changes what the process sees, so it is done in a child and the test's own
    // process keeps its /proc. The files the child leaves are on the disk, so they can be checked
    // from here.
    const int code = testing_support::run_in_child([&] {
        if (!testing_support::hide_proc()) {
            return kNoNamespace;
        }
        start();
        commit_with_target("C:\\PRODUCT");
        return message_shown(kCommitFailed) && !session().chained_to() ? kReported : kGoneOn;
    });
    if (code == kNoNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own to hide /proc in";
    }
    EXPECT_EQ(code, kReported);
    EXPECT_EQ(record(), kNewRecord);
    EXPECT_FALSE(command_log());
    EXPECT_FALSE(dos_file("C:\\PRODUCT\\INSTALL.DAT"));
}

struct BadSetupCase {
    const char* name;
    // Puts something in the place of SETUP.EXE, which the test has removed before; doing nothing
    // leaves it missing.
    std::function<void(const fs::path& setup)> make;
    const char* message;
};

class BadSetupTest : public CommitFaultsTest, public ::testing::WithParamInterface<BadSetupCase> {};

TEST_P(BadSetupTest, EndsWithTheReportAfterTheFilesAreWritten) {
    fs::remove(host("c/INSTALL/SETUP.EXE"));
    GetParam().make(host("c/INSTALL/SETUP.EXE"));
    start();
    commit_with_target("C:\\PRODUCT");
    // By now directory, record, copy and marker are done. A failure to start SETUP.EXE does not
    // bring the user back to the screen as the other faults do: it ends the program with a
    // run-time error report.
    EXPECT_FALSE(session().find(kCommitFailed));
    EXPECT_TRUE(session().find(std::string(GetParam().message) + " in module INSTALLD"));
    EXPECT_EQ(record(), kNewRecord);
    EXPECT_EQ(dos_file("C:\\PRODUCT\\INSTALL.DAT"), kMarker);
    // The report waits for a key; the session ends, and has an exit code, only after it.
    session().type(" ");
    ASSERT_TRUE(session().ended());
    EXPECT_EQ(session().exit_code(), 255);
    EXPECT_FALSE(session().chained_to());
}

INSTANTIATE_TEST_SUITE_P(
    Setups, BadSetupTest,
    ::testing::Values(BadSetupCase{"Missing", [](const fs::path&) {}, "File not found"},
                      BadSetupCase{"NotExecutable",
                                   [](const fs::path& setup) {
                                       PlacifyTest::write_file(setup, "#!/bin/sh\nexit 0\n");
                                   },
                                   "Path/File access error"},
                      BadSetupCase{"NotAProgram",
                                   [](const fs::path& setup) {
                                       // This file may be executed but holds neither a program nor
                                       // a script with a #! line, so the error concerns its
                                       // contents and not the access to it.
                                       PlacifyTest::write_file(setup, "SETUP\r\n", true);
                                   },
                                   "Bad file mode"},
                      BadSetupCase{"ADirectory",
                                   [](const fs::path& setup) { fs::create_directory(setup); },
                                   "Path/File access error"}),
    [](const ::testing::TestParamInfo<BadSetupCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace location::testing
