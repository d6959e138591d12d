#pragma once

#include <string>

#include "forms/control.h"

namespace runtime {

// A frame takes no focus, so it has no TabStop.
struct FrameSettings {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string caption;
    Colour back_color = Colour::LightGrey;
    Colour fore_color = Colour::Black;
    int tab_index = 0;
};

// A box with a one-cell border and its caption in the top border line. It
// holds the controls placed in it and never takes the focus.
class Frame : public Control, public Container {
  public:
    Frame(Container& container, FrameSettings settings);

    const FrameSettings& settings() const { return settings_; }

    bool can_take_focus() const override { return false; }
    Form& form() override { return Control::form(); }
    Rect client_area() const override;

    void draw(ScreenBuffer& screen) const override;

  private:
    FrameSettings settings_;
};

}  // namespace runtime
