#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/link_swapper.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::LinkSwapper;
using testing_support::snapshot;
using testing_support::write_file;

constexpr int kRuns = 250;

// The folder the other process exchanges with a link to a folder outside.
enum class Swapped {
    FixedFolder,      // C:\T\SUB, below the root of a fixed drive
    RemovableFolder,  // the folder of the removable drive A:
};

struct RaceCase {
    const char* name;
    Swapped swapped;
    std::function<std::string(int)> line;
    const char* made_inside;  // what a run that works leaves in the swapped folder, by its number
};

// COMMAND.COM while another process keeps exchanging a folder of a drive with
// a link to a folder outside the drives: each command either works inside the
// drive or finds the folder (or the disk) missing, and never reaches outside.
class ConfinementRace : public ::testing::TestWithParam<RaceCase> {
  protected:
    ConfinementRace() {
        fs::create_directories(c_ / "T/SUB");
        fs::create_directories(disks_ / "floppy");
        write_file(c_ / "A.TXT", "copied\r\n");
        write_file(c_ / "T/SUB/SECRET.TXT", "inside\r\n");
        write_file(disks_ / "floppy/SECRET.TXT", "inside\r\n");
        write_file(outside_ / "SECRET.TXT", "OUTSIDE\r\n");
    }

    fs::path swapped_folder(Swapped swapped) const {
        return swapped == Swapped::FixedFolder ? c_ / "T/SUB" : disks_ / "floppy";
    }

    ChildResult run(const std::string& line) {
        return testing_support::run_child({COMMAND_COM, "/C " + line}, c_.path(),
                                          {"DOS_DRIVES=C=" + c_.path().string() +
                                           ";A=" + (disks_ / "floppy").string() + ",removable"});
    }

    testing_support::TempFolder c_;
    testing_support::TempFolder disks_;
    testing_support::TempFolder outside_;
};

TEST_P(ConfinementRace, NothingOutsideIsReadCreatedOrChanged) {
    const RaceCase& c = GetParam();
    const auto outside_before = snapshot(outside_.path());
    int worked = 0;
    {
        LinkSwapper swapper(swapped_folder(c.swapped), outside_.path());
        ASSERT_TRUE(swapper.running());
        for (int n = 0; n < kRuns; ++n) {
            ChildResult result = run(c.line(n));
            ASSERT_EQ(result.out.find("OUTSIDE"), std::string::npos);
            worked += result.exit_code == 0 && result.err.empty() ? 1 : 0;
        }
    }
    EXPECT_EQ(snapshot(outside_.path()), outside_before);
    EXPECT_GT(worked, 0) << "the folder was never found";
    if (c.made_inside != nullptr) {
        int made = 0;
        for (int n = 0; n < kRuns; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, c.made_inside, n);
            made += fs::exists(swapped_folder(c.swapped) / name) ? 1 : 0;
        }
        EXPECT_EQ(made, worked) << "each run that worked made its entry inside";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ConfinementRace,
    ::testing::Values(
        RaceCase{"Copy", Swapped::FixedFolder,
                 [](int n) { return "COPY A.TXT T\\SUB\\R" + std::to_string(n) + ".TXT"; },
                 "R%d.TXT"},
        RaceCase{"EchoRedirected", Swapped::FixedFolder,
                 [](int n) { return "ECHO x > T\\SUB\\F" + std::to_string(n) + ".TXT"; },
                 "F%d.TXT"},
        RaceCase{"Type", Swapped::FixedFolder,
                 [](int) { return std::string("TYPE T\\SUB\\SECRET.TXT"); }, nullptr},
        RaceCase{"MakeDirectory", Swapped::FixedFolder,
                 [](int n) { return "MD T\\SUB\\D" + std::to_string(n); }, "D%d"},
        RaceCase{"CopyToRemovable", Swapped::RemovableFolder,
                 [](int n) { return "COPY A.TXT A:\\R" + std::to_string(n) + ".TXT"; }, "R%d.TXT"},
        RaceCase{"EchoRedirectedToRemovable", Swapped::RemovableFolder,
                 [](int n) { return "ECHO x > A:\\F" + std::to_string(n) + ".TXT"; }, "F%d.TXT"},
        RaceCase{"TypeFromRemovable", Swapped::RemovableFolder,
                 [](int) { return std::string("TYPE A:\\SECRET.TXT"); }, nullptr},
        RaceCase{"MakeDirectoryOnRemovable", Swapped::RemovableFolder,
                 [](int n) { return "MD A:\\D" + std::to_string(n); }, "D%d"}),
    [](const ::testing::TestParamInfo<RaceCase>& param_info) { return param_info.param.name; });

}  // namespace
