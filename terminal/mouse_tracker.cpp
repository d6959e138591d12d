#include "terminal/mouse_tracker.h"

#include <algorithm>

namespace runtime::terminal {
namespace {

constexpr int kButtonBits = 3;
constexpr int kMotionBit = 32;
constexpr int kWheelBit = 64;
constexpr int kExtraButtonsBit = 128;

// The wheel turn a wheel report (bit 6 set) stands for.
std::optional<MouseEvent> wheel(int code, int x, int y) {
    const int direction = code & kButtonBits;
    if ((code & kMotionBit) != 0 || !ScreenBuffer::kBounds.contains({x, y}) || direction > 1) {
        return std::nullopt;  // horizontal wheels, wheels outside the screen
    }
    return MouseEvent{
        .action = direction == 0 ? MouseAction::WheelUp : MouseAction::WheelDown, .x = x, .y = y};
}

}  // namespace

bool is_legacy_release(int code) {
    return (code & kButtonBits) == 3 && (code & (kMotionBit | kWheelBit)) == 0;
}

std::optional<MouseEvent> MouseTracker::report(int code, int column, int row, bool release,
                                               TimePoint now) {
    if (code < 0 || (code & kExtraButtonsBit) != 0) {
        return std::nullopt;  // buttons 8-11
    }
    const int x = column - 1 - origin_.x;
    const int y = row - 1 - origin_.y;
    if ((code & kWheelBit) != 0) {
        return wheel(code, x, y);
    }
    // A drag or a release may run off the screen; it ends at its edge.
    const int edge_x = std::clamp(x, 0, kScreenWidth - 1);
    const int edge_y = std::clamp(y, 0, kScreenHeight - 1);
    if (release) {
        // Legacy reports do not say which button; every release follows a press.
        if (!held_button_) {
            return std::nullopt;
        }
        const int button = *held_button_;
        held_button_.reset();
        return MouseEvent{
            .action = MouseAction::Release, .x = edge_x, .y = edge_y, .button = button};
    }
    if ((code & kMotionBit) != 0) {
        // Some terminals report a drag without the button bit.
        if (!held_button_) {
            return std::nullopt;
        }
        return MouseEvent{
            .action = MouseAction::Drag, .x = edge_x, .y = edge_y, .button = *held_button_};
    }
    const int button = code & kButtonBits;
    if (!ScreenBuffer::kBounds.contains({x, y}) || button == 3) {
        return std::nullopt;
    }
    return press(button, x, y, now);
}

void MouseTracker::reset() {
    held_button_.reset();
    last_press_.reset();
}

std::optional<MouseEvent> MouseTracker::press(int button, int x, int y, TimePoint now) {
    held_button_ = button;
    // A third quick press starts a new double-click rather than making a triple.
    const bool is_double = last_press_ && !last_press_->was_double &&
                           last_press_->button == button && last_press_->x == x &&
                           last_press_->y == y && now - last_press_->at <= kDoubleClickTime;
    last_press_ = LastPress{.button = button, .x = x, .y = y, .at = now, .was_double = is_double};
    return MouseEvent{.action = MouseAction::Press,
                      .x = x,
                      .y = y,
                      .button = button,
                      .clicks = is_double ? 2 : 1};
}

}  // namespace runtime::terminal
