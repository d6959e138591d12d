#pragma once

#include "forms/control.h"

namespace runtime {

// A box with a one-cell border and its caption in the top border line. It
// holds the controls placed in it and never takes the focus.
class Frame : public Control, public Container {
  public:
    Frame(Container& container, Settings settings);

    bool can_take_focus() const override { return false; }
    Form& form() override { return Control::form(); }
    Rect client_area() const override;

    void draw(ScreenBuffer& screen) const override;
};

}  // namespace runtime
