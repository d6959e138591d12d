#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/control.h"

namespace runtime {

class Application;

struct FormSettings {
    std::string caption;
    int left = 0;
    int top = 0;
    int width = kScreenWidth;
    int height = kScreenHeight;
    Colour back_color = Colour::Blue;
    Colour fore_color = Colour::Black;
    int border_style = 0;  // 0 none, 1 fixed single with the caption as title
};

// A window on the text screen. A program's form derives from Form, holds its
// controls as members (in control order) and overrides Form_Load. A form is
// owned by the Application from load to unload.
class Form : public Container {
  public:
    Form(Application& app, std::string module_name, FormSettings settings);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The Load event: the controls exist, the form is not shown yet.
    virtual void Form_Load() {}

    Application& app() { return app_; }
    // The module name the unhandled-error report names ("INSTALLD").
    const std::string& module_name() const { return module_name_; }
    const FormSettings& settings() const { return settings_; }

    Form& form() override { return *this; }
    Rect client_area() const override;
    Rect bounds() const;
    // Moves the form (a drag by its title bar).
    void move_to(Point top_left);
    // Whether the user has moved the form from where it was placed.
    bool moved() const { return moved_; }

    bool visible() const { return visible_; }
    // The form on top of the others, the one the keys go to.
    bool is_active() const;
    Control* focused() const { return focused_; }
    const std::vector<Control*>& controls() const { return controls_; }

    // Run-time side.
    void add_control(Control& control);
    void remove_control(Control& control);
    void set_visible(bool visible) { visible_ = visible; }
    void focus(Control* control);  // raises LostFocus on the old one
    void focus_first();            // lowest tab index that can take it
    void focus_next(bool backward);
    void draw(ScreenBuffer& screen) const;
    // The control a press at p goes to: an open drop-down first, then the
    // topmost control there; none on the border or the form's own surface.
    Control* control_at(Point p) const;
    // Whether a control's drop-down part is open.
    bool dropped_down() const;
    // Gives the event to the form: default and cancel buttons, Tab, the
    // focused control, mouse hits, title-bar drags. True when used.
    bool handle_event(const Event& event);

  private:
    Application& app_;
    std::string module_name_;
    FormSettings settings_;
    std::vector<Control*> controls_;
    Control* focused_ = nullptr;
    bool visible_ = false;
    bool moved_ = false;
    std::optional<Point> drag_anchor_;  // where the title bar was gripped, from the top-left
    Control* mouse_capture_ = nullptr;  // the control that took the last press

    bool handle_key(const KeyEvent& key);
    bool handle_mouse(const MouseEvent& mouse);
    bool handle_press(const MouseEvent& mouse);
    // Moves the form with the pointer that gripped its title bar; any other
    // action than a drag lets go.
    void drag_by_title_bar(const MouseEvent& mouse);
    bool on_title_bar(Point p) const;
    // The first control that says it plays the role (is_default, is_cancel).
    Control* control_where(bool (Control::*role)() const) const;
};

}  // namespace runtime
