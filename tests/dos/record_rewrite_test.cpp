#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "tests/support/error_of.h"
#include "tests/support/no_room_reservation.h"
#include "tests/support/privileges.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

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

    // The exit code of write_unprivileged's child when it could not take away
    // the reservation of room.
    static constexpr int kReservesStill = 200;

    // Writes the record as the unprivileged user, on a file system that can
    // reserve room ahead of a write or on one that cannot; the error number,
    // 0 when it worked.
    int write_unprivileged(const std::string& line, bool reserves_room = true) {
        if (!testing_support::open_to_others(c_.path())) {
            return -1;
        }
        return testing_support::run_unprivileged([&] {
            if (!reserves_room && !testing_support::refuse_room_reservation()) {
                return kReservesStill;
            }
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

constexpr std::size_t kPage = 4096;

// Writes the bytes with a hole in the file for each page of them that is all
// zeros.
void write_with_holes(const fs::path& file, const std::string& bytes) {
    const base::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    for (std::size_t at = 0; at < bytes.size(); at += kPage) {
        const std::string_view page = std::string_view(bytes).substr(at, kPage);
        if (page.find_first_not_of('\0') != std::string_view::npos) {
            ASSERT_EQ(::pwrite(fd.get(), page.data(), page.size(), static_cast<off_t>(at)),
                      static_cast<ssize_t>(page.size()));
        }
    }
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(bytes.size())), 0);
}

// On a full disk the record is rewritten only when the disk has room for the
// new one, else the old one stays byte for byte: room is reserved ahead where
// the file system can, holes of the old record included, and else what grows
// is written beyond the old end first.
TEST_F(RecordRewrite, AFullDiskKeepsTheOldRecordWhole) {
    const std::string two_pages(kPage + 4, 'p');
    const std::string with_a_hole = "head" + std::string(3 * kPage, '\0') + "end\r\n";
    struct Case {
        const char* name;
        bool reserves_room;
        std::string old_record;
        std::string line;
        int number;  // 0: the new record is written
    };
    const Case cases[] = {
        {"a page more", true, kOld, std::string(6000, 'n'), dos::err::kDiskFull},
        {"a page more, without reservation", false, kOld, std::string(6000, 'n'),
         dos::err::kDiskFull},
        {"longer within its page", true, kOld, std::string(1000, 'n'), 0},
        {"longer within its page, without reservation", false, kOld, std::string(1000, 'n'), 0},
        {"shorter", true, two_pages, "new", 0},
        {"shorter, without reservation", false, two_pages, "new", 0},
        {"shorter over a hole", true, with_a_hole, std::string(2 * kPage, 'n'),
         dos::err::kDiskFull},
    };
    for (const auto& c : cases) {
        testing_support::TmpfsMount disk(c_ / "install", "64k");
        if (!disk.engaged()) {
            GTEST_SKIP() << "no tmpfs can be mounted here";
        }
        const fs::path record = c_ / "install/DIR.DAT";
        write_with_holes(record, c.old_record);
        fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::group_write |
                                    fs::perms::others_read | fs::perms::others_write);
        ASSERT_TRUE(disk.fill()) << c.name;
        const int code = write_unprivileged(c.line, c.reserves_room);
        skip_unless_dropped(code);
        if (code == kReservesStill) {
            GTEST_SKIP() << "no filter to take away the reservation of room";
        }
        if (IsSkipped()) {
            return;
        }
        EXPECT_EQ(code, c.number) << c.name;
        const std::string left = read_file(record);
        const std::string expected = c.number == 0 ? c.line + "\r\n" : c.old_record;
        EXPECT_TRUE(left == expected) << c.name << ": left " << left.size() << " bytes, not "
                                      << expected.size() << ", beginning " << left.substr(0, 24);
        EXPECT_EQ(names(), (std::vector<std::string>{".filler", "DIR.DAT"})) << c.name;
    }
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
