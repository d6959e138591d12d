#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/control_sequences.h"

namespace runtime::terminal {
namespace {

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a handler reads the child's id whole");

// A control string the handlers write: a fixed array, so that a handler
// only reads memory that never moves.
struct FixedString {
    std::array<char, 256> text{};
    std::size_t length = 0;
};

// What the signal handlers need to put the terminal back. A handler can reach
// nothing but globals, so this is the run time's one piece of global mutable
// state. Filled in before the handlers are installed.
struct SignalState {
    volatile sig_atomic_t in_use = 0;      // a session exists
    volatile sig_atomic_t screen_on = 0;   // the terminal shows the session's screen
    volatile sig_atomic_t modes_on = 0;    // the terminal is in the session's modes
    volatile sig_atomic_t drawing_on = 0;  // only the drawing modes, for a last frame
    volatile sig_atomic_t raw_only = 0;    // only the raw line discipline, for a last frame
    volatile sig_atomic_t suspended = 0;   // a child process has the terminal
    volatile sig_atomic_t child = 0;       // the id of the child process that runs, if any
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    termios raw{};
    FixedString enter_screen;
    FixedString leave_screen;
    FixedString leave_screen_uncleared;
    FixedString enter_modes;
    FixedString leave_modes;
    FixedString enter_drawing;
    FixedString leave_drawing;
    FixedString leave_raw_only;
    int wake_read = -1;
    int wake_write = -1;
};
SignalState g_signal_state;

enum class Handling { Ending, Ignored, Resize, Stop, Continue };

struct HandledSignal {
    int signal_number;
    Handling handling;
};

// Every signal whose default action ends the process (with or without a core
// dump), those the session ignores instead, and those it follows. The real-time
// signals end the process too; glibc keeps the ones below SIGRTMIN for itself.
std::vector<HandledSignal> handled_signals() {
    std::vector<HandledSignal> signals;
    for (int signal_number : {
             SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
             SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGSYS,  SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
             SIGSTKFLT,
#endif
#ifdef SIGPWR
             SIGPWR,
#endif
         }) {
        signals.push_back({signal_number, Handling::Ending});
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        signals.push_back({signal_number, Handling::Ending});
    }
    signals.push_back({SIGPIPE, Handling::Ignored});
    signals.push_back({SIGXFSZ, Handling::Ignored});
    signals.push_back({SIGWINCH, Handling::Resize});
    signals.push_back({SIGTSTP, Handling::Stop});
    signals.push_back({SIGCONT, Handling::Continue});
    return signals;
}

// Async-signal-safe: only write() and tcsetattr().
void signal_safe_write(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void signal_safe_write(int fd, const FixedString& text) {
    signal_safe_write(fd, text.text.data(), text.length);
}

void leave_modes() {
    SignalState& s = g_signal_state;
    if (s.modes_on != 0) {
        s.modes_on = 0;
        s.drawing_on = 0;
        s.raw_only = 0;
        signal_safe_write(s.out_fd, s.leave_modes);
    } else if (s.drawing_on != 0) {
        s.drawing_on = 0;
        signal_safe_write(s.out_fd, s.leave_drawing);
    } else if (s.raw_only != 0) {
        s.raw_only = 0;
        signal_safe_write(s.out_fd, s.leave_raw_only);
    } else {
        return;
    }
    tcsetattr(s.in_fd, TCSANOW, &s.saved);
}

void enter_modes() {
    SignalState& s = g_signal_state;
    tcsetattr(s.in_fd, TCSANOW, &s.raw);
    signal_safe_write(s.out_fd, s.enter_modes);
    s.modes_on = 1;
}

// Leaves the session's screen by `leave`: the fixed string that clears it
// first, unless told otherwise.
void leave_screen(const FixedString& leave = g_signal_state.leave_screen) {
    SignalState& s = g_signal_state;
    if (s.screen_on == 0) {
        return;
    }
    s.screen_on = 0;
    signal_safe_write(s.out_fd, leave);
}

void enter_screen() {
    SignalState& s = g_signal_state;
    signal_safe_write(s.out_fd, s.enter_screen);
    s.screen_on = 1;
}

void wake() {
    if (g_signal_state.wake_write >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(g_signal_state.wake_write, &byte, 1);
    }
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    // A child that runs goes with the program. Ctrl+C and Ctrl+\ typed at the
    // terminal reach it on their own; passed on again they change nothing.
    if (const pid_t child = g_signal_state.child; child > 0) {
        kill(child, signal_number);
    }
    leave_modes();
    leave_screen();
    // Die of the same signal, as if there had been no handler.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    errno = saved_errno;
}

void on_resize(int /*signal_number*/) {
    const int saved_errno = errno;
    wake();
    errno = saved_errno;
}

void on_stop(int /*signal_number*/) {
    const int saved_errno = errno;
    const bool modes_were_on = g_signal_state.modes_on != 0;
    const bool screen_was_on = g_signal_state.screen_on != 0;
    leave_modes();
    leave_screen();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NODEFER;
    sigaction(SIGTSTP, &action, nullptr);
    if (screen_was_on && g_signal_state.screen_on == 0) {
        enter_screen();
    }
    if (modes_were_on && g_signal_state.modes_on == 0 && g_signal_state.suspended == 0) {
        enter_modes();
    }
    if (screen_was_on) {
        wake();
    }
    errno = saved_errno;
}

void on_continue(int /*signal_number*/) {
    const int saved_errno = errno;
    // Stopped by SIGSTOP, which cannot be caught: the shell may have reset
    // the terminal meanwhile.
    if (g_signal_state.screen_on != 0) {
        enter_screen();
        if (g_signal_state.modes_on != 0) {
            enter_modes();
        }
        wake();
    }
    errno = saved_errno;
}

struct sigaction action_for(Handling handling) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    switch (handling) {
        case Handling::Resize:
            action.sa_handler = on_resize;
            break;
        case Handling::Stop:
            action.sa_handler = on_stop;
            // Unblocked, so that the raise inside the handler stops at once.
            action.sa_flags |= SA_NODEFER;
            break;
        case Handling::Continue:
            action.sa_handler = on_continue;
            break;
        case Handling::Ignored:
            action.sa_handler = SIG_IGN;
            break;
        case Handling::Ending:
            action.sa_handler = on_ending_signal;
            // The re-raise inside the handler must not wait for its return.
            action.sa_flags |= SA_NODEFER;
            break;
    }
    return action;
}

FixedString fixed(const std::string& text) {
    FixedString out;
    if (text.size() > out.text.size()) {
        throw std::length_error("terminal control string too long");
    }
    std::memcpy(out.text.data(), text.data(), text.size());
    out.length = text.size();
    return out;
}

termios raw_modes(termios modes) {
    modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    // Ctrl+C still interrupts and Ctrl+Z still stops the program, with the
    // shell's own characters for them; Ctrl+\ arrives as a key.
    modes.c_lflag |= ISIG;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// What the terminal is sent to show the session's screen and to take on its
// modes (no line wrap, no cursor, mouse reports with drags, bracketed paste),
// and to put them down again.
struct ModeStrings {
    std::string enter_screen;
    std::string leave_screen;
    std::string leave_screen_uncleared;
    std::string enter_modes;
    std::string leave_modes;
    // Only what drawing a frame needs (the raw line discipline, no line
    // wrap, no cursor), and back.
    std::string enter_drawing;
    std::string leave_drawing;
    // Only the colours back after the raw line discipline alone.
    std::string leave_raw_only;
};

ModeStrings mode_strings(const TerminalCapabilities& capabilities) {
    using namespace control;
    ModeStrings modes;
    modes.enter_screen = capabilities.enter_alternate_screen;
    // Cleared in the terminal's own colours before it is left: where the
    // alternate screen is not there after all (GNU screen without
    // altscreen, the Linux console) no part of a form stays behind, and on a
    // real one nobody sees it.
    modes.leave_screen = std::string(kResetColours) + std::string(kHome) +
                         std::string(kClearScreen) + capabilities.leave_alternate_screen;
    // For a next program, whose first frame covers the terminal's screen.
    modes.leave_screen_uncleared = capabilities.alternate_screen_may_be_ignored
                                       ? modes.leave_screen
                                       : capabilities.leave_alternate_screen;
    // The modes that follow each other are joined into one sequence each
    // way where the terminal is known to take them so, so that a switch
    // costs a few bytes on a slow line.
    const auto modes_of = [&capabilities](const std::string& sequences) {
        return capabilities.repertoire.joins_private_modes ? joined_private_modes(sequences)
                                                           : sequences;
    };
    modes.enter_modes =
        modes_of(std::string(auto_wrap(false)) + capabilities.hide_cursor +
                 mouse_reports(true, capabilities.sgr_mouse) + std::string(bracketed_paste(true)));
    modes.leave_modes = modes_of(std::string(kResetColours) + std::string(bracketed_paste(false)) +
                                 mouse_reports(false, capabilities.sgr_mouse) +
                                 capabilities.show_cursor + std::string(auto_wrap(true)));
    modes.enter_drawing = modes_of(std::string(auto_wrap(false)) + capabilities.hide_cursor);
    modes.leave_drawing = modes_of(std::string(kResetColours) + capabilities.show_cursor +
                                   std::string(auto_wrap(true)));
    modes.leave_raw_only = kResetColours;
    return modes;
}

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd, const TerminalCapabilities& capabilities)
    : in_fd_(in_fd), out_fd_(out_fd) {
    SignalState& s = g_signal_state;
    if (s.in_use != 0) {
        throw std::logic_error("a terminal session exists already");
    }
    termios saved{};
    if (tcgetattr(in_fd, &saved) != 0) {
        throw std::runtime_error(std::string("cannot read the terminal modes: ") +
                                 std::strerror(errno));
    }
    const ModeStrings modes = mode_strings(capabilities);
    int wake_pipe[2];
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    s.in_fd = in_fd;
    s.out_fd = out_fd;
    s.saved = saved;
    s.raw = raw_modes(saved);
    s.enter_screen = fixed(modes.enter_screen);
    s.leave_screen = fixed(modes.leave_screen);
    s.leave_screen_uncleared = fixed(modes.leave_screen_uncleared);
    s.enter_modes = fixed(modes.enter_modes);
    s.leave_modes = fixed(modes.leave_modes);
    s.enter_drawing = fixed(modes.enter_drawing);
    s.leave_drawing = fixed(modes.leave_drawing);
    s.leave_raw_only = fixed(modes.leave_raw_only);
    s.wake_read = wake_pipe[0];
    s.wake_write = wake_pipe[1];
    s.suspended = 0;
    s.child = 0;
    s.in_use = 1;
    install_handlers();
    enter_screen();
    enter_modes();
}

TerminalSession::~TerminalSession() {
    release();
}

// One call for each signal puts the session's action in and takes the one
// before it out. A signal ignored from the start (nohup, a shell's background
// job) stays ignored: it gets its action back at once, while every signal is
// blocked, so that none can arrive at the session's action meanwhile.
void TerminalSession::install_handlers() {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    sigemptyset(&handled_);
    for (const HandledSignal& handled : handled_signals()) {
        PreviousAction previous{handled.signal_number, handled.handling == Handling::Ignored, {}};
        const struct sigaction action = action_for(handled.handling);
        sigaction(handled.signal_number, &action, &previous.action);
        previous_actions_.push_back(previous);
        const bool followed =
            handled.handling == Handling::Resize || handled.handling == Handling::Continue;
        if (previous.action.sa_handler == SIG_IGN && !followed) {
            sigaction(handled.signal_number, &previous.action, nullptr);
        } else if (action.sa_handler != SIG_IGN) {
            sigaddset(&handled_, handled.signal_number);
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// A signal the session ignores that was ignored at start-up too already has
// its start-up action.
void TerminalSession::restore_ignored_signals() {
    for (const PreviousAction& previous : previous_actions_) {
        if (previous.ignored_by_session && previous.action.sa_handler != SIG_IGN) {
            sigaction(previous.signal_number, &previous.action, nullptr);
        }
    }
}

void TerminalSession::ignore_signals_again() {
    const struct sigaction ignore = action_for(Handling::Ignored);
    for (const PreviousAction& previous : previous_actions_) {
        if (previous.ignored_by_session && previous.action.sa_handler != SIG_IGN) {
            sigaction(previous.signal_number, &ignore, nullptr);
        }
    }
}

void TerminalSession::leave_modes_for(bool child) {
    if (released_ || (suspended_ && child)) {
        return;
    }
    // A hand-over may follow a child at once, the modes still left for it.
    suspended_ = true;
    g_signal_state.suspended = child ? 1 : 0;
    leave_modes();
    // A child gets the start-up actions from the call that starts it, while
    // this program goes on ignoring them; the next program gets them here,
    // just before the exec.
    if (!child && !signals_restored_) {
        restore_ignored_signals();
        signals_restored_ = true;
    }
}

void TerminalSession::suspend() {
    leave_modes_for(true);
}

void TerminalSession::hand_over() {
    leave_modes_for(false);
}

void TerminalSession::child_started(pid_t child) {
    if (!released_) {
        g_signal_state.child = child;
    }
}

void TerminalSession::child_ended(int signal_number) {
    g_signal_state.child = 0;
    if (!released_ && (signal_number == SIGINT || signal_number == SIGQUIT)) {
        raise(signal_number);
    }
}

void TerminalSession::resume() {
    if (released_ || !suspended_) {
        return;
    }
    suspended_ = false;
    if (std::exchange(signals_restored_, false)) {
        ignore_signals_again();
    }
    if (g_signal_state.screen_on == 0) {
        enter_screen();
    }
    g_signal_state.drawing_on = 0;  // the modes hold those too
    g_signal_state.raw_only = 0;
    enter_modes();
    g_signal_state.suspended = 0;
}

void TerminalSession::leave_screen_for_next_program() {
    if (!released_) {
        leave_screen(g_signal_state.leave_screen_uncleared);
    }
}

void TerminalSession::enter_drawing_modes() {
    SignalState& s = g_signal_state;
    if (released_ || !suspended_ || s.drawing_on != 0) {
        return;
    }
    tcsetattr(s.in_fd, TCSANOW, &s.raw);  // no echo, and a line feed goes straight down
    signal_safe_write(s.out_fd, s.enter_drawing);
    s.drawing_on = 1;
}

void TerminalSession::enter_line_discipline() {
    SignalState& s = g_signal_state;
    if (released_ || !suspended_ || s.drawing_on != 0 || s.raw_only != 0) {
        return;
    }
    tcsetattr(s.in_fd, TCSANOW, &s.raw);
    s.raw_only = 1;
}

bool TerminalSession::has_own_screen() const {
    return !released_ && g_signal_state.enter_screen.length > 0;
}

void TerminalSession::enter_screen_again() {
    if (!released_) {
        enter_screen();
    }
}

void TerminalSession::release() {
    if (released_) {
        return;
    }
    released_ = true;
    leave_modes();
    leave_screen();
    for (const PreviousAction& previous : previous_actions_) {
        sigaction(previous.signal_number, &previous.action, nullptr);
    }
    previous_actions_.clear();
    SignalState& s = g_signal_state;
    ::close(s.wake_read);
    ::close(s.wake_write);
    s.wake_read = -1;
    s.wake_write = -1;
    s.suspended = 0;
    s.child = 0;
    s.in_use = 0;
}

TerminalSize TerminalSession::size() const {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        return {};
    }
    return {ws.ws_col, ws.ws_row};
}

// The pipe lives in the signal state, which this session owns while it runs.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
int TerminalSession::wake_fd() const {
    return g_signal_state.wake_read;
}

bool TerminalSession::take_wake() {
    if (released_) {
        return false;
    }
    bool woken = false;
    char buffer[64];
    while (::read(g_signal_state.wake_read, buffer, sizeof buffer) > 0) {
        woken = true;
    }
    return woken;
}

}  // namespace runtime::terminal
