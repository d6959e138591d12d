#pragma once

#include <optional>
#include <string>

#include "screen/event.h"

namespace runtime {

class Form;
class Control;

// Where a press landed, as far as a double-click cares: the form, its control
// (none on the form's own surface) and the control's item there (a list's
// entry; empty where the control has no items).
struct PressPlace {
    const Form* form = nullptr;
    const Control* control = nullptr;
    std::string item;
    bool operator==(const PressPlace&) const = default;
};

// The forms' half of telling a double-click. The backend reports a quick
// second press on the same cell with clicks 2; it stays a double-click only
// when it lands on the same control and the same item as the press before,
// judged as the screen stood when each press came (before any procedure the
// press set off, such as a LostFocus, changed it).
class DoubleClickRule {
  public:
    // The press as its form is to get it.
    MouseEvent judge(MouseEvent press, PressPlace place);
    // Makes the next press a single click wherever it lands: the last one
    // closed a drop-down, which ends it, or it went nowhere.
    void forget() { last_.reset(); }
    // Forgets a press on the form, which is going away.
    void forget(const Form& form);

  private:
    std::optional<PressPlace> last_;
};

}  // namespace runtime
