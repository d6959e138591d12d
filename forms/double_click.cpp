/*
 * Compares each press with the place remembered from the one before and turns an unmatched
 * double-click into a single click.
 */
#include "forms/double_click.h"

namespace runtime {

MouseEvent DoubleClickRule::judge(MouseEvent press, PressPlace place) {
    if (press.clicks == 2 && last_ != place) {
        press.clicks = 1;
    }
    last_ = std::move(place);
    return press;
}

void DoubleClickRule::forget(const Form& form) {
    if (last_ && last_->form == &form) {
        last_.reset();
    }
}

}  // namespace runtime
