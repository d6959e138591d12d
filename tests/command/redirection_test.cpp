#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::read_file;
using testing_support::write_file;

const std::string kOld = "old contents\r\n";

class Redirection : public ::testing::Test {
  protected:
    Redirection() {
        fs::create_directories(c_ / "install");
        write_file(c_ / "install/OLD.TXT", kOld);
    }

    // COMMAND.COM in C:\INSTALL, started by a shell that first runs setup
    // (a limit, a closed descriptor).
    ChildResult run(const std::string& line, const std::string& setup = ":") {
        return testing_support::run_child(
            {"/bin/sh", "-c", setup + "; exec \"$0\" \"$@\"", COMMAND_COM, "/C " + line},
            c_ / "install", {"DOS_DRIVES=C=" + c_.path().string()});
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(c_ / "install")) {
            found.push_back(entry.path().filename());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    testing_support::TempFolder c_;
    testing_support::TempFolder outside_;
};

// A file-size limit makes every write beyond it fail as a full disk would.
TEST_F(Redirection, AFullDiskKeepsTheOldFileAndIsReported) {
    write_file(c_ / "install/BIG.TXT", std::string(std::size_t{512} * 1024, 'x'));
    auto result = run("TYPE BIG.TXT > OLD.TXT", "ulimit -f 64");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Insufficient disk space\r\n");
    EXPECT_EQ(read_file(c_ / "install/OLD.TXT"), kOld);
    EXPECT_EQ(names(), (std::vector<std::string>{"BIG.TXT", "OLD.TXT"}));
}

// An append that cannot be written whole, on a full disk or beyond a
// file-size limit, is reported and cut back: the file stays as it was.
TEST_F(Redirection, AnAppendThatCannotBeWrittenWholeKeepsTheFileAndIsReported) {
    struct Case {
        const char* name;
        bool full_disk;  // else a file-size limit
        std::size_t big;
        std::string old;
    };
    const Case cases[] = {
        {"a file-size limit of 20 KiB", false, 54038, kOld},
        {"a full 64 KiB disk", true, 40000, kOld},
        {"an empty file, a file-size limit of 20 KiB", false, 54038, ""},
        {"an empty file, a full 64 KiB disk", true, 40000, ""},
    };
    for (const auto& c : cases) {
        std::optional<testing_support::TmpfsMount> disk;
        if (c.full_disk) {
            disk.emplace(c_ / "install", "64k");
        }
        if (disk && !disk->engaged()) {
            std::printf("skipped %s: no tmpfs can be mounted here\n", c.name);
            continue;
        }
        write_file(c_ / "install/OLD.TXT", c.old);
        write_file(c_ / "install/BIG.TXT", std::string(c.big, 'b'));
        auto result = run("TYPE BIG.TXT >> OLD.TXT", c.full_disk ? ":" : "ulimit -f 20");
        EXPECT_EQ(result.exit_code, 1) << c.name;
        EXPECT_EQ(result.err, "Insufficient disk space\r\n") << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(read_file(c_ / "install/OLD.TXT"), c.old) << c.name;
        EXPECT_EQ(names(), (std::vector<std::string>{"BIG.TXT", "OLD.TXT"})) << c.name;
    }
}

// The output of a command that cannot be made or written is a failure of
// the command, whatever the command did.
TEST_F(Redirection, AnOutputThatCannotBeMadeFailsTheCommand) {
    testing_support::TmpfsMount disk(c_ / "install", "64k");
    if (!disk.engaged()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    write_file(c_ / "install/OLD.TXT", kOld);
    ASSERT_TRUE(disk.make_read_only());
    struct Case {
        std::string line;
        std::string err;
    };
    const Case cases[] = {
        {"ECHO x > F", "File creation error\r\n"},  {"ECHO x > OLD.TXT", "File creation error\r\n"},
        {"ECHO x >> OLD.TXT", "Access denied\r\n"}, {"ECHO x >> F", "File creation error\r\n"},
        {"REM > F", "File creation error\r\n"},
    };
    for (const auto& c : cases) {
        auto result = run(c.line);
        EXPECT_EQ(result.exit_code, 1) << c.line;
        EXPECT_EQ(result.err, c.err) << c.line;
        EXPECT_EQ(result.out, "") << c.line;
    }
    EXPECT_EQ(read_file(c_ / "install/OLD.TXT"), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"OLD.TXT"});
}

TEST_F(Redirection, AHardLinkIsReplacedNeverWrittenThrough) {
    write_file(outside_ / "SHARED.TXT", kOld);
    fs::create_hard_link(outside_ / "SHARED.TXT", c_ / "install/HARD.TXT");
    auto replaced = run("ECHO new > HARD.TXT");
    EXPECT_EQ(replaced.exit_code, 0);
    EXPECT_EQ(replaced.err, "");
    EXPECT_EQ(read_file(c_ / "install/HARD.TXT"), "new\r\n");
    EXPECT_EQ(fs::hard_link_count(c_ / "install/HARD.TXT"), 1u);
    EXPECT_EQ(read_file(outside_ / "SHARED.TXT"), kOld);

    // Appending must write in place: a file with a second name is refused.
    fs::remove(c_ / "install/HARD.TXT");
    fs::create_hard_link(outside_ / "SHARED.TXT", c_ / "install/HARD.TXT");
    auto appended = run("ECHO more >> HARD.TXT");
    EXPECT_EQ(appended.exit_code, 1);
    EXPECT_EQ(appended.err, "Access denied\r\n");
    EXPECT_EQ(appended.out, "");
    EXPECT_EQ(read_file(outside_ / "SHARED.TXT"), kOld);
}

// A host file without any write permission is DOS's read-only file: root
// may not write it either.
TEST_F(Redirection, AFileWithoutWritePermissionIsReadOnly) {
    write_file(c_ / "install/A.TXT", "copied\r\n");
    write_file(c_ / "install/RO.TXT", kOld);
    fs::permissions(c_ / "install/RO.TXT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        std::string line;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"COPY A.TXT RO.TXT", "Access denied\r\n        0 file(s) copied\r\n", ""},
        {"ECHO x > RO.TXT", "", "Access denied\r\n"},
        {"ECHO x >> RO.TXT", "", "Access denied\r\n"},
    };
    for (const auto& c : cases) {
        auto result = run(c.line);
        EXPECT_EQ(result.exit_code, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
        EXPECT_EQ(result.err, c.err) << c.line;
        EXPECT_EQ(read_file(c_ / "install/RO.TXT"), kOld) << c.line;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "OLD.TXT", "RO.TXT"}));
}

// With no file handle left for the file itself, the command says so rather
// than that the file is missing or refused.
TEST_F(Redirection, NoFileHandleLeftIsToldAsSuch) {
    write_file(c_ / "install/A.TXT", "text\r\n");
    const std::pair<std::string, std::string> cases[] = {
        {"TYPE A.TXT", "Too many open files\r\n"},
        {"COPY A.TXT B.TXT", "Too many open files\r\n        0 file(s) copied\r\n"},
    };
    for (const auto& [line, out] : cases) {
        // Descriptors the test runner left open would take the low numbers.
        auto result = run(line, "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4");
        EXPECT_EQ(result.exit_code, 1) << line;
        EXPECT_EQ(result.out, out) << line;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "OLD.TXT"}));
}

// Started without standard error, the interpreter must not hand descriptor
// 2 to the first file it opens, or its messages would land in that file.
TEST_F(Redirection, AClosedStandardDescriptorIsNotReused) {
    auto result = run("BADCMD > OUT2.TXT", "exec 2>&-");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(read_file(c_ / "install/OUT2.TXT"), "");
}

}  // namespace
