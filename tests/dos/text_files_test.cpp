/*
 * Exercises reading and writing text files through HostDos on real host folders: line ends, the
 * line length bound, name matching, path errors, devices, links and replacement of a file on
 * close. A temporary folder serves as drive C: with its install folder as the current directory,
 * and a second one lies off the drive. Tests put files there directly or through a writer, then
 * check what the reader, the error numbers and the host folder show. Resource limits are set only
 * in child processes, since they would otherwise hold for later tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>

#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::in_child;
using namespace std::string_literals;
using testing_support::read_file;
using testing_support::write_file;

// The folders are declared before host_, so host_ is destroyed first, while its drive root still
// exists.
class TextFiles : public ::testing::Test {
  protected:
    TextFiles() {
        fs::create_directories(c_ / "install");
        fs::create_directories(outside_.path());
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        host_ = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c}, c_ / "install");
    }

    // The end of the file is known only by the error that read_line raises, so the loop ends on an
    // exception. Any other error number fails the test but also ends the loop, and the lines read
    // so far are returned.
    std::vector<std::string> read_all(std::string_view path) {
        auto reader = host_->open_input(path);
        std::vector<std::string> lines;
        while (true) {
            try {
                lines.push_back(reader->read_line());
            } catch (const dos::RunError& e) {
                EXPECT_EQ(e.number(), dos::err::kInputPastEndOfFile);
                break;
            }
        }
        reader->close();
        return lines;
    }

    // The close is needed: until then the text is not under its name, and a writer dropped
    // unclosed leaves nothing.
    void write_lines(std::string_view path, const std::vector<std::string>& lines) {
        auto writer = host_->create_output(path);
        for (const auto& line : lines) {
            writer->write_line(line);
        }
        writer->close();
    }

    // Sorted because a directory iterator gives its entries in no fixed order.
    std::vector<std::string> host_names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempFolder c_;
    testing_support::TempFolder outside_;
    std::unique_ptr<dos::HostDos> host_;
};

TEST_F(TextFiles, WrittenLinesEndWithCrLfAndReadBack) {
    write_lines("DIR.DAT", {"C:\\", "C:\\SENTRIVO", "F: [\\\\FS1\\SYS]", "a,\"b\" ", ""});
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"),
              "C:\\\r\nC:\\SENTRIVO\r\nF: [\\\\FS1\\SYS]\r\na,\"b\" \r\n\r\n");
    EXPECT_EQ(read_all("dir.dat"), (std::vector<std::string>{"C:\\", "C:\\SENTRIVO",
                                                             "F: [\\\\FS1\\SYS]", "a,\"b\" ", ""}));
}

TEST_F(TextFiles, ReadingRulesOnARealFile) {
    // The literal is split after \x1A because the F would otherwise be taken as a further hex
    // digit, and the s suffix keeps the text past the NUL. The NUL is dropped, a lone line feed
    // stays inside its line, and \x1A ends the file, so F and G are never read.
    write_file(c_ / "install/DIR.DAT",
               "A\0B\r\nC\nD\r\nE\x1A"
               "F\r\nG"s);
    EXPECT_EQ(read_all("DIR.DAT"), (std::vector<std::string>{"AB", "C\nD", "E"}));
    write_file(c_ / "install/DIR.DAT", "last");
    EXPECT_EQ(read_all("DIR.DAT"), std::vector<std::string>{"last"});
    write_file(c_ / "install/DIR.DAT", "");
    EXPECT_EQ(read_all("DIR.DAT"), std::vector<std::string>{});
}

// A line may hold 64 KiB of the file, NUL bytes counted; a longer one makes
// the file unreadable from there on.
TEST_F(TextFiles, LinesUpTo64KiBAreReadWholeLongerOnesAreRefused) {
    constexpr std::size_t kBound = std::size_t{64} * 1024;
    std::string line(kBound, 'x');
    line[kBound / 2] = '\n';
    // Both lines are exactly at the bound of 65536 bytes: the second is 65532 from substr(4) plus
    // the four of "next", and ends with the file instead of a CR LF.
    write_file(c_ / "install/BIG.DAT", line + "\r\n" + line.substr(4) + "next");
    auto lines = read_all("BIG.DAT");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], line.substr(4) + "next");

    struct Case {
        std::string name;
        std::string bytes;
        std::size_t lines_before;
    };
    // The last case would leave only the three characters "C:\" once its NULs were dropped, yet is
    // refused, because 65536 + 3 bytes are counted before any are dropped.
    const Case cases[] = {
        {"one byte over", line + "y\r\nC:\\\r\n", 0},
        {"over in the second line", "C:\\\r\n" + line + "y\r\nF:\r\n", 1},
        {"NUL bytes count", std::string(kBound, '\0') + "C:\\\r\n", 0},
    };
    for (const auto& c : cases) {
        write_file(c_ / "install/BIG.DAT", c.bytes);
        auto reader = host_->open_input("BIG.DAT");
        for (std::size_t i = 0; i < c.lines_before; ++i) {
            EXPECT_NO_THROW(reader->read_line()) << c.name;
        }
        // Repeated reads must keep failing; the reader may not pick up again at the line after the
        // long one.
        for (int later = 0; later < 3; ++later) {
            EXPECT_EQ(error_of([&] { reader->read_line(); }), dos::err::kOutOfMemory)
                << c.name << ", read " << later;
        }
        reader->close();
    }
}

// A sparse file of one line of 16 GB of NUL bytes costs no room; it is
// refused after the first bytes, not read through.
TEST_F(TextFiles, AHugeSparseLineIsRefused) {
    const fs::path file = c_ / "install/DIR.DAT";
    write_file(file, "");
    fs::resize_file(file, std::uintmax_t{16} << 30);
    auto reader = host_->open_input("DIR.DAT");
    EXPECT_EQ(error_of([&] { reader->read_line(); }), dos::err::kOutOfMemory);
    EXPECT_EQ(error_of([&] { reader->read_line(); }), dos::err::kOutOfMemory);
}

TEST_F(TextFiles, ExistingFilesAreFoundWhateverTheirCase) {
    write_file(c_ / "install/Dir.Dat", "lower\r\n");
    fs::create_directories(c_ / "Sentrivo");
    write_file(c_ / "Sentrivo/install.dat", "YES\r\n");
    EXPECT_EQ(read_all("DIR.DAT"), std::vector<std::string>{"lower"});
    EXPECT_EQ(read_all("c:\\sentrivo\\INSTALL.DAT"), std::vector<std::string>{"YES"});
    // The host name holds a small u umlaut in UTF-8, while the program asks with the code page's
    // capital one, so both encoding and case must be bridged.
    write_file(c_ / "Sentrivo/m\xC3\xBCller.txt", "code page\r\n");
    EXPECT_EQ(read_all("C:\\SENTRIVO\\M\x9ALLER.TXT"), std::vector<std::string>{"code page"});
    // Replacing keeps the host name that was there.
    write_lines("dir.dat", {"new"});
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"Dir.Dat"});
    EXPECT_EQ(read_file(c_ / "install/Dir.Dat"), "new\r\n");
}

TEST_F(TextFiles, NewNamesAreUpperCasedAndCodePageLettersBecomeUtf8) {
    // \x81 is the small u umlaut, upper-cased to the capital one, \x9A, and stored as the UTF-8
    // pair C3 9C. Reading finds the file by either byte.
    write_lines("m\x81nchen.txt", {"x"});
    write_lines("C:\\readme.document", {"y"});
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"M\xC3\x9CNCHEN.TXT"});
    EXPECT_TRUE(fs::exists(c_ / "README.DOC"));
    EXPECT_EQ(read_all("M\x9ANCHEN.TXT"), std::vector<std::string>{"x"});
    EXPECT_EQ(read_all("M\x81NCHEN.TXT"), std::vector<std::string>{"x"});
}

TEST_F(TextFiles, OpeningFailures) {
    // The pipe made next has no writer, so an ordinary blocking open for reading would hang the
    // test instead of failing.
    fs::create_directories(c_ / "install/folder");
    ::mkfifo((c_ / "install/PIPE").c_str(), 0600);
    struct Case {
        std::string path;
        int number;
    };
    // The same fault gives different numbers by its place: "A|B" as the last part is a bad file
    // name, but as a folder it is a path not found. ".." leads from install to the root, which
    // exists but is a folder, while "C:\.." would leave the drive.
    const Case cases[] = {
        {"MISSING.DAT", dos::err::kFileNotFound},
        {"C:\\NOPE\\DIR.DAT", dos::err::kPathNotFound},
        {"FOLDER", dos::err::kPathFileAccessError},
        {"C:\\", dos::err::kPathFileAccessError},
        {"..", dos::err::kPathFileAccessError},
        {"PIPE", dos::err::kPathFileAccessError},
        {"C:\\..\\DIR.DAT", dos::err::kPathNotFound},
        {"C:\\\\DIR.DAT", dos::err::kPathNotFound},
        {"C://DIR.DAT", dos::err::kPathNotFound},
        {"A|B", dos::err::kBadFileName},
        {"A\"B", dos::err::kBadFileName},
        {"A<B", dos::err::kBadFileName},
        {"A+B", dos::err::kBadFileName},
        {"A.B.C", dos::err::kBadFileName},
        {"A|B\\DIR.DAT", dos::err::kPathNotFound},
        {"NUL\\DIR.DAT", dos::err::kPathNotFound},
        {"FOLDER\\", dos::err::kPathFileAccessError},
        {"MISSING\\", dos::err::kPathNotFound},
        {"CON", dos::err::kDeviceUnavailable},
        {"PRN", dos::err::kDeviceUnavailable},
        {"AUX:", dos::err::kDeviceUnavailable},
        {"X:", dos::err::kDeviceUnavailable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { host_->open_input(c.path); }), c.number) << c.path;
    }
}

TEST_F(TextFiles, CreatingFailures) {
    fs::create_directories(c_ / "install/FOLDER");
    struct Case {
        std::string path;
        int number;
    };
    const Case cases[] = {
        {"FOLDER", dos::err::kPathFileAccessError},
        {"C:\\", dos::err::kPathFileAccessError},
        {"C:\\NOPE\\DIR.DAT", dos::err::kPathNotFound},
        {"A;B", dos::err::kBadFileName},
        {"A=B", dos::err::kBadFileName},
        {"A*", dos::err::kBadFileName},
        {"LPT1.TXT", dos::err::kDeviceUnavailable},
        {"C:\\..", dos::err::kPathNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { host_->create_output(c.path); }), c.number) << c.path;
    }
    // No refused creation may leave a file behind, not even a temporary one.
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"FOLDER"});
}

TEST_F(TextFiles, TheNulDevice) {
    // The device is recognised with a colon, an extension or a folder before it, even a folder
    // that does not exist. Reading gives the end of file at once, and writing makes no host file.
    for (std::string name : {"NUL", "nul:", "NUL.LST", "C:\\INSTALL\\NUL", "C:\\NOPE\\NUL"}) {
        EXPECT_EQ(read_all(name), std::vector<std::string>{}) << name;
        write_lines(name, {"swallowed"});
    }
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{});
}

TEST_F(TextFiles, PathForms) {
    write_lines("C:\\INSTALL\\A.DAT", {"1"});
    // Relative forms start from install. Names are cut to eight and three characters, so "A.DATA"
    // is A.DAT, and blanks at the end of a name or folder are dropped.
    for (std::string path : {"A.DAT", "a.dat", "C:A.DAT", "C:\\INSTALL\\A.DAT", "\\install\\a.dat",
                             "C:/install/a.dat", ".\\A.DAT", "..\\INSTALL\\A.DAT",
                             "C:\\INSTALL\\.\\A.DAT", "A.DATA", "A.DAT  ", "C:\\INSTALL \\A.DAT"}) {
        EXPECT_EQ(read_all(path), std::vector<std::string>{"1"}) << path;
    }
}

TEST_F(TextFiles, TwoHundredCharacterNamesAreCut) {
    write_lines(std::string(200, 'n') + ".dat", {"long"});
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"NNNNNNNN.DAT"});
    EXPECT_EQ(read_all(std::string(200, 'N') + ".DATUM"), std::vector<std::string>{"long"});
}

TEST_F(TextFiles, HostEntriesThatAreNoDosNamesCannotBeOpened) {
    // Only the program's names are cut, not the host's: VERYLONGNAME.TXT is looked up as
    // VERYLONG.TXT, which this file does not answer to.
    write_file(c_ / "install/verylongname.txt", "hidden\r\n");
    write_file(c_ / "install/my file", "hidden\r\n");
    EXPECT_EQ(error_of([&] { host_->open_input("VERYLONGNAME.TXT"); }), dos::err::kFileNotFound);
    EXPECT_EQ(error_of([&] { host_->open_input("VERYLONG.TXT"); }), dos::err::kFileNotFound);
}

TEST_F(TextFiles, LinksOutsideTheDriveAreMissing) {
    write_file(outside_ / "secret.txt", "secret\r\n");
    // LEAK.TXT is itself a link to a file, while OUT and UP are links used as folders, hence file
    // not found for the one and path not found for the others. INSIDE.TXT shows that a link is
    // followed when its target lies on the drive.
    fs::create_symlink(outside_ / "secret.txt", c_ / "install/LEAK.TXT");
    fs::create_directory_symlink(outside_.path(), c_ / "install/OUT");
    fs::create_symlink("../../..", c_ / "install/UP");
    fs::create_symlink(c_ / "install/real.txt", c_ / "install/INSIDE.TXT");
    write_file(c_ / "install/real.txt", "inside\r\n");

    EXPECT_EQ(error_of([&] { host_->open_input("LEAK.TXT"); }), dos::err::kFileNotFound);
    EXPECT_EQ(error_of([&] { host_->open_input("OUT\\SECRET.TXT"); }), dos::err::kPathNotFound);
    EXPECT_EQ(error_of([&] { host_->open_input("UP\\ETC\\PASSWD"); }), dos::err::kPathNotFound);
    EXPECT_EQ(error_of([&] { host_->create_output("OUT\\NEW.TXT"); }), dos::err::kPathNotFound);
    EXPECT_EQ(read_all("INSIDE.TXT"), std::vector<std::string>{"inside"});

    // Writing through the name replaces the link; the file outside is untouched.
    write_lines("LEAK.TXT", {"mine"});
    EXPECT_EQ(read_file(outside_ / "secret.txt"), "secret\r\n");
    EXPECT_FALSE(fs::is_symlink(c_ / "install/LEAK.TXT"));
    EXPECT_EQ(read_all("LEAK.TXT"), std::vector<std::string>{"mine"});
    EXPECT_EQ(host_names(outside_.path()), std::vector<std::string>{"secret.txt"});
}

TEST_F(TextFiles, TheOldFileStaysUntilTheNewOneIsClosed) {
    write_lines("DIR.DAT", {"old"});
    {
        // The block destroys the writer without a close, which must drop the new text and its
        // temporary file, if any, and keep the old content.
        auto writer = host_->create_output("DIR.DAT");
        writer->write_line("new, never closed");
        EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "old\r\n");
    }
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "old\r\n");
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"DIR.DAT"});

    auto writer = host_->create_output("DIR.DAT");
    writer->write_line("new");
    writer->close();
    writer->close();  // closing twice does nothing
    EXPECT_EQ(error_of([&] { writer->write_line("late"); }), dos::err::kBadFileNameOrNumber);
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "new\r\n");
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"DIR.DAT"});
}

TEST_F(TextFiles, AFullDiskLeavesTheOldFile) {
    // A file-size limit makes the host answer the writes as a full disk would.
    write_lines("DIR.DAT", {"old"});
    std::string big(std::size_t{256} * 1024, 'x');
    // Run in a child because a lowered hard limit cannot be raised again by an ordinary process.
    int code = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The 256 KiB line passes the limit of 100 KiB. With SIGXFSZ ignored the write fails with
        // an error instead of ending the process. Either write_line or close may report it.
        rlimit limit{rlim_t{100} * 1024, rlim_t{100} * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto writer = host_->create_output("DIR.DAT");
        writer->write_line(big);
        writer->close();
    });
    EXPECT_EQ(code, dos::err::kDiskFull);
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), "old\r\n");
    EXPECT_EQ(host_names(c_ / "install"), std::vector<std::string>{"DIR.DAT"});
}

TEST_F(TextFiles, ReadingAfterCloseFails) {
    write_lines("DIR.DAT", {"a"});
    auto reader = host_->open_input("DIR.DAT");
    reader->close();
    EXPECT_EQ(error_of([&] { reader->read_line(); }), dos::err::kBadFileNameOrNumber);
}

TEST_F(TextFiles, NoHandleLeft) {
    write_lines("DIR.DAT", {"a"});
    int code = in_child([&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Descriptors already open stay usable under a limit of 0, but no new one can be had, so
        // the next open fails.
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        host_->open_input("DIR.DAT");
    });
    EXPECT_EQ(code, dos::err::kTooManyFiles);
}

}  // namespace
