#pragma once

#include <functional>
#include <string>

#include "forms/control.h"

namespace runtime {

// A command button has no ForeColor (its caption is black) and no BorderStyle.
struct CommandButtonSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string caption;
    Colour back_color = Colour::LightGrey;
    int tab_index = 0;
    bool tab_stop = true;
    bool is_default = false;  // Default: Enter clicks it from every control
    bool is_cancel = false;   // Cancel: Esc clicks it
};

// A command button of Width x Height cells with its caption centred. Pressed by
// a mouse click, by Space or Enter while it has the focus, and as the form's
// Default (Enter) or Cancel (Esc) button.
class CommandButton : public Control {
  public:
    CommandButton(Container& container, CommandButtonSettings settings);

    const CommandButtonSettings& settings() const { return settings_; }
    const std::string& caption() const { return settings_.caption; }
    bool is_default() const override { return settings_.is_default; }
    bool is_cancel() const override { return settings_.is_cancel; }
    // As the default or cancel button: pressed.
    void activate() override { click(); }

    // The Click event.
    std::function<void()> on_click;
    // Presses the button as the user would (runs on_click).
    void click();

    void draw(ScreenBuffer& screen) const override;
    bool handle_key(const KeyEvent& key) override;
    bool handle_mouse(const MouseEvent& mouse) override;

  private:
    CommandButtonSettings settings_;
    bool pressed_ = false;  // a press landed here and its release is awaited
};

}  // namespace runtime
