/*
 * Runs a small form with two text boxes and a default button through typing, clicks, Tab and paste
 * to check how focus, events and the text cursor interact. The form's handlers log what they see,
 * and certain texts make them act: "bad" in Path opens a message box, while in Target "fail"
 * throws and "modal" opens a dialog. The tests use these words to make something happen in the
 * middle of a focus move or a text change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/text_box.h"
#include "headless/headless_session.h"
#include "tests/forms/forms_demo.h"

namespace {

using forms_demo::FakeDos;
using runtime::Colour;
using runtime::Key;
using runtime::headless::HeadlessSession;
using Log = std::vector<std::string>;

// A path box, a target box and OK, in the way the location screen uses them.
class PathForm : public runtime::Form {
  public:
    explicit PathForm(runtime::Application& app)
        : Form(app, "PATHFORM", {.caption = "Paths", .back_color = Colour::Blue}) {
        Path.on_lost_focus = [this] {
            log.push_back("Path.LostFocus " + Path.text());
            if (Path.text() == "bad") {
                // The this-> is needed: a plain app would name the constructor's parameter, which
                // the lambda does not capture.
                this->app().message_box("Path not found");
            }
        };
        Target.on_change = [this] {
            log.push_back("Target.Change " + Target.text());
            if (Target.text() == "fail") {
                throw dos::RunError(dos::err::kPathNotFound);
            }
            // The whole text is compared, so typing the word opens the dialog only once its last
            // letter is in.
            if (Target.text() == "modal") {
                this->app().show_modal<forms_demo::Dialog>();
            }
        };
        OK.on_click = [this] {
            log.push_back("OK.Click");
            try {
                // set_text raises Change before it returns, so the throw in Target's handler
                // passes out through it to the catch here. kPathNotFound is then logged as
                // "trapped 76".
                Target.set_text("fail");
            } catch (const dos::RunError& error) {
                log.push_back("trapped " + std::to_string(error.number()));
            }
        };
    }

    // The lowest tab index gives this box the focus when the form opens, so text typed at the
    // start of a test lands here.
    runtime::TextBox Path{*this,
                          {.left = 2,
                           .top = 2,
                           .width = 20,
                           .height = 1,
                           .text = "",
                           .back_color = Colour::LightGrey,
                           .tab_index = 0}};
    runtime::TextBox Target{*this,
                            {.left = 2,
                             .top = 4,
                             .width = 20,
                             .height = 1,
                             .text = "",
                             .back_color = Colour::LightGrey,
                             .tab_index = 1}};
    runtime::CommandButton OK{*this,
                              {.left = 2,
                               .top = 8,
                               .width = 10,
                               .height = 3,
                               .caption = "OK",
                               .tab_index = 2,
                               .is_default = true}};
    Log log;
};

// Screen cells inside the controls: row 4 is Target's single row, and row 9 is the middle of OK's
// rows 8 to 10.
constexpr runtime::Point kTarget{3, 4};
constexpr runtime::Point kOK{7, 9};

class FormsTextBox : public ::testing::Test {
  protected:
    void SetUp() override { session.start<PathForm>(); }
    PathForm& form() { return *session.app().find<PathForm>(); }
    void click(runtime::Point p) { session.click(p.x, p.y); }

    FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(FormsTextBox, ClickOnOkRunsTheBoxsLostFocusFirst) {
    session.type("c:\\x");
    click(kOK);
    // Path has no Change handler, so the typing itself logs nothing and LostFocus is the first
    // entry.
    EXPECT_EQ(form().log,
              (Log{"Path.LostFocus c:\\x", "OK.Click", "Target.Change fail", "trapped 76"}));
    EXPECT_EQ(form().focused(), &form().OK);
}

TEST_F(FormsTextBox, EnterInATextBoxClicksTheDefaultWithoutLeavingTheBox) {
    session.type("abc");
    session.press(Key::Enter);
    // A LostFocus from Path would have been logged ahead of the click, so the first entry shows
    // that none came before it.
    EXPECT_EQ(form().log.front(), "OK.Click");
    EXPECT_EQ(form().focused(), &form().Path);
    EXPECT_EQ(form().Path.text(), "abc");
}

TEST_F(FormsTextBox, MessageBoxFromLostFocusStillLeavesTheFocusOnTheClickedControl) {
    session.type("bad");
    click(kTarget);
    ASSERT_TRUE(session.find("Path not found").has_value());
    // This Enter belongs to the message box. If it reached the form too, OK would be clicked and
    // the log would hold more than one entry. Closing the box lets the interrupted focus move
    // finish on Target.
    session.press(Key::Enter);
    EXPECT_FALSE(session.find("Path not found").has_value());
    EXPECT_EQ(form().focused(), &form().Target);
    EXPECT_EQ(form().log, Log{"Path.LostFocus bad"});
}

TEST_F(FormsTextBox, CursorShowsOnlyForTheFocusedBoxOfTheTopForm) {
    ASSERT_TRUE(session.screen().cursor.has_value());
    EXPECT_EQ(session.screen().cursor->y, 2);
    session.press(Key::Tab);
    ASSERT_TRUE(session.screen().cursor.has_value());
    EXPECT_EQ(session.screen().cursor->y, 4);
    session.press(Key::Tab);  // OK: no text box has the focus
    EXPECT_FALSE(session.screen().cursor.has_value());
    click(kTarget);
    session.type("modal");  // the dialog comes up over the focused box
    ASSERT_NE(session.app().find<forms_demo::Dialog>(), nullptr);
    EXPECT_FALSE(session.screen().cursor.has_value());
    // Escape closes the dialog, show_modal returns inside Target's Change handler, and the cursor
    // is back in Target, which kept the focus.
    session.press(Key::Escape);
    ASSERT_TRUE(session.screen().cursor.has_value());
    EXPECT_EQ(session.screen().cursor->y, 4);
}

TEST_F(FormsTextBox, PasteReachesTheFocusedBoxWithoutClickingTheDefault) {
    session.paste("C:\\SENTRIVO\r\nX");
    EXPECT_EQ(std::count(form().log.begin(), form().log.end(), "OK.Click"), 0);
    // Just the first 11 characters, the path itself, are compared; what becomes of the line end
    // and the X is left open.
    EXPECT_EQ(form().Path.text().substr(0, 11), "C:\\SENTRIVO");
}

}  // namespace
