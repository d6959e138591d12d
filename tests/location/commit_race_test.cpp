#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/location/placify_fixture.h"
#include "tests/support/link_swapper.h"

namespace location::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::LinkSwapper;
using testing_support::snapshot;

constexpr int kCommits = 150;

// The whole commit (directory, record, the copy through our real command
// interpreter, the marker) while another process keeps exchanging a folder
// with a link to a folder outside the drives: nothing outside is created or
// changed. Each commit either works inside the drive or is reported.
class CommitRaceTest : public PlacifyTest {
  protected:
    // What outside holds before any commit: its one file and the empty folders.
    std::map<std::string, std::string> outside_before() const {
        std::map<std::string, std::string> entries{{"KEEP.TXT", "outside\r\n"}};
        for (int n = 0; n < kCommits; ++n) {
            entries["P" + std::to_string(n)] = "<dir>";
        }
        return entries;
    }

    CommitRaceTest() {
        fs::create_directories(host("outside"));
        fs::create_directories(host("c/T/SUB"));
        fs::create_directories(host("a"));  // a disk in drive A:
        write_file(host("outside/KEEP.TXT"), "outside\r\n");
        // Folders of the targets' names, so that a step that strays outside
        // finds where to write.
        for (int n = 0; n < kCommits; ++n) {
            fs::create_directories(host("outside/P" + std::to_string(n)));
        }
        use_real_interpreter();
        host_dos();  // the drives are opened before the exchanges start
    }

    // Commits to the targets numbered 0 to kCommits - 1 while the folder is
    // exchanged; the number of commits that went through.
    int commit_while_swapped(const fs::path& folder, const std::string& target_prefix) {
        int chained = 0;
        LinkSwapper swapper(folder, host("outside"));
        for (int n = 0; n < kCommits; ++n) {
            start();
            commit_with_target(target_prefix + std::to_string(n));
            chained += session().chained_to() ? 1 : 0;
        }
        return chained;
    }
};

TEST_F(CommitRaceTest, AFolderOfTheTargetSwappedForALink) {
    int chained = commit_while_swapped(host("c/T/SUB"), "C:\\T\\SUB\\P");
    RecordProperty("commits_through", chained);
    EXPECT_EQ(snapshot(host("outside")), outside_before()) << chained << " commits went through";
}

TEST_F(CommitRaceTest, TheDriveRootSwappedForALinkWhileTheProgramRuns) {
    int chained = commit_while_swapped(host("d"), "D:\\P");
    RecordProperty("commits_through", chained);
    EXPECT_EQ(snapshot(host("outside")), outside_before()) << chained << " commits went through";
}

TEST_F(CommitRaceTest, TheRemovableDrivesFolderSwappedForALink) {
    int chained = commit_while_swapped(host("a"), "A:\\P");
    RecordProperty("commits_through", chained);
    EXPECT_EQ(snapshot(host("outside")), outside_before()) << chained << " commits went through";
}

}  // namespace
}  // namespace location::testing
