/*
 * Runs SETUP.EXE from the INSTALLER_DISK folder with C:\INSTALL as its current directory and
 * checks the listing it prints. The program shows the lines of DIR.DAT, then takes the folder
 * named on the second line and shows the INSTALL.DAT found there. A record that is missing, too
 * short or has too long a line is reported in the listing and makes the exit code 1.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::write_file;

class SetupStandIn : public ::testing::Test {
  protected:
    SetupStandIn() { fs::create_directories(c_ / "install"); }

    // Only C: is mapped. The F: in the records is shown as text and needs no drive.
    testing_support::ChildResult run() {
        return testing_support::run_child({std::string(INSTALLER_DISK) + "/SETUP.EXE"},
                                          c_ / "install", {"DOS_DRIVES=C=" + c_.path().string()});
    }

    testing_support::TempFolder c_;
};

TEST_F(SetupStandIn, ShowsTheDirectoryAndBothRecordFiles) {
    fs::create_directories(c_ / "sentrivo");
    write_file(c_ / "install/DIR.DAT", "C:\\INSTALL\\\r\nC:\\SENTRIVO\r\nF:\r\n");
    write_file(c_ / "sentrivo/INSTALL.DAT", "YES\r\n0\r\n");
    auto result = run();
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // Line numbers start again at 1 for the second record. The pieces are looked up one by one, so
    // their order is not checked.
    for (std::string line :
         {"Current directory: C:\\INSTALL\r\n", "  1: C:\\INSTALL\\\r\n", "  2: C:\\SENTRIVO\r\n",
          "  3: F:\r\n", "C:\\SENTRIVO\\INSTALL.DAT:\r\n", "  1: YES\r\n", "  2: 0\r\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

// A record may hold any bytes; what reaches the terminal stays plain text, one
// line per record line.
TEST_F(SetupStandIn, ControlBytesOfARecordAreShownAsQuestionMarks) {
    // The line feed inside SEN TRIVO has no carriage return before it, so it does not end the line
    // and is shown as a question mark as well.
    write_file(c_ / "install/DIR.DAT", "C:\\\x1B[2J\r\nC:\\SEN\nTRIVO\x07\r\nF:\x7F\r\n");
    auto result = run();
    EXPECT_EQ(result.out.find_first_of("\x1B\x07\x7F"), std::string::npos) << result.out;
    for (std::string line : {"  1: C:\\?[2J\r\n", "  2: C:\\SEN?TRIVO?\r\n", "  3: F:?\r\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

TEST_F(SetupStandIn, MissingRecordsAreShownAndFail) {
    auto result = run();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("DIR.DAT:\r\n  File not found"), std::string::npos) << result.out;

    // Two lines where three are read: the third is reported as past the end, yet the folder from
    // the second is still tried.
    write_file(c_ / "install/DIR.DAT", "C:\\\r\nC:\\NOPE\r\n");
    result = run();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("  3: Input past end of file"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("C:\\NOPE\\INSTALL.DAT:\r\n  Path not found"), std::string::npos)
        << result.out;
}

// A record line over 64 KiB cannot be read: the stand-in says so and fails,
// and the lines after it are not shown either.
TEST_F(SetupStandIn, ARecordLineOverTheBoundIsShownAsAFailure) {
    // The second line is 3 + 65536 = 65539 characters long, just over the bound.
    write_file(c_ / "install/DIR.DAT",
               "C:\\\r\nC:\\" + std::string(std::size_t{64} * 1024, 'T') + "\r\nF:\r\n");
    auto result = run();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("  1: C:\\\r\n  2: Out of memory\r\n"), std::string::npos)
        << result.out.substr(0, 200);
    EXPECT_EQ(result.out.find("  3:"), std::string::npos);
    // The folder of INSTALL.DAT comes from the second line, so when that cannot be read the other
    // record is not even named.
    EXPECT_EQ(result.out.find("INSTALL.DAT"), std::string::npos);
}

}  // namespace
