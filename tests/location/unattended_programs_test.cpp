#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "location/unattended.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;

constexpr const char* kSetupRan = "SETUP stand-in: the installation would go on here.\r\n";
constexpr const char* kNotATerminal =
    "WELCOME.EXE: standard input and standard output must be a terminal\n";

struct ProgramsCase {
    const char* name;
    std::optional<std::string> setting;  // INSTALLER_UNATTENDED; nullopt: unset
    std::optional<std::string> record;   // DIR.DAT; nullopt: none
    std::vector<std::string> missing;    // programs taken out of the folder
    int exit_code;
    std::string err;
    // DIR.DAT afterwards, and the folder the record and the marker are copied
    // to; nullptr where the commit does not get there.
    std::optional<std::string> written;
    const char* installed_to;
};

// The installer folder copied from the build, started as a job without a
// terminal: standard input /dev/null, standard output a file, TERM unset,
// DOS_DRIVES unset (the folder is drive C:, and there is no drive F:).
class InstallerFolder : public ::testing::Test {
  protected:
    InstallerFolder() {
        for (const char* program : {"WELCOME.EXE", "PLACIFY.EXE", "COMMAND.COM", "SETUP.EXE"}) {
            fs::copy_file(fs::path(INSTALLER_DISK) / program, disk_ / program);
        }
    }

    testing_support::ChildResult run_welcome(const std::optional<std::string>& setting) {
        std::vector<std::string> environment = {"TERM", "DOS_DRIVES", "DOS_DRIVE_HANDLES",
                                                "COMSPEC"};
        environment.push_back(setting ? "INSTALLER_UNATTENDED=" + *setting
                                      : "INSTALLER_UNATTENDED");
        return testing_support::run_child({(disk_ / "WELCOME.EXE").string()}, disk_.path(),
                                          environment);
    }

    testing_support::TempFolder disk_;
};

class UnattendedProgramsTest : public InstallerFolder,
                               public ::testing::WithParamInterface<ProgramsCase> {};

TEST_P(UnattendedProgramsTest, WelcomePlacifyAndSetupRunWithoutATerminal) {
    const ProgramsCase& c = GetParam();
    if (c.record) {
        testing_support::write_file(disk_ / "DIR.DAT", *c.record);
    }
    for (const std::string& program : c.missing) {
        fs::remove(disk_ / program);
    }

    const testing_support::ChildResult result = run_welcome(c.setting);

    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << "nothing is drawn";
    const bool setup_ran = c.exit_code == 0;
    EXPECT_EQ(result.out.starts_with(kSetupRan), setup_ran) << result.out;
    if (!setup_ran) {
        EXPECT_EQ(result.out, "");
    }
    const std::optional<std::string> record =
        fs::exists(disk_ / "DIR.DAT") ? std::optional(read_file(disk_ / "DIR.DAT")) : std::nullopt;
    EXPECT_EQ(record, c.written ? c.written : c.record);
    if (c.installed_to != nullptr) {
        EXPECT_EQ(read_file(disk_ / c.installed_to / "DIR.DAT"), *c.written);
        EXPECT_EQ(read_file(disk_ / c.installed_to / "INSTALL.DAT"), "YES\r\n0\r\n");
    } else {
        EXPECT_FALSE(fs::exists(disk_ / "SENTRIVO"));
    }
}

// Under a file-size limit of 0 no record can be written: the commit fails
// and says so, as on the screen, instead of the program being ended by the
// signal of the limit. Its line goes through a pipe, which no limit holds.
TEST_F(InstallerFolder, AFileSizeLimitFailsTheCommitInsteadOfEndingIt) {
    const testing_support::ChildResult result = testing_support::run_child(
        {"/bin/bash", "-c", "set -o pipefail; (ulimit -f 0; exec ./WELCOME.EXE) 2>&1 | cat >&2"},
        disk_.path(), {"TERM", "DOS_DRIVES", "COMSPEC", "INSTALLER_UNATTENDED=1"});
    EXPECT_EQ(result.exit_code, location::kExitCommitFailed);
    EXPECT_EQ(result.err, "PLACIFY.EXE: Cannot make directory.  Check directory name.\n");
    EXPECT_TRUE(fs::is_directory(disk_ / "SENTRIVO"));
    EXPECT_FALSE(fs::exists(disk_ / "DIR.DAT"));
    EXPECT_FALSE(fs::exists(disk_ / "SENTRIVO" / "INSTALL.DAT"));
}

const std::string kDefaultsWritten = "C:\\\r\nC:\\SENTRIVO\r\nC:\r\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, UnattendedProgramsTest,
    ::testing::Values(
        ProgramsCase{"NoRecord", "1", std::nullopt, {}, 0, "", kDefaultsWritten, "SENTRIVO"},
        ProgramsCase{"Record",
                     "1",
                     "C:\\\r\nc:\\product\r\nC:\r\n",
                     {},
                     0,
                     "",
                     "C:\\\r\nC:\\PRODUCT\r\nC:\r\n",
                     "PRODUCT"},
        ProgramsCase{"BlankTarget",
                     "1",
                     "C:\\\r\n\r\nC:\r\n",
                     {},
                     2,
                     "PLACIFY.EXE: You Must Enter Installation Drive and Directory. For Example  "
                     "C:\\SENTRIVO'\n",
                     std::nullopt,
                     nullptr},
        ProgramsCase{"TargetTheInterpreterSplits",
                     "1",
                     "C:\\\r\nC:\\MY DIR\r\nC:\r\n",
                     {},
                     2,
                     "PLACIFY.EXE: Cannot make directory.  Check directory name.\n",
                     std::nullopt,
                     nullptr},
        ProgramsCase{"TargetWithoutParent",
                     "1",
                     "C:\\\r\nC:\\NO\\SUCH\r\nC:\r\n",
                     {},
                     3,
                     "PLACIFY.EXE: Cannot make directory.  Check directory name.\n",
                     std::nullopt,
                     nullptr},
        ProgramsCase{"NoSetup",
                     "1",
                     std::nullopt,
                     {"SETUP.EXE"},
                     4,
                     "PLACIFY.EXE: File not found\n",
                     kDefaultsWritten,
                     "SENTRIVO"},
        ProgramsCase{"NoPlacify",
                     "1",
                     std::nullopt,
                     {"PLACIFY.EXE"},
                     4,
                     "WELCOME.EXE: File not found\n",
                     std::nullopt,
                     nullptr},
        // Only "1" turns the mode on: anything else is the screens, which need
        // a terminal.
        ProgramsCase{
            "Unset", std::nullopt, std::nullopt, {}, 1, kNotATerminal, std::nullopt, nullptr},
        ProgramsCase{"Empty", "", std::nullopt, {}, 1, kNotATerminal, std::nullopt, nullptr},
        ProgramsCase{"Zero", "0", std::nullopt, {}, 1, kNotATerminal, std::nullopt, nullptr},
        ProgramsCase{"Yes", "yes", std::nullopt, {}, 1, kNotATerminal, std::nullopt, nullptr}),
    [](const ::testing::TestParamInfo<ProgramsCase>& run) { return std::string(run.param.name); });

}  // namespace
