#pragma once

#include <termios.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_capabilities.h"

namespace runtime {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const TerminalSize&) const = default;
};

// The terminal in the modes the forms need, for as long as the object lives:
// raw input (Ctrl+C still interrupts), the alternate screen, no auto-wrap, a
// hidden cursor, mouse button and drag reports, bracketed paste. Everything
// is put back on every way out: the destructor, release(), and the signals
// that end the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crashes),
// whose handlers restore the terminal and then die of the same signal.
// Stopping with SIGTSTP leaves the modes and SIGCONT enters them again.
//
// Only one session can exist at a time.
class TerminalSession {
  public:
    TerminalSession(int in_fd, int out_fd, const TerminalCapabilities& capabilities);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Leaves the modes for a child process; SIGINT and SIGQUIT then go to the
    // child alone.
    void suspend();
    // Enters the modes again.
    void resume();
    // Restores the terminal for good and removes the signal handlers. Safe to
    // call again.
    void release();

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
    int in_fd_;
    int out_fd_;
    bool released_ = false;
    bool suspended_ = false;
    std::vector<struct sigaction> previous_actions_;
};

// Writes all bytes, waiting where the descriptor is slow. False when it
// cannot be written to any more.
bool write_all(int fd, std::string_view bytes);

}  // namespace runtime
