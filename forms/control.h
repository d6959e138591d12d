#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "screen/colour.h"
#include "screen/event.h"
#include "screen/screen_buffer.h"

namespace runtime {

class Form;
class Control;

// What every control has of its design settings: where it stands, in cells
// from the top-left of its container's client area, and its place in the tab
// order. Each kind has a settings struct of its own with exactly the settings
// it has (TextBoxSettings, CommandButtonSettings, FrameSettings,
// DriveListSettings, DirListSettings), written flat so that a form's table
// reads as designated initialisers; the kind hands this part to Control.
struct ControlSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int tab_index = 0;
    bool tab_stop = false;  // a kind without TabStop never has one
};

// The common part of a kind's settings.
template <typename KindSettings>
ControlSettings common_settings(const KindSettings& settings) {
    ControlSettings common{.left = settings.left,
                           .top = settings.top,
                           .width = settings.width,
                           .height = settings.height,
                           .tab_index = settings.tab_index};
    if constexpr (requires { settings.tab_stop; }) {
        common.tab_stop = settings.tab_stop;
    }
    return common;
}

// Enter pressed without Ctrl or Alt: the only Enter that clicks a button.
inline bool is_plain_enter(const KeyEvent& key) {
    return key.key == Key::Enter && !key.ctrl && !key.alt;
}

// A form or a frame: what a control is placed in.
class Container {
  public:
    virtual ~Container() = default;
    virtual Form& form() = 0;
    // The client area in screen coordinates; children's left and top count
    // from its top-left cell.
    virtual Rect client_area() const = 0;
};

// A child of a form or a frame. Controls are members of their form class,
// created with the design settings; the form keeps them in control order.
class Control {
  public:
    Control(Container& container, ControlSettings settings);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() { return form_; }
    // Where the control stands on the screen.
    Rect bounds() const;

    int tab_index() const { return common_.tab_index; }
    bool tab_stop() const { return common_.tab_stop; }
    virtual bool can_take_focus() const { return true; }

    // Enter and Esc: whichever control has the focus, the form activates its
    // default control on Enter and its cancel control on Esc.
    virtual bool is_default() const { return false; }
    virtual bool is_cancel() const { return false; }
    // Does what the control does as its form's default or cancel control.
    virtual void activate() {}

    // Moves the focus here (the SetFocus method).
    void set_focus();
    bool has_focus() const;
    // Whether to draw the focus: the control has its form's focus and the form
    // is the active one, so that the screen marks only where the keys go.
    bool shows_focus() const;

    // The LostFocus event: the focus has just left the control.
    std::function<void()> on_lost_focus;

    // Run-time side: drawing and input while the control has the focus or is
    // under the mouse. Handlers return true when they used the event.
    virtual void draw(ScreenBuffer& screen) const = 0;
    virtual bool handle_key(const KeyEvent& /*key*/) { return false; }
    virtual bool handle_mouse(const MouseEvent& /*mouse*/) { return false; }
    // Text pasted in one piece while the control has the focus; by default
    // each printable byte is handled as a typed character.
    virtual void handle_paste(std::string_view text);
    // The item at p, for telling a double-click: two presses make one only
    // when they land on the same item of the same control. A list's entry;
    // empty where the control has no items or p is on none.
    virtual std::string item_at(Point /*p*/) const { return {}; }
    // A drop-down part, drawn over everything else of the form while open.
    virtual bool dropped_down() const { return false; }
    virtual void draw_overlay(ScreenBuffer& /*screen*/) const {}
    virtual bool overlay_contains(Point /*p*/) const { return false; }
    // Closes the drop-down part, if open.
    virtual void close_overlay() {}
    virtual void focus_lost() {}

  protected:
    Container& container() { return container_; }
    const Container& container() const { return container_; }

  private:
    ControlSettings common_;
    Container& container_;
    Form& form_;
};

}  // namespace runtime
