#include "dos/handed_drives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos/host_dos.h"
#include "tests/support/name_strings.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dos::HandedEntry;

TEST(DriveHandles, TheVariableIsParsedEntryByEntry) {
    struct Case {
        std::string text;
        std::vector<HandedEntry> entries;
    };
    const Case cases[] = {
        {"", {}},
        {"C=5;D=6", {{'C', 5}, {'D', 6}}},
        {"C=5;", {{'C', 5}}},
        {";;C=5;;", {{'C', 5}}},
        {"C=5;C=5;D=5", {{'C', 5}, {'C', 5}, {'D', 5}}},
        {"C=2;C=0;C=-4;C=3", {{'C', 3}}},
        {"C=;C5;CD=5;=5;C=5x;C= 5;C=+5;C=0x5", {}},
        {"C=99999999999999999999;D=7", {{'D', 7}}},
        {"C=05", {{'C', 5}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::parse_drive_handles(c.text), c.entries) << c.text;
    }
}

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Drives C: and D: on folders of their own, and descriptors of their roots,
// of a folder beside them, of a file and a number that is not open, for
// DOS_DRIVE_HANDLES to name.
class TakingHandedDrives : public ::testing::Test {
  protected:
    TakingHandedDrives() {
        for (const char* folder : {"c/CDIR", "d/DDIR", "other/ODIR"}) {
            fs::create_directories(temp_ / folder);
        }
        testing_support::write_file(temp_ / "file", "");
        for (const char* name : {"c", "d", "other", "file"}) {
            fds_[name] = ::open((temp_ / name).c_str(), O_PATH);
        }
        fds_["closed"] = kClosed;
    }
    ~TakingHandedDrives() override {
        for (const auto& [name, fd] : fds_) {
            ::close(fd);
        }
    }

    // The variable with every {name} replaced by that descriptor's number.
    std::string variable(std::string pattern) const {
        for (const auto& [name, fd] : fds_) {
            const std::string slot = "{" + name + "}";
            for (auto at = pattern.find(slot); at != std::string::npos; at = pattern.find(slot)) {
                pattern.replace(at, slot.size(), std::to_string(fd));
            }
        }
        return pattern;
    }

    std::unique_ptr<dos::HostDos> host(const std::string& handles) const {
        std::vector<dos::Drive> drives(2);
        drives[0].letter = 'C';
        drives[0].host_root = temp_ / "c";
        drives[1].letter = 'D';
        drives[1].host_root = temp_ / "d";
        return std::make_unique<dos::HostDos>(drives, temp_ / "c",
                                              dos::HandedDrives(variable(handles)));
    }

    static constexpr int kClosed = 900;
    testing_support::TempFolder temp_;
    std::map<std::string, int> fds_;
};

// A handle is taken only when it is the drive's own folder and named first;
// every other one the variable names is closed, each once, and the drive's
// folder is opened by its name instead. Every drive works either way.
TEST_F(TakingHandedDrives, OnlyTheDrivesOwnFolderIsTaken) {
    ASSERT_FALSE(is_open(kClosed));
    struct Case {
        std::string handles;
        std::vector<std::string> taken;   // left open by the program
        std::vector<std::string> closed;  // closed by it
    };
    const Case cases[] = {
        {"C={c};D={d}", {"c", "d"}, {}}, {"C={other}", {}, {"other"}},
        {"C={c};C={c}", {"c"}, {}},      {"C={c};D={c}", {"c"}, {}},
        {"C={d};D={d}", {}, {"d"}},      {"C={c};C={d}", {"c"}, {"d"}},
        {"D={c};C={d}", {}, {"c", "d"}}, {"C={closed};D={d}", {"d"}, {}},
        {"C={closed};C={c}", {}, {"c"}}, {"Z={c}", {}, {"c"}},
    };
    for (const auto& c : cases) {
        for (const char* name : {"c", "d", "other"}) {
            ::close(fds_[name]);
            fds_[name] = ::open((temp_ / name).c_str(), O_PATH);
        }
        auto dos = host(c.handles);
        for (const auto& name : c.taken) {
            EXPECT_TRUE(is_open(fds_[name])) << c.handles << ": " << name;
        }
        for (const auto& name : c.closed) {
            EXPECT_FALSE(is_open(fds_[name])) << c.handles << ": " << name;
            fds_[name] = -1;
        }
        EXPECT_TRUE(is_open(fds_["file"])) << c.handles << ": a file is no handle of a drive";
        EXPECT_EQ(testing_support::strings_of(*dos->subdirectories("C:\\")),
                  std::vector<std::string>{"CDIR"})
            << c.handles;
        EXPECT_EQ(testing_support::strings_of(*dos->subdirectories("D:\\")),
                  std::vector<std::string>{"DDIR"})
            << c.handles;
        dos.reset();
        for (const auto& name : c.taken) {
            EXPECT_FALSE(is_open(fds_[name])) << c.handles << ": " << name;
            fds_[name] = -1;
        }
    }
}

// The variable is read once and removed.
TEST_F(TakingHandedDrives, TheVariableIsTakenFromTheEnvironment) {
    ::setenv(dos::kDriveHandlesVariable, variable("C={c};D={other}").c_str(), 1);
    {
        auto handed = dos::HandedDrives::from_environment();
        EXPECT_EQ(std::getenv(dos::kDriveHandlesVariable), nullptr);
        auto c = handed.take('C', temp_ / "c", temp_ / "c");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->get(), fds_["c"]);
        EXPECT_EQ(::fcntl(fds_["c"], F_GETFD), FD_CLOEXEC);
        auto d = handed.take('D', temp_ / "d", temp_ / "d");
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->get(), fds_["other"]) << "D: is opened anew";
        EXPECT_EQ(handed.take('E', temp_ / "c", temp_ / "c"), nullptr);
    }
    EXPECT_FALSE(is_open(fds_["c"]));
    EXPECT_FALSE(is_open(fds_["other"]));
    fds_["c"] = fds_["other"] = -1;
}

// A folder reached through a link may be one exchanged for it this moment:
// the drive is not opened anew through it, and keeps the handle it was
// handed, which it checks before every use.
TEST_F(TakingHandedDrives, NoFolderIsOpenedAnewThroughALink) {
    fs::create_directory_symlink(temp_ / "c", temp_ / "to_c");
    fs::create_directory_symlink(temp_ / "d", temp_ / "swapped");
    dos::HandedDrives handed(variable("C={other}"));
    struct Case {
        std::string name;
        fs::path configured;
        fs::path resolved;
    };
    const Case cases[] = {
        {"a link on the way when resolved", temp_ / "to_c", temp_ / "c"},
        {"the folder a link now", temp_ / "swapped", temp_ / "swapped"},
    };
    for (const auto& c : cases) {
        auto handle = handed.take('C', c.configured, c.resolved);
        ASSERT_NE(handle, nullptr) << c.name;
        EXPECT_EQ(handle->get(), fds_["other"]) << c.name;
    }
}

}  // namespace
