#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run_error.h"
#include "dos/services.h"
#include "forms/double_click.h"
#include "forms/form.h"
#include "screen/backend.h"
#include "screen/screen_buffer.h"

namespace runtime {

// Thrown to end the program from inside an event procedure (the End
// statement, the end after the unhandled-error report, a headless chain).
// Never caught by an error trap.
struct ProgramEnd {
    int exit_code = 0;
};

// The one application object of a program: owns the loaded forms, the screen
// and the event loop, and reaches the backend and the DOS services.
class Application {
  public:
    Application(Backend& backend, dos::Services& dos);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    dos::Services& dos() { return dos_; }
    ScreenBuffer& screen() { return screen_; }

    // Start-up: loads the start-up form (its Load runs), shows it and
    // dispatches events until the program ends. Returns the exit code: 0 after
    // end(0) or when no form is left, 255 after the unhandled-error report.
    template <class StartForm>
    int run() {
        return run_program([this] { show<StartForm>(); });
    }

    // Loads F if it is not loaded (constructing it runs nothing; then its
    // Form_Load runs) and returns it.
    template <class F>
    F& load() {
        if (F* loaded = find<F>()) {
            return *loaded;
        }
        auto form = std::make_unique<F>(*this);
        F& ref = *form;
        adopt(std::move(form));
        return ref;
    }
    template <class F>
    F* find() {
        for (const auto& form : forms_) {
            if (auto* f = dynamic_cast<F*>(form.get()); f != nullptr && !is_unloaded(*f)) {
                return f;
            }
        }
        return nullptr;
    }
    // Modeless show: loads if needed, makes it visible and active, returns at once.
    template <class F>
    F& show() {
        F& form = load<F>();
        show(form);
        return form;
    }
    // Modal show: returns when the form has been hidden or unloaded; meanwhile
    // only it takes input.
    template <class F>
    void show_modal() {
        show_modal(load<F>());
    }
    void show(Form& form);
    void show_modal(Form& form);
    void hide(Form& form);
    // Unloads the form; a later show loads it afresh with its design settings.
    void unload(Form& form);

    // The modal message box with the single button OK.
    void message_box(std::string_view message, std::string_view title = "Error");
    // Where the message boxes of a program run without a screen go: each
    // message is handed to the outlet instead of shown, and the box counts as
    // answered at once.
    using MessageOutlet = std::function<void(std::string_view message)>;
    void set_message_outlet(MessageOutlet outlet) { message_outlet_ = std::move(outlet); }

    // The End statement.
    [[noreturn]] void end(int exit_code = 0);
    // Runs one command line through the command interpreter: the terminal is
    // handed to the child, taken back and the forms repainted afterwards.
    int run_command(std::string_view command_line);
    // Chains to another program. Fails with a RunError before anything is torn
    // down; on success never returns.
    [[noreturn]] void chain(std::string_view program);

    // What actually replaces the process after a successful chain; tests
    // record the program instead. Must not return normally.
    using Launcher = std::function<void(const dos::ProgramFile&)>;
    void set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }

    // The form with the focus on top of the others, if any.
    Form* active_form() const;
    // Draws every visible form into the screen and presents it.
    void repaint();
    // Draws every visible form into the screen without presenting it.
    void render();

  private:
    int run_program(const std::function<void()>& start);
    void adopt(std::unique_ptr<Form> form);
    bool is_unloaded(const Form& form) const;

    Backend& backend_;
    dos::Services& dos_;
    ScreenBuffer screen_;
    std::vector<std::unique_ptr<Form>> forms_;  // in z-order, bottom first
    Launcher launcher_;
    MessageOutlet message_outlet_;

    // Runs the event loop until done() holds.
    void event_loop(const std::function<bool()>& done);
    void dispatch(const Event& event);
    // The event as the form is to get it: a press stays the second of a
    // double-click only where the double-click rule says so.
    Event judged(const Event& event, const Form& form);
    // The form an event goes to, if any; a press also raises and captures it.
    Form* input_form(const Event& event);
    Form* pointer_capture(MouseAction action);
    // The topmost visible form at p.
    Form* form_at(Point p) const;
    bool is_loaded(const Form& form) const;
    std::vector<std::unique_ptr<Form>>::iterator position_of(const Form& form);
    void release_backend();
    int report_unhandled(std::string_view message, std::string_view module);
    // Scrolls the screen up a row, as a console does, and writes text in the
    // bottom row.
    void console_line(std::string_view text);

    std::vector<Form*> modal_stack_;               // innermost last
    std::vector<std::unique_ptr<Form>> unloaded_;  // destroyed once no procedure runs
    Form* pointer_form_ = nullptr;                 // the form that took the last press
    DoubleClickRule double_clicks_;
    int dispatch_depth_ = 0;   // event procedures running
    bool frame_owed_ = false;  // the screen holds a frame not yet presented
    bool released_ = false;
};

}  // namespace runtime
