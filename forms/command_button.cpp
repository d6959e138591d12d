/*
 * Draws a button face with a centred caption and turns keys and mouse events into runs of
 * on_click. A mouse press merely sets pressed_; the release that follows decides whether the click
 * counts, while a key clicks at once.
 */
#include "forms/command_button.h"

#include "screen/clip_scope.h"

namespace runtime {

CommandButton::CommandButton(Container& container, CommandButtonSettings settings)
    : Control(container, common_settings(settings)), settings_(std::move(settings)) {}

void CommandButton::click() {
    if (on_click) {
        on_click();
    }
}

void CommandButton::draw(ScreenBuffer& screen) const {
    const Rect area = bounds();
    const ClipScope clip(screen, area);
    const Colour back = settings_.back_color;
    screen.fill(area, ' ', Colour::Black, back);
    const int length = static_cast<int>(caption().size());
    // Integer halves put a spare column on the right: width 9 and a two-letter caption give left +
    // 3, with three cells before it and four after.
    const int x = area.left + (area.width - length) / 2;
    const int y = area.top + area.height / 2;
    // The focused button shows its caption in brackets. The caption stays
    // black: a brighter one would not read on a light grey face.
    screen.write(x, y, caption(), Colour::Black, back);
    if (shows_focus()) {
        screen.put(x - 1, y, '[', Colour::Black, back);
        screen.put(x + length, y, ']', Colour::Black, back);
        screen.mark_focus(Point{x, y});
    }
}

bool CommandButton::handle_key(const KeyEvent& key) {
    const bool space = key.key == Key::Character && key.ch == ' ';
    if ((space || key.key == Key::Enter) && !key.alt) {
        click();
        return true;
    }
    return false;
}

bool CommandButton::handle_mouse(const MouseEvent& mouse) {
    if (mouse.button != 0) {
        return false;
    }
    switch (mouse.action) {
        case MouseAction::Press:
            pressed_ = true;
            return true;
        case MouseAction::Release: {
            const bool was_pressed = pressed_;
            // Cleared before click(), since on_click may show a modal form whose nested event loop
            // must not find the old press still pending. A release outside the bounds cancels the
            // click.
            pressed_ = false;
            if (was_pressed && bounds().contains(Point{mouse.x, mouse.y})) {
                click();
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace runtime
