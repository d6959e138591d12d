/*
 * Registers a control with its form for its lifetime, places it relative to its container and
 * leaves the focus state to the form.
 */
#include "forms/control.h"

#include "forms/form.h"

namespace runtime {

Control::Control(Container& container, ControlSettings settings)
    : common_(settings), container_(container), form_(container.form()) {
    form_.add_control(*this);
}

Control::~Control() {
    form_.remove_control(*this);
}

Rect Control::bounds() const {
    // Read afresh on each call: left 2 in a client area starting at 10 gives 12.
    const Rect client = container_.client_area();
    return Rect{client.left + common_.left, client.top + common_.top, common_.width,
                common_.height};
}

void Control::set_focus() {
    form_.focus(this);
}

bool Control::has_focus() const {
    return form_.focused() == this;
}

bool Control::shows_focus() const {
    return has_focus() && form_.is_active();
}

void Control::handle_paste(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, 0xE9 would otherwise compare as -23 and be dropped.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x20) {
            handle_key(KeyEvent{.key = Key::Character, .ch = byte});
        }
    }
}

}  // namespace runtime
