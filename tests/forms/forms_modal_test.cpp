#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/headless_session.h"
#include "screen/glyphs.h"
#include "tests/forms/forms_demo.h"

namespace {

using forms_demo::Dialog;
using forms_demo::FakeDos;
using forms_demo::Main;
using runtime::Key;
using runtime::headless::HeadlessSession;
using Log = std::vector<std::string>;

class FormsModal : public ::testing::Test {
  protected:
    void SetUp() override {
        session.start<Main>();
        click(forms_demo::kHelp);
        ASSERT_NE(session.app().find<Dialog>(), nullptr);
    }

    Main& main_form() { return *session.app().find<Main>(); }
    Dialog* dialog() { return session.app().find<Dialog>(); }
    void click(runtime::Point p) { session.click(p.x, p.y); }

    FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(FormsModal, DialogIsActiveOnTopWithItsFocusAndTheCallerWaits) {
    EXPECT_EQ(session.app().active_form(), dialog());
    EXPECT_EQ(dialog()->focused(), &dialog()->Close);
    EXPECT_EQ(dialog()->loads, 1);
    EXPECT_EQ(session.row(5).substr(10, 30).find(" Dialog "), 11u);
    EXPECT_EQ(session.cell(15, 8).back, runtime::Colour::Cyan);
    // Help's Click is still inside the modal show.
    EXPECT_EQ(main_form().log.back(), "Help.Click");
}

TEST_F(FormsModal, OnlyTheActiveFormMarksItsFocusedButton) {
    // Help keeps the main form's focus, but only the dialog's Close is marked:
    // one mark on the screen, where the keys go.
    ASSERT_EQ(main_form().focused(), &main_form().Help);
    EXPECT_EQ(session.row(21).substr(27, 10), "   Help   ");
    EXPECT_EQ(session.row(7).substr(12, 7), "[Close]");
    session.press(Key::Escape);
    EXPECT_EQ(session.row(21).substr(27, 10), "  [Help]  ");
}

TEST_F(FormsModal, InputBelowTheModalFormIsDropped) {
    const Log before = main_form().log;
    click(forms_demo::kOK);     // a click on the form below
    click(forms_demo::kQuit);   // would end the program
    session.press(Key::Enter);  // the dialog has no default button: Close has the focus
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.LostFocus", "Help.Click", "Help returned"}));
    EXPECT_EQ(before.size(), 3u);
    EXPECT_FALSE(session.ended());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(FormsModal, EscapeReachesTheDialogsCancelNotTheFormBelow) {
    session.press(Key::Escape);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(main_form().log.back(), "Help returned");
    // No LostFocus on the main form: its focus never moved while the dialog was up.
    EXPECT_EQ(main_form().focused(), &main_form().Help);
    // Input reaches the main form again.
    session.press(Key::Escape);
    EXPECT_EQ(main_form().log.back(), "Cancel.Click");
}

TEST_F(FormsModal, HidingEndsTheModalShowAndALaterShowReusesTheForm) {
    dialog()->marked = true;
    click(forms_demo::kDialogHide);
    EXPECT_EQ(main_form().log.back(), "Help returned");
    ASSERT_NE(dialog(), nullptr);  // hidden, still loaded
    EXPECT_FALSE(dialog()->visible());
    EXPECT_EQ(session.row(7).substr(12, 5), std::string(5, ' '));
    click(forms_demo::kHelp);
    EXPECT_EQ(dialog()->loads, 1);
    EXPECT_TRUE(dialog()->marked);
}

TEST_F(FormsModal, TitleBarDragMovesTheFormAndKeepsItsTitleOnScreen) {
    session.drag(12, 5, 32, 9);  // grip two cells into the title bar
    EXPECT_EQ(dialog()->bounds(), (runtime::Rect{30, 9, 30, 10}));
    EXPECT_EQ(static_cast<std::uint8_t>(session.row(9)[30]), runtime::glyph::kTopLeft);
    EXPECT_EQ(session.row(11).substr(33, 5), "Close");
    // The controls moved along: a click at the new place works.
    session.click(42, 13);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->marked);

    struct Case {
        int to_x, to_y;
        runtime::Rect expected;
    };
    const Case cases[] = {
        {-20, -5, {0, 0, 30, 10}},     // clamped at the top-left
        {200, 100, {50, 24, 30, 10}},  // the title bar row stays on the last row
    };
    for (const Case& c : cases) {
        const runtime::Rect at = dialog()->bounds();
        session.drag(at.left + 2, at.top, c.to_x, c.to_y);
        EXPECT_EQ(dialog()->bounds(), c.expected);
    }
}

TEST_F(FormsModal, DragOutsideTheTitleBarDoesNotMoveTheForm) {
    session.drag(15, 8, 40, 12);  // inside the client area
    session.drag(10, 9, 40, 12);  // on the left border
    EXPECT_EQ(dialog()->bounds(), (runtime::Rect{10, 5, 30, 10}));
}

TEST_F(FormsModal, UnloadThenShowLoadsAFreshFormAtItsDesignPosition) {
    session.drag(12, 5, 40, 12);  // the dialog now stands at (38, 12)
    click({38 + 12, 12 + 4});     // Mark, at its moved place
    ASSERT_TRUE(dialog()->marked);
    click({38 + 3, 12 + 2});  // Close unloads the dialog from its own Click
    EXPECT_EQ(dialog(), nullptr);
    click(forms_demo::kHelp);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->loads, 1);  // a new object, loaded once
    EXPECT_FALSE(dialog()->marked);
    EXPECT_EQ(dialog()->bounds(), (runtime::Rect{Dialog::kLeft, Dialog::kTop, 30, 10}));
    EXPECT_EQ(session.row(7).substr(13, 5), "Close");
}

TEST_F(FormsModal, ErrorInTheDialogsProcedureNamesTheDialogsModule) {
    testing::internal::CaptureStderr();
    click(forms_demo::kDialogFail);
    ASSERT_TRUE(session.find("Disk not ready in module DIALOG").has_value());
    session.press(Key::Escape);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 255);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk not ready in module DIALOG\n");
    // Help's Click never resumed.
    EXPECT_EQ(main_form().log.back(), "Help.Click");
}

}  // namespace
