#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "location/helpdir.h"
#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

using runtime::Key;

constexpr const char* kOldRecord = "D:\\SRC\\\r\nD:\\PRODUCT\r\nF:\r\n";

class InstalldButtonsTest : public PlacifyTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(InstalldButtonsTest, OkWithoutATargetAsksForOne) {
    write_record(kOldRecord);
    start();
    commit_with_target(GetParam());
    EXPECT_TRUE(message_shown("You Must Enter Installation Drive and Directory."));
    EXPECT_TRUE(session().find("For Example  C:\\SENTRIVO'"));
    const auto first = session().find("You Must Enter");
    const auto second = session().find("For Example");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->y, first->y + 1) << "two lines";

    session().press(Key::Enter);
    EXPECT_FALSE(session().find("You Must Enter"));
    EXPECT_TRUE(form().Text3.has_focus());
    EXPECT_EQ(form().Text3.text(), GetParam());
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(command_log());
    EXPECT_FALSE(session().ended());
}

INSTANTIATE_TEST_SUITE_P(EmptyOrOneBlank, InstalldButtonsTest, ::testing::Values("", " "));

TEST_F(PlacifyTest, OkWithTwoBlanksGoesToTheCommit) {
    start();
    commit_with_target("  ");
    EXPECT_FALSE(session().find("You Must Enter"));
    // DOS takes no directory name of blanks.
    EXPECT_TRUE(message_shown("Cannot make directory.  Check directory name."));
    session().press(Key::Enter);
    EXPECT_TRUE(form().Text3.has_focus());
}

TEST_F(PlacifyTest, QuitEndsAtOnceAndWritesNothing) {
    write_record(kOldRecord);
    start();
    replace_text(form().Text3, "C:\\ELSEWHERE");
    click(form().Quit);
    ASSERT_TRUE(session().ended());
    EXPECT_EQ(session().exit_code(), 0);
    EXPECT_FALSE(session().chained_to());
    EXPECT_EQ(record(), kOldRecord);
    EXPECT_FALSE(std::filesystem::exists(host("c/ELSEWHERE")));
}

TEST_F(PlacifyTest, QuitRightAfterAFirstStartCreatesNoRecord) {
    start();
    session().press(Key::BackTab, true);
    session().press(Key::BackTab, true);
    ASSERT_TRUE(form().Quit.has_focus());
    session().press(Key::Enter);
    ASSERT_TRUE(session().ended());
    EXPECT_EQ(session().exit_code(), 0);
    EXPECT_FALSE(record());
}

TEST_F(PlacifyTest, HelpOpensTheModalWindowAndItsOkReturnsToTheScreen) {
    start();
    click(form().Command3);
    ASSERT_TRUE(session().find("Installation Help"));
    // The screen underneath takes no input meanwhile.
    click(form().Quit);
    EXPECT_FALSE(session().ended());
    ASSERT_TRUE(session().find("Installation Help"));

    Helpdir* help = session().app().find<Helpdir>();
    ASSERT_NE(help, nullptr);
    click(help->Command1);
    EXPECT_FALSE(session().find("Installation Help"));
    click(form().Quit);
    EXPECT_TRUE(session().ended());
}

}  // namespace
}  // namespace location::testing
