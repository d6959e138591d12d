/*
 * Draws a form with its controls and passes each key, mouse or paste event to the control that
 * should get it. The control list holds plain pointers that the form does not own, so
 * remove_control() must also clear the focus and mouse capture that refer to a control. A press
 * picks its target, moves the focus and captures the mouse; drags and the release then go to that
 * captured control, wherever the pointer is. A press on the title bar sets drag_anchor_ instead,
 * and mouse events move the form until the drag ends.
 */
#include "forms/form.h"

#include <algorithm>
#include <tuple>

#include "forms/application.h"
#include "screen/box_drawing.h"

namespace runtime {
namespace {

bool takes_tab(const Control& control) {
    return control.tab_stop() && control.can_take_focus();
}

}  // namespace

Form::Form(Application& app, std::string module_name, FormSettings settings)
    : app_(app), module_name_(std::move(module_name)), settings_(std::move(settings)) {}

Form::~Form() = default;

Rect Form::bounds() const {
    return Rect{settings_.left, settings_.top, settings_.width, settings_.height};
}

// A border takes one cell on each side. The limit at 0 keeps a form only one cell wide from
// getting a negative inner width.
Rect Form::client_area() const {
    const Rect outer = bounds();
    if (settings_.border_style == 0) {
        return outer;
    }
    return Rect{outer.left + 1, outer.top + 1, std::max(0, outer.width - 2),
                std::max(0, outer.height - 2)};
}

bool Form::is_active() const {
    return app_.active_form() == this;
}

void Form::move_to(Point top_left) {
    // The title bar stays on the screen so that the form can always be dragged back.
    const int max_left = std::max(0, kScreenWidth - settings_.width);
    settings_.left = std::clamp(top_left.x, 0, max_left);
    settings_.top = std::clamp(top_left.y, 0, kScreenHeight - 1);
    moved_ = true;
}

void Form::add_control(Control& control) {
    controls_.push_back(&control);
}

void Form::remove_control(Control& control) {
    std::erase(controls_, &control);
    // The focus is dropped directly, not through focus(), so no LostFocus procedure runs for a
    // control being removed.
    if (focused_ == &control) {
        focused_ = nullptr;
    }
    if (mouse_capture_ == &control) {
        mouse_capture_ = nullptr;
    }
}

void Form::focus(Control* control) {
    if (control == focused_) {
        return;
    }
    Control* old = focused_;
    // The new focus is in place before the old control hears of its loss, so a LostFocus procedure
    // sees the new state and may itself move the focus again. A null control simply clears the
    // focus.
    focused_ = control;
    if (old != nullptr) {
        old->focus_lost();
        if (old->on_lost_focus) {
            old->on_lost_focus();
        }
    }
}

void Form::focus_first() {
    Control* first = nullptr;
    for (Control* control : controls_) {
        if (takes_tab(*control) &&
            (first == nullptr || control->tab_index() < first->tab_index())) {
            first = control;
        }
    }
    if (first != nullptr) {
        focus(first);
    }
}

void Form::focus_next(bool backward) {
    // Order by tab index, then by control order where two share an index.
    auto order_of = [this](const Control* control) {
        const auto pos = std::find(controls_.begin(), controls_.end(), control) - controls_.begin();
        return std::make_tuple(control->tab_index(), pos);
    };
    std::vector<Control*> ring;
    for (Control* control : controls_) {
        if (takes_tab(*control)) {
            ring.push_back(control);
        }
    }
    if (ring.empty()) {
        return;
    }
    std::sort(ring.begin(), ring.end(),
              [&](const Control* a, const Control* b) { return order_of(a) < order_of(b); });
    if (focused_ == nullptr) {
        focus(backward ? ring.back() : ring.front());
        return;
    }
    // The search compares order keys instead of looking for the focused control in the ring,
    // because that control may not be a tab stop itself. With keys (0,2), (1,0) and (1,1), Tab
    // from (1,0) goes to (1,1), and from there wraps round to (0,2).
    const auto current = order_of(focused_);
    Control* next = nullptr;
    if (backward) {
        auto it = std::find_if(ring.rbegin(), ring.rend(),
                               [&](const Control* c) { return order_of(c) < current; });
        next = it != ring.rend() ? *it : ring.back();
    } else {
        auto it = std::find_if(ring.begin(), ring.end(),
                               [&](const Control* c) { return current < order_of(c); });
        next = it != ring.end() ? *it : ring.front();
    }
    focus(next);
}

void Form::draw(ScreenBuffer& screen) const {
    const Rect outer = bounds();
    screen.reset_clip();
    screen.fill(outer, ' ', settings_.fore_color, settings_.back_color);
    if (settings_.border_style != 0) {
        draw_single_box(screen, outer, settings_.fore_color, settings_.back_color);
        draw_centred_title(screen, outer, settings_.caption, settings_.fore_color,
                           settings_.back_color);
    }
    // Controls are cut off at the inside of the border. Drop-downs come in a second pass without
    // that clip, so they cover the other controls and may reach beyond the form.
    screen.set_clip(client_area());
    for (const Control* control : controls_) {
        control->draw(screen);
    }
    screen.reset_clip();
    for (const Control* control : controls_) {
        control->draw_overlay(screen);
    }
}

// Takes the question as a member function pointer, such as &Control::is_default, and returns the
// first control in control order that answers yes, or null.
Control* Form::control_where(bool (Control::*role)() const) const {
    const auto it = std::find_if(controls_.begin(), controls_.end(),
                                 [role](const Control* control) { return (control->*role)(); });
    return it == controls_.end() ? nullptr : *it;
}

bool Form::handle_event(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        return handle_key(*key);
    }
    if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
        return handle_mouse(*mouse);
    }
    if (const auto* paste = std::get_if<PasteEvent>(&event)) {
        // Without a focused control the paste is reported as unused.
        if (focused_ != nullptr) {
            focused_->handle_paste(paste->text);
            return true;
        }
    }
    return false;
}

bool Form::handle_key(const KeyEvent& key) {
    // The default and cancel controls are asked first; the focused control gets Enter or Escape
    // only when the form has no such control.
    if (is_plain_enter(key)) {
        if (Control* control = control_where(&Control::is_default)) {
            control->activate();
            return true;
        }
    }
    if (key.key == Key::Escape) {
        if (Control* control = control_where(&Control::is_cancel)) {
            control->activate();
            return true;
        }
    }
    if (key.key == Key::Tab || key.key == Key::BackTab) {
        focus_next(key.key == Key::BackTab || key.shift);
        return true;
    }
    return focused_ != nullptr && focused_->handle_key(key);
}

Control* Form::control_at(Point p) const {
    // Overlays are tested first and against no client area, as they are drawn over everything and
    // unclipped. Both searches run backwards because the control drawn last lies on top.
    const auto overlay = std::find_if(controls_.rbegin(), controls_.rend(),
                                      [p](const Control* c) { return c->overlay_contains(p); });
    if (overlay != controls_.rend()) {
        return *overlay;
    }
    const Rect client = client_area();
    if (!client.contains(p)) {
        return nullptr;
    }
    const auto hit = std::find_if(controls_.rbegin(), controls_.rend(),
                                  [p](const Control* c) { return c->bounds().contains(p); });
    return hit == controls_.rend() ? nullptr : *hit;
}

bool Form::dropped_down() const {
    return std::any_of(controls_.begin(), controls_.end(),
                       [](const Control* control) { return control->dropped_down(); });
}

bool Form::handle_mouse(const MouseEvent& mouse) {
    const Point p{mouse.x, mouse.y};
    if (drag_anchor_) {
        drag_by_title_bar(mouse);
        return true;
    }
    if (mouse.action == MouseAction::Drag || mouse.action == MouseAction::Release) {
        Control* captured = mouse_capture_;
        if (mouse.action == MouseAction::Release) {
            // The capture ends before the control handles the release, so whatever that handler
            // sets off no longer finds it in place.
            mouse_capture_ = nullptr;
        }
        return captured != nullptr && captured->handle_mouse(mouse);
    }
    if (mouse.action == MouseAction::WheelUp || mouse.action == MouseAction::WheelDown) {
        // The wheel works on the control under the pointer and leaves the focus where it is.
        Control* target = control_at(p);
        return target != nullptr && target->handle_mouse(mouse);
    }
    return handle_press(mouse);
}

void Form::drag_by_title_bar(const MouseEvent& mouse) {
    if (mouse.action == MouseAction::Drag || mouse.action == MouseAction::Release) {
        // The anchor is the pressed cell relative to the form's corner. A form at column 10
        // pressed at column 15 has anchor 5; with the pointer at column 22 it moves to column 17.
        move_to(Point{mouse.x - drag_anchor_->x, mouse.y - drag_anchor_->y});
    }
    // Anything but a further drag ends the move, including a new press or a turn of the wheel.
    if (mouse.action != MouseAction::Drag) {
        drag_anchor_.reset();
    }
}

bool Form::on_title_bar(Point p) const {
    const Rect outer = bounds();
    return settings_.border_style != 0 && p.y == outer.top && p.x >= outer.left &&
           p.x < outer.right();
}

bool Form::handle_press(const MouseEvent& mouse) {
    const Point p{mouse.x, mouse.y};
    // A press that misses the focused control closes its drop-down.
    Control* target = control_at(p);
    if (focused_ != nullptr && focused_ != target) {
        focused_->close_overlay();
    }
    if (on_title_bar(p)) {
        // Other buttons on the title bar are used up without starting a drag.
        if (mouse.button == 0) {
            const Rect outer = bounds();
            drag_anchor_ = Point{p.x - outer.left, p.y - outer.top};
        }
        return true;
    }
    if (target == nullptr) {
        return false;
    }
    // A press inside a drop-down does not move the focus; it goes straight to the control that
    // owns the drop-down.
    if (target->can_take_focus() && !target->overlay_contains(p)) {
        focus(target);
    }
    // LostFocus may have moved the focus or changed the form; the press still
    // belongs to the control under the pointer.
    mouse_capture_ = target;
    return target->handle_mouse(mouse);
}

}  // namespace runtime
