#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/host_dos.h"
#include "dos/run_error.h"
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

}  // namespace
