#include "forms/application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "dos/process.h"
#include "forms/message_box.h"

namespace runtime {

namespace {

// A run-time error that no trap took, on its way to the report. Deliberately
// not a dos::RunError, so that no trap further out catches it.
struct UnhandledError {
    std::string message;
    std::string module;
};

// Counts an event procedure as running for the scope's lifetime.
class DepthScope {
  public:
    explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

  private:
    int& depth_;
};

// Called inside a catch: a run-time error that no trap took, or the memory
// running out, goes on as the unhandled error of the module; anything else
// goes on as it is. The one place where exhausted memory becomes a message.
[[noreturn]] void rethrow_as_unhandled(const std::string& module) {
    try {
        throw;
    } catch (const dos::RunError& error) {
        throw UnhandledError{error.what(), module};
    } catch (const std::bad_alloc&) {
        throw UnhandledError{std::string(dos::error_message(dos::err::kOutOfMemory)), module};
    }
}

// Input that is already there is handled before a frame goes out, but a
// stream that never ends still shows a frame after this many events or this
// much time spent handling them.
constexpr int kMaxEventsPerFrame = 64;
constexpr auto kMaxWorkPerFrame = std::chrono::milliseconds(10);

bool is_press(const Event& event) {
    const auto* mouse = std::get_if<MouseEvent>(&event);
    return mouse != nullptr && mouse->action == MouseAction::Press;
}

bool holds(const std::vector<std::unique_ptr<Form>>& forms, const Form& form) {
    return std::any_of(forms.begin(), forms.end(), [&](const auto& f) { return f.get() == &form; });
}

}  // namespace

Application::Application(Backend& backend, dos::Services& dos)
    : backend_(backend),
      dos_(dos),
      launcher_([](const dos::ProgramFile& program) { dos::replace_process(program); }) {}

Application::~Application() = default;

bool Application::is_unloaded(const Form& form) const {
    return holds(unloaded_, form);
}

bool Application::is_loaded(const Form& form) const {
    return holds(forms_, form);
}

std::vector<std::unique_ptr<Form>>::iterator Application::position_of(const Form& form) {
    return std::find_if(forms_.begin(), forms_.end(),
                        [&](const auto& f) { return f.get() == &form; });
}

void Application::adopt(std::unique_ptr<Form> form) {
    Form& ref = *form;
    forms_.push_back(std::move(form));
    if (dispatch_depth_ > 0) {
        ref.Form_Load();
        return;
    }
    // Loading outside any event procedure: the start-up form. No trap can
    // take an error of its Load; the Load counts as a running procedure, so
    // that forms it loads in turn leave their errors to its traps.
    const DepthScope depth(dispatch_depth_);
    try {
        ref.Form_Load();
    } catch (...) {
        rethrow_as_unhandled(ref.module_name());
    }
}

void Application::show(Form& form) {
    const auto it = position_of(form);
    if (it == forms_.end()) {
        return;
    }
    // Raise to the top of the z-order.
    std::rotate(it, it + 1, forms_.end());
    form.set_visible(true);
    if (form.focused() == nullptr) {
        form.focus_first();
    }
}

void Application::show_modal(Form& form) {
    show(form);
    if (!is_loaded(form)) {
        return;
    }
    modal_stack_.push_back(&form);
    struct Pop {
        std::vector<Form*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{modal_stack_};
    event_loop([this, &form] { return !is_loaded(form) || !form.visible(); });
}

// One of the statements that forms call on their application, as show and
// unload are.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void Application::hide(Form& form) {
    form.set_visible(false);
}

void Application::unload(Form& form) {
    const auto it = position_of(form);
    if (it == forms_.end()) {
        return;
    }
    form.set_visible(false);
    if (pointer_form_ == &form) {
        pointer_form_ = nullptr;
    }
    double_clicks_.forget(form);
    // The form may be running one of its own procedures: it is destroyed only
    // when no procedure runs any more.
    unloaded_.push_back(std::move(*it));
    forms_.erase(it);
}

void Application::message_box(std::string_view message, std::string_view title) {
    if (message_outlet_) {
        message_outlet_(message);
        return;
    }
    auto box = std::make_unique<MessageBoxForm>(*this, message, title);
    Form& ref = *box;
    adopt(std::move(box));
    show_modal(ref);
    unload(ref);
}

// A statement of the application like hide.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void Application::end(int exit_code) {
    throw ProgramEnd{exit_code};
}

int Application::run_command(std::string_view command_line) {
    // The child finds the screen as the last event before it left it.
    if (std::exchange(frame_owed_, false)) {
        backend_.present(screen_);
    }
    backend_.suspend();
    int code = 0;
    try {
        code = dos_.run_command(command_line);
    } catch (...) {
        backend_.resume();
        repaint();
        throw;
    }
    // The screen is as the child left it until the next frame, which is
    // drawn over it.
    backend_.resume();
    return code;
}

void Application::chain(std::string_view program) {
    // What the program shows last (the backdrop) goes to the screen with the
    // hand-over, where the next program finds it; when the chain fails, the
    // report shows over it.
    render();
    const dos::ProgramFile file = dos_.open_program(program);
    // The terminal's modes go back for the next program; its screen, the
    // backdrop, stays until that program draws over it.
    released_ = true;
    frame_owed_ = false;
    backend_.hand_over(file.form_program ? NextProgram::FormProgram : NextProgram::Other, screen_);
    try {
        launcher_(file);
    } catch (const dos::RunError&) {
        // The exec itself failed: the program goes on, on its screen.
        backend_.resume();
        released_ = false;
        repaint();
        throw;
    }
    throw ProgramEnd{0};
}

Form* Application::active_form() const {
    const auto topmost = std::find_if(forms_.rbegin(), forms_.rend(),
                                      [](const auto& form) { return form->visible(); });
    return topmost == forms_.rend() ? nullptr : topmost->get();
}

void Application::repaint() {
    render();
    backend_.present(screen_);
}

void Application::render() {
    screen_.reset_clip();
    screen_.fill(ScreenBuffer::kBounds, ' ', Colour::LightGrey, Colour::Black);
    screen_.cursor.reset();
    screen_.focus_cell.reset();
    for (const auto& form : forms_) {
        if (form->visible()) {
            // Only the topmost form's focused control keeps the cursor.
            screen_.cursor.reset();
            screen_.focus_cell.reset();
            form->draw(screen_);
        }
    }
    screen_.reset_clip();
    const Form* front = active_form();
    screen_.moved_window = front != nullptr && front->moved()
                               ? std::optional(front->bounds().intersect(ScreenBuffer::kBounds))
                               : std::nullopt;
}

Form* Application::input_form(const Event& event) {
    const auto* mouse = std::get_if<MouseEvent>(&event);
    if (mouse == nullptr) {
        return modal_stack_.empty() ? active_form() : modal_stack_.back();
    }
    if (mouse->action == MouseAction::Drag || mouse->action == MouseAction::Release) {
        return pointer_capture(mouse->action);
    }
    Form* hit = form_at(Point{mouse->x, mouse->y});
    if (!modal_stack_.empty() && hit != modal_stack_.back()) {
        return nullptr;  // the modal form alone takes input
    }
    if (hit != nullptr && mouse->action == MouseAction::Press) {
        if (hit != active_form()) {
            show(*hit);
        }
        pointer_form_ = hit;
    }
    return hit;
}

Form* Application::pointer_capture(MouseAction action) {
    // A drag or release goes to the form that took the press, wherever the
    // pointer is now; a release ends the capture.
    Form* captured = pointer_form_;
    if (action == MouseAction::Release) {
        pointer_form_ = nullptr;
    }
    if (captured != nullptr && (modal_stack_.empty() || captured == modal_stack_.back())) {
        return captured;
    }
    return nullptr;
}

Form* Application::form_at(Point p) const {
    const auto topmost_hit = std::find_if(forms_.rbegin(), forms_.rend(), [p](const auto& form) {
        return form->visible() && form->bounds().contains(p);
    });
    return topmost_hit == forms_.rend() ? nullptr : topmost_hit->get();
}

Event Application::judged(const Event& event, const Form& form) {
    if (!is_press(event)) {
        return event;
    }
    const auto& press = std::get<MouseEvent>(event);
    const Point p{press.x, press.y};
    const Control* control = form.control_at(p);
    return double_clicks_.judge(
        press, PressPlace{.form = &form,
                          .control = control,
                          .item = control != nullptr ? control->item_at(p) : std::string()});
}

void Application::dispatch(const Event& event) {
    Form* form = input_form(event);
    if (form == nullptr) {
        if (is_press(event)) {
            double_clicks_.forget();
        }
        return;
    }
    const bool dropped_down = form->dropped_down();
    const DepthScope depth(dispatch_depth_);
    try {
        form->handle_event(judged(event, *form));
    } catch (...) {
        rethrow_as_unhandled(form->module_name());
    }
    if (is_press(event) && dropped_down && !form->dropped_down()) {
        // The press that closes a drop-down ends with it: the next press is
        // a single click wherever it lands.
        double_clicks_.forget();
    }
}

void Application::event_loop(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    // A loop's first frame always goes out: a form just shown modally is on
    // the screen before it takes its first key.
    bool first = true;
    int events = 0;  // handled since the last frame
    Clock::duration work{};
    while (!done()) {
        if (first || events >= kMaxEventsPerFrame || work >= kMaxWorkPerFrame ||
            !backend_.input_waiting()) {
            repaint();
            frame_owed_ = false;
            events = 0;
            work = {};
        } else {
            // The frame this event would have had, kept for a child that
            // takes the terminal before the next one goes out.
            render();
            frame_owed_ = true;
        }
        first = false;
        std::optional<Event> event = backend_.wait_event();
        if (!event) {
            throw ProgramEnd{1};
        }
        const Clock::time_point started = Clock::now();
        dispatch(*event);
        work += Clock::now() - started;
        ++events;
        if (dispatch_depth_ == 0 && modal_stack_.empty()) {
            unloaded_.clear();
        }
    }
}

void Application::release_backend() {
    if (!released_) {
        released_ = true;
        backend_.release();
    }
}

int Application::report_unhandled(std::string_view message, std::string_view module) {
    // Console text over the forms as they stand: the cursor stands at the
    // bottom-left, and every new line scrolls the whole screen up by one row.
    render();
    const std::string place = std::string(message) + " in module " + std::string(module);
    const std::string prompt = "Press any key to return to system";
    console_line(place);
    console_line(prompt);
    screen_.cursor =
        Point{std::min(static_cast<int>(prompt.size()), kScreenWidth - 1), kScreenHeight - 1};
    screen_.focus_cell = screen_.cursor;
    backend_.present(screen_);
    for (;;) {
        std::optional<Event> event = backend_.wait_event();
        if (!event || std::holds_alternative<KeyEvent>(*event)) {
            break;
        }
        backend_.present(screen_);
    }
    release_backend();
    // The error line only: nobody waits for a key any more.
    const std::string text = place + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return 255;
}

void Application::console_line(std::string_view text) {
    for (int y = 0; y + 1 < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            screen_.at(x, y) = screen_.at(x, y + 1);
        }
    }
    const Rect bottom{0, kScreenHeight - 1, kScreenWidth, 1};
    screen_.fill(bottom, ' ', Colour::LightGrey, Colour::Black);
    screen_.write(0, bottom.top, text, Colour::LightGrey, Colour::Black);
}

int Application::run_program(const std::function<void()>& start) {
    int code = 0;
    try {
        try {
            start();
            event_loop([this] { return forms_.empty(); });
        } catch (...) {
            // Only a form's construction outside any procedure gets here.
            const Form* top = active_form();
            rethrow_as_unhandled(top != nullptr ? top->module_name() : "");
        }
    } catch (const ProgramEnd& end) {
        code = end.exit_code;
    } catch (const UnhandledError& error) {
        code = report_unhandled(error.message, error.module);
    }
    release_backend();
    return code;
}

}  // namespace runtime
