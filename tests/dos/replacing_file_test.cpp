#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "tests/support/older_kernel.h"
#include "tests/support/privileges.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

// The replacement of a file is written without a name in the folder until it
// is complete, so that a program killed while it writes leaves nothing behind.
class ReplacementLeftBehind : public ::testing::Test {
  protected:
    ReplacementLeftBehind() {
        fs::create_directories(c_ / "install");
        write_file(c_ / "install/DIR.DAT", "old\r\n");
    }

    std::unique_ptr<dos::HostDos> host() {
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        return std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c}, c_ / "install");
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(c_ / "install")) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    testing_support::TempFolder c_{testing_support::reachable_temp_directory()};
};

TEST_F(ReplacementLeftBehind, NothingWhenTheProgramIsKilledWhileItWrites) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto writer = host()->create_output("DIR.DAT");
        // More than is held back before the first write to the host.
        writer->write_line(std::string(std::size_t{256} * 1024, 'x'));
        [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(names(), std::vector<std::string>{"DIR.DAT"});
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "old\r\n");
}

// A user without the privilege to link a descriptor by itself names the new
// file through /proc, whether it replaces a file or makes a new one.
TEST_F(ReplacementLeftBehind, AnUnprivilegedUserCommitsTheFile) {
    fs::permissions(c_ / "install", fs::perms::all);
    fs::permissions(c_ / "install/DIR.DAT", fs::perms::all);
    ASSERT_TRUE(testing_support::open_to_others(c_.path()));
    for (const std::string name : {"DIR.DAT", "NEW.DAT"}) {
        const int code = testing_support::run_unprivileged([&] {
            auto writer = host()->create_output(name);
            writer->write_line("new");
            writer->close();
            return 0;
        });
        if (code == testing_support::kCannotDropPrivileges) {
            GTEST_SKIP() << "cannot become an unprivileged user here";
        }
        EXPECT_EQ(code, 0) << name;
        EXPECT_EQ(read_file(c_ / "install" / name), "new\r\n");
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"DIR.DAT", "NEW.DAT"}));
}

// A new file whose name is taken while it is written replaces what took it;
// a folder that took it stays, and the close reports the failure.
TEST_F(ReplacementLeftBehind, ANameTakenWhileTheNewFileIsWritten) {
    auto writer = host()->create_output("NEW.DAT");
    writer->write_line("mine");
    write_file(c_ / "install/NEW.DAT", "theirs");
    writer->close();
    EXPECT_EQ(read_file(c_ / "install/NEW.DAT"), "mine\r\n");

    writer = host()->create_output("FOLDER.DAT");
    writer->write_line("mine");
    fs::create_directory(c_ / "install/FOLDER.DAT");
    EXPECT_THROW(writer->close(), dos::RunError);
    EXPECT_TRUE(fs::is_directory(c_ / "install/FOLDER.DAT"));
    EXPECT_EQ(names(), (std::vector<std::string>{"DIR.DAT", "FOLDER.DAT", "NEW.DAT"}));
}

// Without /proc, on a kernel where only a privileged process may link a
// descriptor by itself, the new contents go through a temporary with a name:
// the write succeeds, with the old file's permissions, and leaves nothing.
TEST_F(ReplacementLeftBehind, WhereTheUnnamedFileCannotBeNamedANamedTemporaryServes) {
    constexpr int kNoNamespace = 200;
    constexpr int kNoFilter = 201;
    fs::permissions(c_ / "install", fs::perms::all);
    fs::permissions(c_ / "install/DIR.DAT", fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_write | fs::perms::others_write |
                                                fs::perms::others_read);
    ASSERT_TRUE(testing_support::open_to_others(c_.path()));
    // More than one flush of the unnamed file, so that all of it is moved.
    const std::string contents(std::size_t{150} * 1024, 'n');
    const int code = testing_support::run_in_child([&] {
        if (!testing_support::hide_proc()) {
            return kNoNamespace;
        }
        if (::setgroups(0, nullptr) != 0 ||
            ::setresgid(testing_support::kNobody, testing_support::kNobody,
                        testing_support::kNobody) != 0 ||
            ::setresuid(testing_support::kNobody, testing_support::kNobody,
                        testing_support::kNobody) != 0) {
            return testing_support::kCannotDropPrivileges;
        }
        if (!testing_support::refuse_linking_by_descriptor()) {
            return kNoFilter;
        }
        int failures = 0;
        for (const std::string name : {"DIR.DAT", "NEW.DAT"}) {
            try {
                auto writer = host()->create_output(name);
                writer->write_line(contents);
                writer->close();
            } catch (const dos::RunError& e) {
                failures = e.number();
            }
        }
        return failures;
    });
    if (code == kNoNamespace || code == testing_support::kCannotDropPrivileges) {
        GTEST_SKIP() << "needs root in a mount namespace of the test's own";
    }
    if (code == kNoFilter) {
        GTEST_SKIP() << "cannot make linkat refuse a descriptor here";
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), contents + "\r\n");
    EXPECT_EQ(read_file(c_ / "install/NEW.DAT"), contents + "\r\n");
    EXPECT_EQ(fs::status(c_ / "install/DIR.DAT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
                  fs::perms::others_write | fs::perms::others_read);
    EXPECT_EQ(names(), (std::vector<std::string>{"DIR.DAT", "NEW.DAT"}));
}

// A temporary whose writer was killed between naming it and the rename is
// removed when the same target is next written; one a living writer holds,
// and the temporaries of other targets, stay.
TEST_F(ReplacementLeftBehind, TheNextWriteRemovesWhatAKilledWriterLeft) {
    write_file(c_ / "install/.DIR.DAT.0123abcd", "left");
    write_file(c_ / "install/.DIR.DAT.89abcdef", "in use");
    write_file(c_ / "install/.NEW.DAT.01234567", "left by another target");
    write_file(c_ / "install/.DIR.DAT.0123abcg", "not a temporary's name");
    write_file(c_ / "install/.DIR.DAT.0123abc", "not a temporary's name");
    fs::create_directory(c_ / "install/.DIR.DAT.fedcba98");
    const base::UniqueFd in_use(open((c_ / "install/.DIR.DAT.89abcdef").c_str(), O_RDWR));
    ASSERT_TRUE(in_use);
    ASSERT_EQ(flock(in_use.get(), LOCK_EX | LOCK_NB), 0);

    auto writer = host()->create_output("DIR.DAT");
    writer->write_line("new");
    writer->close();
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "new\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{".DIR.DAT.0123abc", ".DIR.DAT.0123abcg",
                                                 ".DIR.DAT.89abcdef", ".DIR.DAT.fedcba98",
                                                 ".NEW.DAT.01234567", "DIR.DAT"}));

    // A new file of that name sweeps as well.
    writer = host()->create_output("NEW.DAT");
    writer->write_line("new");
    writer->close();
    EXPECT_FALSE(fs::exists(c_ / "install/.NEW.DAT.01234567"));
    EXPECT_EQ(read_file(c_ / "install/.DIR.DAT.89abcdef"), "in use");
}

// Kills at any moment of a loop of replacements: whatever a kill leaves is
// gone after the next write, and the target is always whole.
TEST_F(ReplacementLeftBehind, KillsWhileReplacingLeaveNothingAfterTheNextWrite) {
    constexpr int kKills = 150;
    const std::string contents(std::size_t{3} * 1024, 'k');
    std::minstd_rand random(12345);
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto dos = host();
            while (true) {
                auto writer = dos->create_output("DIR.DAT");
                writer->write_line(contents);
                writer->close();
            }
        }
        usleep(static_cast<useconds_t>(random() % 2000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string record = read_file(c_ / "install/DIR.DAT");
        ASSERT_TRUE(record == "old\r\n" || record == contents + "\r\n") << kill_number;

        auto writer = host()->create_output("DIR.DAT");
        writer->write_line(contents);
        writer->close();
        ASSERT_EQ(names(), std::vector<std::string>{"DIR.DAT"}) << "after kill " << kill_number;
    }
}

}  // namespace
