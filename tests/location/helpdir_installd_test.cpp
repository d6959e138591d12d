#include <gtest/gtest.h>

#include "location/helpdir.h"
#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

using runtime::Key;

TEST_F(PlacifyTest, HelpWindowOverTheLocationScreenKeepsItsInputUntilOk) {
    start();
    const std::string target = form().Text3.text();
    click(form().Command3);
    Helpdir* help = session().app().find<Helpdir>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(session().app().active_form(), help);

    // OK, Quit and Help of the screen below, and keys: none reaches it.
    click(form().Command1);
    click(form().Quit);
    click(form().Command3);
    session().type("D:\\ELSEWHERE");
    session().press(Key::Escape);
    EXPECT_FALSE(session().ended());
    EXPECT_FALSE(message_shown("You Must Enter"));
    EXPECT_EQ(session().app().find<Helpdir>(), help);
    EXPECT_EQ(help->Text1.text(), Helpdir::help_text());
    EXPECT_EQ(form().Text3.text(), target);
    EXPECT_FALSE(command_log());

    click(help->Command1);
    EXPECT_EQ(session().app().find<Helpdir>(), nullptr);
    EXPECT_FALSE(session().find("Installation Help"));
    EXPECT_EQ(session().app().active_form(), &form());
    // The screen takes input again: Help opens a fresh window.
    click(form().Command3);
    ASSERT_NE(session().app().find<Helpdir>(), nullptr);
    EXPECT_EQ(session().app().find<Helpdir>()->bounds(), (runtime::Rect{6, 2, 67, 20}));
}

}  // namespace
}  // namespace location::testing
