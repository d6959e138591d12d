#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "location/unattended.h"
#include "program/unattended_main.h"
#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

namespace fs = std::filesystem;
using runtime::Key;

constexpr const char* kNoTarget = "You Must Enter Installation Drive and Directory.";
constexpr const char* kForExample = "For Example  C:\\SENTRIVO'";
constexpr const char* kCannotMake = "Cannot make directory.  Check directory name.";
constexpr const char* kDriveNotReady = "Drive Not Ready.";

// Every folder and file below a tree, by its path from the tree's root: a
// file's bytes, "/" for a folder.
using TreeFiles = std::map<std::string, std::string>;

// An installer tree of its own, for one road of a case, with the real
// command interpreter.
class Tree : public PlacifyTest {
  public:
    void TestBody() override {}

    using PlacifyTest::click;
    using PlacifyTest::form;
    using PlacifyTest::host_dos;
    using PlacifyTest::message_shown;
    using PlacifyTest::session;
    using PlacifyTest::start;

    void prepare(const std::optional<std::string>& record) {
        use_real_interpreter();
        if (record) {
            write_record(*record);
        }
    }

    // What the roads may write: every folder and file of the tree but the
    // programs the fixture put there.
    TreeFiles files() const {
        TreeFiles files;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            const std::string name = fs::relative(entry.path(), root_).string();
            if (name != "c/COMMAND.COM" && name != "c/TOOLS/RECORD.SH") {
                files[name] = entry.is_directory() ? "/" : read_file(entry.path()).value_or("?");
            }
        }
        return files;
    }
};

struct RoadCase {
    const char* name;
    std::optional<std::string> record;  // nullopt: no DIR.DAT
    // The message the Load shows before the screen, if any.
    std::optional<std::string> load_message;
    // The lines of the message OK shows; none when it chains to SETUP.
    std::vector<std::string> refusal;
    int exit_code;  // of the unattended road that does not chain
    // Where the product goes, as a host folder of the tree, when it chains.
    const char* installed_to;
};

std::string one_line(const std::vector<std::string>& lines) {
    std::string line;
    for (const std::string& part : lines) {
        line += (line.empty() ? "" : " ") + part;
    }
    return line;
}

std::string stderr_line(const std::string& message) {
    return std::string(program_invocation_short_name) + ": " + message + "\n";
}

class UnattendedRoadTest : public ::testing::TestWithParam<RoadCase> {
  protected:
    Tree through_the_screen_;
    Tree unattended_;
};

// The same record gives the same answers on both roads, and OK on the screen
// writes, byte for byte, what the unattended installation writes.
TEST_P(UnattendedRoadTest, WritesWhatOkOnTheScreenWrites) {
    const RoadCase& c = GetParam();

    Tree& screen = through_the_screen_;
    screen.prepare(c.record);
    screen.start();
    if (c.load_message) {
        ASSERT_TRUE(screen.message_shown(*c.load_message));
        screen.session().press(Key::Enter);
    }
    screen.click(screen.form().Command1);
    for (const std::string& line : c.refusal) {
        EXPECT_TRUE(screen.message_shown(line)) << line;
    }
    ASSERT_EQ(screen.session().ended(), c.refusal.empty());
    const TreeFiles written = screen.files();

    unattended_.prepare(c.record);
    std::optional<dos::ProgramFile> chained;
    ::testing::internal::CaptureStderr();
    const int code =
        runtime::program::run_unattended_on(unattended_.host_dos(), [&](runtime::Application& app) {
            app.set_launcher([&](const dos::ProgramFile& program) { chained = program; });
            return install_unattended(app);
        });
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(unattended_.files(), written);
    std::string expected_err = c.load_message ? stderr_line(*c.load_message) : "";
    if (c.refusal.empty()) {
        EXPECT_EQ(code, 0);
        ASSERT_TRUE(chained);
        EXPECT_EQ(chained->dos_path, screen.session().chained_to()->dos_path);
        EXPECT_EQ(written.at(std::string(c.installed_to) + "/INSTALL.DAT"), "YES\r\n0\r\n");
        EXPECT_EQ(written.at(std::string(c.installed_to) + "/DIR.DAT"),
                  written.at("c/INSTALL/DIR.DAT"));
    } else {
        EXPECT_EQ(code, c.exit_code);
        EXPECT_FALSE(chained);
        expected_err += stderr_line(one_line(c.refusal));
    }
    EXPECT_EQ(err, expected_err);
}

const std::string kUnreadable =
    "D:\\SRC\\\r\nD:\\" + std::string(std::size_t{64} * 1024, 'T') + "\r\nF:\r\n";

INSTANTIATE_TEST_SUITE_P(
    Records, UnattendedRoadTest,
    ::testing::Values(
        RoadCase{"Missing", std::nullopt, std::nullopt, {}, 0, "c/SENTRIVO"},
        RoadCase{"Unreadable", kUnreadable, std::nullopt, {}, 0, "c/SENTRIVO"},
        RoadCase{"TooShort", "D:\\SRC\\\r\nD:\\PRODUCT\r\n", std::nullopt, {}, 0, "c/SENTRIVO"},
        RoadCase{"Valid", "D:\\SRC\\\r\nd:\\product\r\nF:\r\n", std::nullopt, {}, 0, "d/PRODUCT"},
        RoadCase{"ExistingTarget",
                 "C:\\INSTALL\\\r\nC:\\DISKS\r\nD:\r\n",
                 std::nullopt,
                 {},
                 0,
                 "c/DISKS"},
        RoadCase{"SourceDriveNotReady",
                 "A:\\\r\nD:\\PRODUCT\r\nF:\r\n",
                 kDriveNotReady,
                 {},
                 0,
                 "c/SENTRIVO"},
        RoadCase{"BlankTarget",
                 "C:\\\r\n \r\nF:\r\n",
                 std::nullopt,
                 {kNoTarget, kForExample},
                 kExitTargetRefused,
                 ""},
        RoadCase{"TargetTheInterpreterSplits",
                 "C:\\\r\nC:\\MY DIR\r\nF:\r\n",
                 std::nullopt,
                 {kCannotMake},
                 kExitTargetRefused,
                 ""},
        RoadCase{"TargetWithoutParent",
                 "C:\\\r\nC:\\NO\\SUCH\r\nF:\r\n",
                 std::nullopt,
                 {kCannotMake},
                 kExitCommitFailed,
                 ""}),
    [](const ::testing::TestParamInfo<RoadCase>& road) { return std::string(road.param.name); });

}  // namespace
}  // namespace location::testing
