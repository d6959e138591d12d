#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

// What the signal handlers need to put the terminal back. A handler can reach
// nothing but globals, so this is the run time's one piece of global mutable
// state. Filled in before the handlers are installed; the strings are fixed
// arrays so that a handler only reads memory that never moves.
struct SignalState {
    volatile sig_atomic_t in_use = 0;     // a session exists
    volatile sig_atomic_t modes_on = 0;   // the terminal is in the session's modes
    volatile sig_atomic_t suspended = 0;  // a child process has the terminal
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    termios raw{};
    std::array<char, 256> enter{};
    std::size_t enter_length = 0;
    std::array<char, 256> leave{};
    std::size_t leave_length = 0;
    int wake_read = -1;
    int wake_write = -1;
};
SignalState g_signal_state;

constexpr std::array kHandledSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,  SIGSEGV, SIGABRT,
                                        SIGBUS, SIGFPE,  SIGILL, SIGWINCH, SIGTSTP, SIGCONT};

// Async-signal-safe: only write() and tcsetattr().
void raw_write(int fd, const char* data, std::size_t length) {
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

void leave_modes() {
    SignalState& s = g_signal_state;
    if (s.modes_on == 0) {
        return;
    }
    s.modes_on = 0;
    raw_write(s.out_fd, s.leave.data(), s.leave_length);
    tcsetattr(s.in_fd, TCSANOW, &s.saved);
}

void enter_modes() {
    SignalState& s = g_signal_state;
    tcsetattr(s.in_fd, TCSANOW, &s.raw);
    raw_write(s.out_fd, s.enter.data(), s.enter_length);
    s.modes_on = 1;
}

void wake() {
    if (g_signal_state.wake_write >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(g_signal_state.wake_write, &byte, 1);
    }
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if ((signal_number == SIGINT || signal_number == SIGQUIT) && g_signal_state.suspended != 0) {
        errno = saved_errno;
        return;  // meant for the child that has the terminal
    }
    leave_modes();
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
    const bool was_on = g_signal_state.modes_on != 0;
    leave_modes();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NODEFER;
    sigaction(SIGTSTP, &action, nullptr);
    if (was_on && g_signal_state.modes_on == 0 && g_signal_state.suspended == 0) {
        enter_modes();
        wake();
    }
    errno = saved_errno;
}

void on_continue(int /*signal_number*/) {
    const int saved_errno = errno;
    // Stopped by SIGSTOP, which cannot be caught: the shell may have reset
    // the terminal meanwhile.
    if (g_signal_state.modes_on != 0) {
        enter_modes();
        wake();
    }
    errno = saved_errno;
}

struct sigaction action_for(int signal_number) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (signal_number == SIGWINCH) {
        action.sa_handler = on_resize;
    } else if (signal_number == SIGTSTP) {
        action.sa_handler = on_stop;
        // Unblocked, so that the raise inside the handler stops at once.
        action.sa_flags |= SA_NODEFER;
    } else if (signal_number == SIGCONT) {
        action.sa_handler = on_continue;
    } else {
        action.sa_handler = on_ending_signal;
        // The re-raise inside the handler must not wait for its return.
        action.sa_flags |= SA_NODEFER;
    }
    return action;
}

// Returns the actions there were before, to be put back at the end.
std::vector<struct sigaction> install_handlers() {
    std::vector<struct sigaction> previous(kHandledSignals.size());
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        const int signal_number = kHandledSignals[i];
        sigaction(signal_number, nullptr, &previous[i]);
        // A signal ignored from the start (nohup, a shell's background job)
        // stays ignored.
        if (previous[i].sa_handler == SIG_IGN && signal_number != SIGWINCH &&
            signal_number != SIGCONT) {
            continue;
        }
        const struct sigaction action = action_for(signal_number);
        sigaction(signal_number, &action, nullptr);
    }
    return previous;
}

void remove_handlers(const std::vector<struct sigaction>& previous) {
    for (std::size_t i = 0; i < kHandledSignals.size() && i < previous.size(); ++i) {
        sigaction(kHandledSignals[i], &previous[i], nullptr);
    }
}

template <std::size_t N>
std::size_t copy_into(std::array<char, N>& target, const std::string& text) {
    if (text.size() > N) {
        throw std::length_error("terminal control string too long");
    }
    std::memcpy(target.data(), text.data(), text.size());
    return text.size();
}

termios raw_modes(termios modes) {
    modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    // Ctrl+C still interrupts; Ctrl+Z and Ctrl+\ arrive as keys.
    modes.c_lflag |= ISIG;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// What the terminal is sent to take on the session's modes and to put them
// down again: alternate screen, no line wrap, no cursor, mouse reports with
// drags, bracketed paste.
struct ModeStrings {
    std::string enter;
    std::string leave;
};

ModeStrings mode_strings(const TerminalCapabilities& capabilities) {
    std::string mouse = "\x1b[?1000h\x1b[?1002h";
    std::string mouse_off = "\x1b[?1002l\x1b[?1000l";
    if (capabilities.sgr_mouse) {
        mouse += "\x1b[?1006h";
        mouse_off = "\x1b[?1006l" + mouse_off;
    }
    ModeStrings modes;
    modes.enter = capabilities.enter_alternate_screen + "\x1b[?7l" + capabilities.hide_cursor +
                  mouse + "\x1b[?2004h";
    modes.leave = "\x1b[?2004l" + mouse_off + "\x1b[0m\x1b[?7h";
    if (capabilities.leave_alternate_screen.empty()) {
        modes.leave += "\x1b[H\x1b[2J";  // no alternate screen: do not leave the forms behind
    }
    modes.leave += capabilities.show_cursor + capabilities.leave_alternate_screen;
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
    s.enter_length = copy_into(s.enter, modes.enter);
    s.leave_length = copy_into(s.leave, modes.leave);
    s.wake_read = wake_pipe[0];
    s.wake_write = wake_pipe[1];
    s.suspended = 0;
    s.in_use = 1;
    previous_actions_ = install_handlers();
    enter_modes();
}

TerminalSession::~TerminalSession() {
    release();
}

void TerminalSession::suspend() {
    if (released_ || suspended_) {
        return;
    }
    suspended_ = true;
    g_signal_state.suspended = 1;
    leave_modes();
}

void TerminalSession::resume() {
    if (released_ || !suspended_) {
        return;
    }
    suspended_ = false;
    enter_modes();
    g_signal_state.suspended = 0;
}

void TerminalSession::release() {
    if (released_) {
        return;
    }
    released_ = true;
    leave_modes();
    remove_handlers(previous_actions_);
    SignalState& s = g_signal_state;
    ::close(s.wake_read);
    ::close(s.wake_write);
    s.wake_read = -1;
    s.wake_write = -1;
    s.suspended = 0;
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

// Reading empties the pipe: the session's state changes.
// NOLINTNEXTLINE(readability-make-member-function-const)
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

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace runtime
