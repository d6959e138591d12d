/*
 * Runs one program on a thread of its own and drives it from the test thread through the backend's
 * event queue. Input calls end in deliver(), which blocks until the program waits for input again
 * or has ended, then rethrows an exception the program thread left behind. start_program() has to
 * come before any input: with no thread to take the events, the wait would run into its time-out.
 */
#include "headless/headless_session.h"

#include <exception>
#include <stdexcept>
#include <thread>

#include "headless/headless_backend.h"

namespace runtime::headless {
namespace {

// Control codes without a case of their own fall through to Character with the byte as its code,
// just as printable bytes do: 'A' gives ch 0x41.
KeyEvent key_of_byte(std::uint8_t byte) {
    switch (byte) {
        case '\r':
            return KeyEvent{.key = Key::Enter};
        case '\n':
            return KeyEvent{.key = Key::Enter, .ctrl = true};  // as a terminal sends Ctrl+Enter
        case '\t':
            return KeyEvent{.key = Key::Tab};
        case kEscapeByte:
            return KeyEvent{.key = Key::Escape};
        case 0x08:
            return KeyEvent{.key = Key::Backspace};
        default:
            return KeyEvent{.key = Key::Character, .ch = byte};
    }
}

}  // namespace

struct HeadlessSession::Impl {
    explicit Impl(dos::Services& services) : app(backend, services) {}

    // Hands the events to the program, waits until it wants more or has
    // ended, and passes on its failure.
    void deliver(const std::vector<Event>& events) {
        backend.send(events);
        rethrow_failure();
    }

    // Hands a failure of the program thread to the test thread, once.
    void rethrow_failure() {
        if (failure && !failure_reported) {
            failure_reported = true;
            std::rethrow_exception(failure);
        }
    }

    // Declared before app because members are built in this order and app's constructor takes the
    // backend; destruction then runs the other way round.
    HeadlessBackend backend;
    Application app;
    std::thread thread;
    // Written by the program thread before it marks the end; read after.
    std::exception_ptr failure;
    bool failure_reported = false;
    int exit_code = 0;
    std::optional<dos::ProgramFile> chained;
};

HeadlessSession::HeadlessSession(dos::Services& dos) : impl_(std::make_unique<Impl>(dos)) {
    // A chain starts nothing here: the launcher notes the program for chained_to() and leaves by
    // throwing ProgramEnd. The bare pointer stays valid because the Impl owns the app that is
    // given the launcher.
    impl_->app.set_launcher([impl = impl_.get()](const dos::ProgramFile& program) {
        impl->chained = program;
        throw ProgramEnd{0};
    });
}

HeadlessSession::~HeadlessSession() {
    // Must precede the join: a program blocked in wait_event() would otherwise never wake, and the
    // join would hang.
    impl_->backend.close_input();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

void HeadlessSession::start_program(std::function<int(Application&)> run) {
    // The thread is joined only in the destructor, so a second start is refused even after the
    // first program has ended.
    if (impl_->thread.joinable()) {
        throw std::logic_error("a headless session runs one program");
    }
    impl_->thread = std::thread([impl = impl_.get(), run = std::move(run)] {
        try {
            impl->exit_code = run(impl->app);
        } catch (...) {
            // An exception leaving the thread function would terminate the whole process, so it is
            // kept for the test thread to rethrow.
            impl->failure = std::current_exception();
            impl->exit_code = -1;
        }
        // Comes last on both paths, since the test thread may read exit_code as soon as this wakes
        // it.
        impl->backend.mark_ended();
    });
    impl_->backend.wait_until_idle();
    // A program that fails before its first wait for input reports it from the start call itself.
    impl_->rethrow_failure();
}

void HeadlessSession::send(const Event& event) {
    impl_->deliver({event});
}

void HeadlessSession::send(const std::vector<Event>& events) {
    impl_->deliver(events);
}

void HeadlessSession::press(Key key, bool shift, bool alt, bool ctrl) {
    send(KeyEvent{.key = key, .alt = alt, .ctrl = ctrl, .shift = shift});
}

void HeadlessSession::type(std::string_view cp850_text) {
    std::vector<Event> events;
    events.reserve(cp850_text.size());
    for (const char c : cp850_text) {
        events.emplace_back(key_of_byte(static_cast<std::uint8_t>(c)));
    }
    // The text goes in as one batch, so there is a single wait however long it is; an empty text
    // queues nothing.
    impl_->deliver(events);
}

void HeadlessSession::paste(std::string_view cp850_text) {
    send(PasteEvent{std::string(cp850_text)});
}

void HeadlessSession::click(int x, int y) {
    impl_->deliver({MouseEvent{.action = MouseAction::Press, .x = x, .y = y},
                    MouseEvent{.action = MouseAction::Release, .x = x, .y = y}});
}

void HeadlessSession::double_click(int x, int y) {
    impl_->deliver({MouseEvent{.action = MouseAction::Press, .x = x, .y = y},
                    MouseEvent{.action = MouseAction::Release, .x = x, .y = y},
                    MouseEvent{.action = MouseAction::Press, .x = x, .y = y, .clicks = 2},
                    MouseEvent{.action = MouseAction::Release, .x = x, .y = y}});
}

void HeadlessSession::drag(int from_x, int from_y, int to_x, int to_y) {
    // The pointer jumps straight to the target in one Drag event, with no positions in between.
    impl_->deliver({MouseEvent{.action = MouseAction::Press, .x = from_x, .y = from_y},
                    MouseEvent{.action = MouseAction::Drag, .x = to_x, .y = to_y},
                    MouseEvent{.action = MouseAction::Release, .x = to_x, .y = to_y}});
}

const ScreenBuffer& HeadlessSession::screen() const {
    return impl_->backend.last_frame();
}

std::string HeadlessSession::row(int y) const {
    return screen().row_text(y);
}

Cell HeadlessSession::cell(int x, int y) const {
    return screen().at(x, y);
}

// Searches row by row from the top and gives the leftmost match, taking the byte offset as the
// column: a match at offset 4 of row 16 gives {4, 16}. Text that runs over a row's end is not
// found.
std::optional<Point> HeadlessSession::find(std::string_view text) const {
    for (int y = 0; y < kScreenHeight; ++y) {
        const auto x = row(y).find(text);
        if (x != std::string::npos) {
            return Point{static_cast<int>(x), y};
        }
    }
    return std::nullopt;
}

Application& HeadlessSession::app() {
    return impl_->app;
}

bool HeadlessSession::ended() const {
    return impl_->backend.ended();
}

// Holds 0 until the program returns its own code, and -1 if it ended by an exception.
int HeadlessSession::exit_code() const {
    return impl_->exit_code;
}

std::optional<dos::ProgramFile> HeadlessSession::chained_to() const {
    return impl_->chained;
}

int HeadlessSession::frames() const {
    return impl_->backend.frames();
}

int HeadlessSession::suspends() const {
    return impl_->backend.suspends();
}

int HeadlessSession::resumes() const {
    return impl_->backend.resumes();
}

int HeadlessSession::releases() const {
    return impl_->backend.releases();
}

}  // namespace runtime::headless
