#pragma once

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_capabilities.h"

namespace runtime::terminal {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const TerminalSize&) const = default;
};

// The terminal in the modes the forms need, for as long as the object lives:
// the session's screen (the alternate screen where the terminal has one) and
// the modes on it: raw input (Ctrl+C still interrupts), no auto-wrap, a
// hidden cursor, mouse button and drag reports, bracketed paste.
//
// The modes are left for a child process and for the program that replaces
// this one; the screen stays, so that what the forms showed stays on it. Both
// are put back on every way out: the destructor, release(), and every signal
// whose default action ends the program (whose handler restores the terminal
// and then dies of the same signal), also while a child runs: the handler
// passes the signal on to the child first, so that none outlives the
// program. SIGPIPE and SIGXFSZ are ignored instead, so that a write to a
// closed pipe or beyond the file size limit fails with an error the program
// reports. A signal ignored at start-up stays ignored.
// Stopping (Ctrl+Z, SIGTSTP) leaves modes and screen and SIGCONT enters them
// again.
//
// Only one session can exist at a time.
class TerminalSession {
  public:
    TerminalSession(int in_fd, int out_fd, const TerminalCapabilities& capabilities);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Leaves the modes for a child process, keeping the screen. The signals
    // the session ignores stay ignored here: the child is given their
    // start-up actions when it is started.
    void suspend();
    // The child process runs, with this id: a signal that ends the program is
    // passed on to it first. Told while the signals with handlers are held
    // back, so that none of them meets an id not yet or no longer the child's.
    void child_started(pid_t child);
    // The child has ended, by the signal (0 when it exited). One ended by
    // SIGINT or SIGQUIT was stopped by the user, whose stop ends the program
    // as well: the same signal is raised here.
    void child_ended(int signal_number);
    // Leaves the modes for the program that replaces this one (an exec),
    // keeping the handlers, which the exec resets; the signals the session
    // ignores get their start-up actions.
    void hand_over();
    // Leaves the session's screen for the terminal's own, before
    // hand_over() to a program that draws there, whose first frame covers
    // it. The screen is cleared first only where the switch may be ignored.
    void leave_screen_for_next_program();
    // While the modes are left for a child: takes only those a frame needs
    // (the raw line discipline, no line wrap, no cursor), for a last frame
    // drawn before hand_over(), which puts them down again with the colours.
    void enter_drawing_modes();
    // The same with the raw line discipline alone (no echo of keys typed
    // meanwhile, a line feed straight down), the terminal keeping the line
    // wrap and the cursor it was given for the child: for a last frame that
    // writes no cell of the last column.
    void enter_line_discipline();
    // Whether the session has a screen of its own (the terminal's alternate
    // screen) to leave.
    bool has_own_screen() const;
    // Enters the modes again after suspend() or hand_over(), and the
    // session's screen if it was left.
    void resume();
    // Shows the session's screen once more, for when a child may have left
    // it; a terminal that clears it then needs everything drawn again.
    void enter_screen_again();
    // Restores the terminal for good, leaving the screen, and removes the
    // signal handlers. Safe to call again.
    void release();

    // The signals the session gives handlers of its own while it runs; a new
    // process gets them at their default action, as an exec resets a handler.
    const sigset_t& signals_with_handlers() const { return handled_; }

    bool released() const { return released_; }
    bool suspended() const { return suspended_; }
    int in_fd() const { return in_fd_; }
    int out_fd() const { return out_fd_; }
    TerminalSize size() const;

    // Readable when the terminal was resized or the program continued after
    // a stop: then everything must be drawn again.
    int wake_fd() const;
    // Empties the wake pipe; true when there was something in it.
    bool take_wake();

  private:
    struct PreviousAction {
        int signal_number;
        bool ignored_by_session;  // SIGPIPE, SIGXFSZ
        struct sigaction action;
    };
    void install_handlers();
    void leave_modes_for(bool child);
    // The signals the session ignores get their start-up actions, or are
    // ignored again.
    void restore_ignored_signals();
    void ignore_signals_again();

    int in_fd_;
    int out_fd_;
    bool released_ = false;
    bool suspended_ = false;
    bool signals_restored_ = false;  // for the next program, until resume()
    std::vector<PreviousAction> previous_actions_;
    sigset_t handled_{};
};

}  // namespace runtime::terminal
