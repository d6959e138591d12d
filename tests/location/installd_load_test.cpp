/*
 * Checks what the location screen shows after start() for many contents of the record file, from a
 * complete one to missing, cut short or oversized ones. A record gives source, target and network
 * drive in its first three lines. If those lines cannot all be read, the defaults replace even the
 * good ones; if they can, they are applied in order, and a source that is refused leaves the later
 * fields on their defaults. Most cases are rows of one table run by a single test, and those that
 * need another drive setup, a huge file or a message stand alone.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

using runtime::Key;
using namespace std::string_literals;

// What the screen holds once it is shown.
struct Shown {
    std::string drive1;
    std::string dir1;
    std::string dir_path;
    std::string text3;
    std::string drive3;
};

struct LoadCase {
    // Becomes part of the test's name, so it must be unique and hold no blanks or punctuation.
    const char* name;
    std::optional<std::string> record;  // nullopt: no DIR.DAT
    Shown expected;
};

constexpr const char* kNetwork = "F: [\\\\FS1\\SYS]";
// Shown when there is no usable record. A case that expects less than this has applied some of its
// lines first.
const Shown kDefaults{"C:", "C:\\", "C:\\", "C:\\SENTRIVO", kNetwork};

// A line may hold 64 KiB of the file, dropped NUL bytes counted.
constexpr std::size_t kLineBound = std::size_t{64} * 1024;
// Exactly at the bound: 3 characters of "C:\" and 65,533 of T make 65,536. The strings below build
// on this one, so it has to be defined before them.
const std::string kLongestTarget = "C:\\" + std::string(kLineBound - 3, 'T');
const std::string kRecordAtTheBound = "D:\\SRC\r\n" + kLongestTarget + "\r\nF:\r\n";
// A line over the bound makes the record unreadable: the lines after it are
// not read either.
const std::string kTargetOverTheBound =
    "D:\\SRC\r\n" + kLongestTarget + "T\r\nD:\\PRODUCT\r\nF:\r\n";
// 3 + 65,534 = 65,537 characters, one too many. The lines after it would make a complete record by
// themselves, so a reader that merely skipped the long line would show D:\SRC instead of the
// defaults.
const std::string kSourceOverTheBound =
    "D:\\" + std::string(kLineBound - 2, 'S') + "\r\nD:\\SRC\r\nD:\\PRODUCT\r\nF:\r\n";
const std::string kNulBytesOverTheBound =
    std::string(kLineBound, '\0') + "D:\\SRC\\\r\nD:\\PRODUCT\r\nF:\r\n";

class InstalldLoadTest : public PlacifyTest, public ::testing::WithParamInterface<LoadCase> {
  protected:
    // The values must stand in the order of Shown's fields: they have the same type, so a swapped
    // pair would still compile.
    Shown shown() {
        return {form().Drive1.drive(), form().Dir1.path(), form().DirPath.text(),
                form().Text3.text(), form().Drive3.drive()};
    }
};

TEST_P(InstalldLoadTest, ShowsTheRecordOrTheDefaults) {
    const LoadCase& c = GetParam();
    // No file is written for nullopt, which differs from the case with an empty file, although
    // both lead to the defaults.
    if (c.record) {
        write_record(*c.record);
    }
    start();
    ASSERT_FALSE(session().ended());
    // "Error" is the title of the message box, so its absence covers whatever message might be up.
    EXPECT_FALSE(session().find("Error")) << "no message is shown";
    const Shown s = shown();
    EXPECT_EQ(s.drive1, c.expected.drive1);
    EXPECT_EQ(s.dir1, c.expected.dir1);
    EXPECT_EQ(s.dir_path, c.expected.dir_path);
    EXPECT_EQ(s.text3, c.expected.text3);
    EXPECT_EQ(s.drive3, c.expected.drive3);
    EXPECT_TRUE(form().Drive1.has_focus());
    // For nullopt this also shows that loading does not create the file.
    EXPECT_EQ(record(), c.record) << "loading never writes the record";
}

// Two spellings in the table matter. The s suffix keeps the text after an embedded NUL, which a
// plain literal would lose on its way into a string. The literals are split after \x1a because the
// F or D that follows is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Records, InstalldLoadTest,
    ::testing::Values(LoadCase{"NoRecord", std::nullopt, kDefaults},
                      LoadCase{"Complete",
                               "D:\\SRC\\\r\nD:\\PRODUCT\r\nF:\r\n",
                               {"D: [DATA]", "D:\\SRC", "D:\\SRC\\", "D:\\PRODUCT", kNetwork}},
                      LoadCase{"LastLineWithoutCrLf",
                               "C:\\DISKS\r\nC:\\TARGET\r\nF:",
                               {"C:", "C:\\DISKS", "C:\\DISKS", "C:\\TARGET", kNetwork}},
                      LoadCase{"LinesAfterTheThirdIgnored",
                               "C:\\DISKS\r\nC:\\TARGET\r\nD:\r\nF:\r\n",
                               {"C:", "C:\\DISKS", "C:\\DISKS", "C:\\TARGET", "D: [DATA]"}},
                      // Line 3 is the drive value as the list reported it; only its letter counts.
                      LoadCase{"NetworkDriveWithItsName",
                               "C:\\DISKS\\\r\nC:\\TARGET\r\nF: [\\\\FS1\\SYS]\r\n",
                               {"C:", "C:\\DISKS", "C:\\DISKS\\", "C:\\TARGET", kNetwork}},
                      LoadCase{"CommasQuotesAndBlanksKept",
                               "C:\\DISKS\r\n \"C:\\A,B\", 'x' \r\nF:\r\n",
                               {"C:", "C:\\DISKS", "C:\\DISKS", " \"C:\\A,B\", 'x' ", kNetwork}},
                      LoadCase{"NulBytesDropped",
                               "C:\\DI\0SKS\r\nC:\\T\0\r\nF:\r\n"s,
                               {"C:", "C:\\DISKS", "C:\\DISKS", "C:\\T", kNetwork}},
                      LoadCase{"LoneLineFeedKept",
                               "C:\\DISKS\r\nC:\\T\nX\r\nF:\r\n",
                               {"C:", "C:\\DISKS", "C:\\DISKS", "C:\\T\nX", kNetwork}},
                      // The first missing line fails and the defaults replace the lines read too.
                      LoadCase{"TwoLines", "D:\\SRC\\\r\nD:\\PRODUCT\r\n", kDefaults},
                      LoadCase{"OneLine", "D:\\SRC\\\r\n", kDefaults},
                      LoadCase{"EmptyFile", "", kDefaults},
                      LoadCase{"CtrlZBeforeLineThree",
                               "D:\\SRC\\\r\nD:\\PRODUCT\r\n\x1a"
                               "F:\r\n",
                               kDefaults},
                      LoadCase{"CtrlZInLineTwo",
                               "D:\\SRC\\\r\nD:\\PRO\x1a"
                               "DUCT\r\nF:\r\n",
                               kDefaults},
                      // Drive1 has moved to D: before the directory is refused; the steps
                      // after it take the defaults.
                      LoadCase{"SourceDirectoryGone",
                               "D:\\GONE\\\r\nD:\\PRODUCT\r\nF:\r\n",
                               {"D: [DATA]", "D:\\", "C:\\", "C:\\SENTRIVO", kNetwork}},
                      LoadCase{"SourceDriveGone", "Q:\\SRC\\\r\nQ:\\PRODUCT\r\nF:\r\n", kDefaults},
                      LoadCase{"EmptySource", "\r\nD:\\PRODUCT\r\nD:\r\n", kDefaults},
                      // Drive3 stays on the current drive; nothing later to default.
                      LoadCase{"NetworkDriveGone",
                               "D:\\SRC\r\nD:\\PRODUCT\r\nG:\r\n",
                               {"D: [DATA]", "D:\\SRC", "D:\\SRC", "D:\\PRODUCT", "C:"}},
                      LoadCase{"TargetAtTheLineBound",
                               kRecordAtTheBound,
                               {"D: [DATA]", "D:\\SRC", "D:\\SRC", kLongestTarget, kNetwork}},
                      LoadCase{"TargetOverTheLineBound", kTargetOverTheBound, kDefaults},
                      LoadCase{"SourceOverTheLineBound", kSourceOverTheBound, kDefaults},
                      LoadCase{"NulBytesOverTheLineBound", kNulBytesOverTheBound, kDefaults},
                      LoadCase{"NetworkDriveEmpty",
                               "D:\\SRC\r\nD:\\PRODUCT\r\n\r\n",
                               {"D: [DATA]", "D:\\SRC", "D:\\SRC", "D:\\PRODUCT", "C:"}}),
    [](const ::testing::TestParamInfo<LoadCase>& param_info) { return param_info.param.name; });

// One sparse line of 20 GB of NUL bytes: the reader gives up after its first
// bytes and the screen shows the defaults.
TEST_F(PlacifyTest, AHugeSparseLineGivesTheDefaults) {
    // The file has to exist before it can be resized; growing it then fills it with zero bytes.
    write_record("");
    std::filesystem::resize_file(host("c/INSTALL/DIR.DAT"), std::uintmax_t{20'000'000'000});
    start();
    ASSERT_FALSE(session().ended());
    EXPECT_FALSE(session().find("Error"));
    EXPECT_TRUE(session().find("Installing From:"));
    EXPECT_EQ(form().DirPath.text(), "C:\\");
    EXPECT_EQ(form().Text3.text(), "C:\\SENTRIVO");
    EXPECT_EQ(form().Drive3.drive(), kNetwork);
}

TEST_F(PlacifyTest, NoRecordAndNoDriveFLeavesDrive3OnTheCurrentDrive) {
    // The drive has to go before start(), as the default for Drive3 is tried while the screen
    // loads. If F: cannot be selected, the list stays where it was and no message is shown.
    remove_drive('F');
    start();
    EXPECT_EQ(form().Drive3.drive(), "C:");
    EXPECT_EQ(form().Text3.text(), "C:\\SENTRIVO");
    EXPECT_FALSE(session().find("Error"));
}

TEST_F(PlacifyTest, RecordOnAnEmptyFloppyDriveReportsBeforeTheScreenThenDefaults) {
    write_record("A:\\\r\nA:\\PRODUCT\r\nD:\r\n");
    start();
    EXPECT_TRUE(message_shown("Drive Not Ready."));
    EXPECT_FALSE(session().find("Installing From:")) << "the screen is not shown yet";

    // start() has left the box waiting with loading half done. Enter closes it, and the rest of
    // the loading then brings up the screen.
    session().press(Key::Enter);
    ASSERT_FALSE(session().ended());
    EXPECT_FALSE(session().find("Drive Not Ready."));
    EXPECT_TRUE(session().find("Installing From:"));
    EXPECT_EQ(form().Drive1.drive(), "A:");
    // The directory list and the path text disagree here: the list was not moved by the refused
    // drive, while the path text takes its default.
    EXPECT_EQ(form().Dir1.path(), "C:\\INSTALL") << "the list keeps its first directory";
    EXPECT_EQ(form().DirPath.text(), "C:\\");
    EXPECT_EQ(form().Text3.text(), "C:\\SENTRIVO");
    // Line three of the record names D:, yet the default is shown: once the source has failed, the
    // later lines are not applied.
    EXPECT_EQ(form().Drive3.drive(), kNetwork);
}

}  // namespace
}  // namespace location::testing
