/*
 * Checks what becomes of an existing record when it is written again under different permissions.
 * The fixture makes the file and the host as the user running the tests; write_unprivileged then
 * writes through that host as a user whom the permission bits bind, and hands back the error
 * number. Each test sets the permissions or links first, then reads the file back, since a refused
 * write must leave the old contents whole.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "tests/support/error_of.h"
#include "tests/support/privileges.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::read_file;
using testing_support::write_file;

// Longer than the new record, so that a rewrite in place that did not cut the file would leave the
// old tail after "new\r\n".
const std::string kOld = "the old record, longer than the new\r\n";

// A record rewritten where its folder refuses new entries, by a user that
// may write the file itself: it is rewritten in place, as DOS does.
class RecordRewrite : public ::testing::Test {
  protected:
    RecordRewrite() {
        fs::create_directories(c_ / "install");
        write_file(c_ / "install/DIR.DAT", kOld);
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        host_ = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c}, c_ / "install");
    }

    // Writes the record as the unprivileged user; the error number, 0 when it worked.
    int write_unprivileged(const std::string& line) {
        if (!testing_support::open_to_others(c_.path())) {
            return -1;
        }
        return testing_support::run_unprivileged([&] {
            // error_of turns the error into a number, which run_unprivileged passes on as its
            // result.
            return error_of([&] {
                auto writer = host_->create_output("DIR.DAT");
                writer->write_line(line);
                writer->close();
            });
        });
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(c_ / "install")) {
            found.push_back(entry.path().filename());
        }
        // A directory iterator gives entries in no particular order.
        std::sort(found.begin(), found.end());
        return found;
    }

    void skip_unless_dropped(int code) {
        if (code == testing_support::kCannotDropPrivileges || code == -1) {
            GTEST_SKIP() << "no unprivileged user to bind by the permission bits";
        }
    }

    // Declared before host_, and so destroyed after it.
    testing_support::TempFolder c_{testing_support::reachable_temp_directory()};
    std::unique_ptr<dos::HostDos> host_;
};

TEST_F(RecordRewrite, AFolderThatRefusesNewEntriesGetsTheFileRewrittenInPlace) {
    // The folder is root's alone to change; the record anyone may write.
    fs::permissions(c_ / "install/DIR.DAT", fs::perms::all & ~fs::perms::owner_exec &
                                                ~fs::perms::group_exec & ~fs::perms::others_exec);
    int code = write_unprivileged("new");
    skip_unless_dropped(code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "new\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"DIR.DAT"});
}

TEST_F(RecordRewrite, InPlaceOnlyWhatTheFileItselfAllows) {
    // Root's file that others may only read; then one that has a second name.
    int code = write_unprivileged("new");
    skip_unless_dropped(code);
    EXPECT_EQ(code, dos::err::kPermissionDenied);
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), kOld);

    fs::permissions(c_ / "install/DIR.DAT", fs::perms::others_write, fs::perm_options::add);
    // The second name lies outside install, so names() does not list it. Both names are one file:
    // writing in place would change SECOND.DAT too, which is why the write is refused although
    // others may now write.
    fs::create_hard_link(c_ / "install/DIR.DAT", c_ / "SECOND.DAT");
    EXPECT_EQ(write_unprivileged("new"), dos::err::kPermissionDenied);
    EXPECT_EQ(read_file(c_ / "SECOND.DAT"), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"DIR.DAT"});
}

// Root may open a file for writing whatever its bits say, so the refusal has to come from looking
// at the permissions themselves. The write is made here without dropping privileges, and the error
// is another than the one for a refused unprivileged user.
TEST_F(RecordRewrite, AFileWithoutWritePermissionIsReadOnlyAlsoForRoot) {
    fs::permissions(c_ / "install/DIR.DAT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(error_of([&] { host_->create_output("DIR.DAT"); }), dos::err::kPathFileAccessError);
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), kOld);
}

}  // namespace
