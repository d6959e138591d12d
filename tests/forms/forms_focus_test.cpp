#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/headless_session.h"
#include "screen/glyphs.h"
#include "tests/forms/forms_demo.h"

namespace {

using forms_demo::FakeDos;
using forms_demo::Main;
using runtime::Key;
using runtime::headless::HeadlessSession;
using Log = std::vector<std::string>;

class FormsFocus : public ::testing::Test {
  protected:
    void SetUp() override { session.start<Main>(); }

    Main& main_form() { return *session.app().find<Main>(); }
    std::string focused() {
        auto* button = dynamic_cast<runtime::CommandButton*>(main_form().focused());
        return button != nullptr ? button->caption() : "";
    }
    void click(runtime::Point p) { session.click(p.x, p.y); }

    FakeDos dos;
    HeadlessSession session{dos};
};

TEST_F(FormsFocus, FirstActivationFocusesLowestTabIndexWithATabStop) {
    // B has the lowest tab index but no tab stop; the frame never takes the focus.
    EXPECT_EQ(focused(), "OK");
    EXPECT_EQ(main_form().log, Log{"Load"});
    // A control inside the frame is placed in the frame's client area and takes the click.
    click(forms_demo::kA);
    EXPECT_EQ(focused(), "A");
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.LostFocus", "A.Click"}));
}

TEST_F(FormsFocus, TabAndShiftTabWalkTheTabOrderAndWrap) {
    struct Step {
        Key key;
        bool shift;
        const char* expected;
    };
    const Step steps[] = {
        {Key::Tab, false, "A"},        {Key::Tab, false, "Help"}, {Key::Tab, false, "Quit"},
        {Key::Tab, false, "Cancel"},   {Key::Tab, false, "OK"},   {Key::BackTab, false, "Cancel"},
        {Key::BackTab, false, "Quit"}, {Key::Tab, true, "Help"},  {Key::BackTab, false, "A"},
        {Key::BackTab, false, "OK"},
    };
    for (const Step& step : steps) {
        session.press(step.key, step.shift);
        EXPECT_EQ(focused(), step.expected) << "after " << static_cast<int>(step.key);
    }
    // Moving by Tab raises LostFocus on each control left.
    EXPECT_EQ(main_form().log[1], "OK.LostFocus");
    EXPECT_EQ(main_form().log.size(), 11u);
}

TEST_F(FormsFocus, TabFromAControlWithoutTabStopGoesToTheNextHigherIndex) {
    click(forms_demo::kB);  // a click focuses B although Tab never does
    ASSERT_EQ(focused(), "B");
    session.press(Key::Tab);
    EXPECT_EQ(focused(), "OK");
    click(forms_demo::kB);
    session.press(Key::BackTab);
    EXPECT_EQ(focused(), "Cancel");  // wraps to the highest
}

TEST_F(FormsFocus, EnterAndEscapeClickDefaultAndCancelBeforeTheFocusedControl) {
    session.press(Key::Tab);  // A
    session.press(Key::Enter);
    session.press(Key::Escape);
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.LostFocus", "OK.Click", "Cancel.Click"}));
    EXPECT_EQ(focused(), "A");  // the focus stays where it was
}

// A control kind of its own that takes part in Enter and Esc as its
// settings say, beside a plain button that has the focus.
struct BellSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string text;
    int tab_index = 0;
    bool tab_stop = true;
    bool is_default = false;
    bool is_cancel = false;
};

class Bell : public runtime::Control {
  public:
    Bell(runtime::Container& container, BellSettings settings, Log& log)
        : Control(container, runtime::common_settings(settings)),
          rings(log),
          settings_(std::move(settings)) {}
    bool is_default() const override { return settings_.is_default; }
    bool is_cancel() const override { return settings_.is_cancel; }
    void activate() override { rings.push_back(settings_.text); }
    void draw(runtime::ScreenBuffer& /*screen*/) const override {}
    Log& rings;

  private:
    BellSettings settings_;
};

class BellForm : public runtime::Form {
  public:
    explicit BellForm(runtime::Application& app) : Form(app, "BELLS", {}) {
        Plain.on_click = [this] { rings.push_back("Plain.Click"); };
    }
    Log rings;
    runtime::CommandButton Plain{*this, {.width = 8, .height = 1, .caption = "Plain"}};
    Bell Quiet{*this, {.left = 10, .width = 1, .height = 1, .text = "Quiet"}, rings};
    Bell Default{
        *this, {.left = 12, .width = 1, .height = 1, .text = "Enter", .is_default = true}, rings};
    Bell Cancel{
        *this, {.left = 14, .width = 1, .height = 1, .text = "Esc", .is_cancel = true}, rings};
};

TEST(FormsDefaultAndCancel, AnyControlKindCanBeTheDefaultOrCancelControl) {
    FakeDos dos;
    HeadlessSession session(dos);
    session.start<BellForm>();
    BellForm& form = *session.app().find<BellForm>();
    ASSERT_EQ(form.focused(), &form.Plain);
    session.press(Key::Enter);
    session.press(Key::Escape);
    session.press(Key::Enter, false, false, true);  // Ctrl+Enter: the focused button's
    EXPECT_EQ(form.rings, (Log{"Enter", "Esc", "Plain.Click"}));
}

TEST_F(FormsFocus, EnterWithCtrlOrAltAndSpaceGoToTheFocusedButton) {
    session.press(Key::Tab);  // A
    main_form().log.clear();
    session.press(Key::Enter, false, false, true);  // Ctrl+Enter
    session.press(Key::Enter, false, true, false);  // Alt+Enter: a button ignores it
    session.type(" ");
    EXPECT_EQ(main_form().log, (Log{"A.Click", "A.Click"}));
}

TEST_F(FormsFocus, ClickRunsLostFocusOfTheOldControlBeforeTheClick) {
    session.press(Key::Tab);  // A
    main_form().log.clear();
    click(forms_demo::kOK);
    EXPECT_EQ(main_form().log, (Log{"A.LostFocus", "OK.Click"}));
    EXPECT_EQ(focused(), "OK");
    // A click on the focused button raises no LostFocus.
    click(forms_demo::kOK);
    EXPECT_EQ(main_form().log, (Log{"A.LostFocus", "OK.Click", "OK.Click"}));
}

TEST_F(FormsFocus, ClickOnAFrameOrTheFormLeavesTheFocus) {
    click(forms_demo::kFrameBorder);
    click({60, 12});
    EXPECT_EQ(focused(), "OK");
    EXPECT_EQ(main_form().log, Log{"Load"});
    // A control inside the frame is placed in the frame's client area and takes the click.
    click(forms_demo::kA);
    EXPECT_EQ(focused(), "A");
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.LostFocus", "A.Click"}));
}

TEST_F(FormsFocus, PressOnAButtonAndReleaseElsewhereDoesNotClick) {
    session.send(runtime::MouseEvent{.action = runtime::MouseAction::Press, .x = 7, .y = 21});
    session.send(runtime::MouseEvent{.action = runtime::MouseAction::Drag, .x = 60, .y = 12});
    session.send(runtime::MouseEvent{.action = runtime::MouseAction::Release, .x = 60, .y = 12});
    EXPECT_EQ(main_form().log, Log{"Load"});
    // Dragging off and back before the release still clicks.
    session.drag(7, 21, 8, 20);
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.Click"}));
}

TEST_F(FormsFocus, SetFocusFromCodeRaisesLostFocus) {
    main_form().on["B"] = [this] { main_form().Help.set_focus(); };
    click(forms_demo::kB);
    EXPECT_EQ(main_form().log, (Log{"Load", "OK.LostFocus", "B.Click", "B.LostFocus"}));
    EXPECT_EQ(focused(), "Help");
}

TEST_F(FormsFocus, FocusedButtonLooksDistinct) {
    // OK has the focus: its caption is bracketed; Cancel's is not. Both keep
    // the black caption that reads on the light grey face in every terminal
    // (bright white on light grey is next to invisible, and where a terminal
    // has eight colours it is light grey on light grey).
    EXPECT_EQ(session.row(21).substr(3, 10), "   [OK]   ");
    for (const int x : {6, 7, 8, 9}) {
        EXPECT_EQ(session.cell(x, 21).fore, runtime::Colour::Black) << x;
    }
    EXPECT_EQ(session.row(21).substr(15, 10), "  Cancel  ");
    EXPECT_EQ(session.cell(17, 21).fore, runtime::Colour::Black);
    session.press(Key::Tab);
    EXPECT_EQ(session.row(21).substr(3, 10), "    OK    ");
    EXPECT_EQ(session.row(6).substr(6, 10), "   [A]    ");
}

TEST_F(FormsFocus, WildMouseEventsAreHarmless) {
    using runtime::MouseAction;
    using runtime::MouseEvent;
    const std::string before = session.row(12);
    const MouseEvent events[] = {
        {.action = MouseAction::Press, .x = -1, .y = -1},
        {.action = MouseAction::Release, .x = 100000, .y = 100000},
        {.action = MouseAction::Drag, .x = -100000, .y = 5},
        {.action = MouseAction::Release, .x = 7, .y = 21},  // a release without a press
        {.action = MouseAction::Press, .x = 7, .y = 21, .button = 2},
        {.action = MouseAction::Release, .x = 7, .y = 21, .button = 2},
        {.action = MouseAction::WheelUp, .x = 7, .y = 21},
        {.action = MouseAction::WheelDown, .x = 500, .y = -3},
        {.action = MouseAction::Press, .x = 80, .y = 25},
        {.action = MouseAction::Drag, .x = 7, .y = 21},
        {.action = MouseAction::Release, .x = 7, .y = 21},
        // The whole screen form's title bar: a drag cannot move it sideways.
        {.action = MouseAction::Press, .x = 40, .y = 0},
        {.action = MouseAction::Drag, .x = -50, .y = -50},
        {.action = MouseAction::Release, .x = -50, .y = -50},
    };
    for (const MouseEvent& event : events) {
        session.send(event);
    }
    EXPECT_EQ(main_form().log, Log{"Load"});
    EXPECT_EQ(main_form().bounds(), (runtime::Rect{0, 0, 80, 25}));
    EXPECT_EQ(session.row(12), before);
    EXPECT_FALSE(session.ended());
}

TEST_F(FormsFocus, DrawsBorderCaptionFrameAndControlsInPlace) {
    using runtime::glyph::kHorizontal;
    const std::string top = session.row(0);
    EXPECT_EQ(static_cast<std::uint8_t>(top[0]), runtime::glyph::kTopLeft);
    EXPECT_EQ(static_cast<std::uint8_t>(top[79]), runtime::glyph::kTopRight);
    // The caption centred with a blank on each side.
    EXPECT_EQ(top.substr(37, 6), " Demo ");
    EXPECT_EQ(static_cast<std::uint8_t>(top[36]), kHorizontal);
    EXPECT_EQ(static_cast<std::uint8_t>(session.row(24)[0]), runtime::glyph::kBottomLeft);
    // The frame: its caption from the second cell of its top line.
    EXPECT_EQ(static_cast<std::uint8_t>(session.row(3)[3]), runtime::glyph::kTopLeft);
    EXPECT_EQ(session.row(3).substr(4, 5), "Group");
    EXPECT_EQ(static_cast<std::uint8_t>(session.row(3)[9]), kHorizontal);
    EXPECT_EQ(static_cast<std::uint8_t>(session.row(9)[32]), runtime::glyph::kBottomRight);
    EXPECT_EQ(session.cell(10, 5).back, runtime::Colour::LightGrey);
    EXPECT_EQ(session.cell(60, 12).back, runtime::Colour::Blue);
    EXPECT_EQ(session.cell(0, 0).fore, runtime::Colour::BrightWhite);
    EXPECT_FALSE(session.screen().cursor.has_value());
}

}  // namespace
