#pragma once

#include <csignal>

namespace dos {

// Which of the signals that a form program ignores while it runs (SIGPIPE,
// SIGXFSZ, whose writes must fail instead) had their default action when the
// process started. A process started from here gets that action back; one
// ignored from the start (nohup) stays ignored.
class StartUpSignals {
  public:
    // As they are now, which must be before anything of the program ignores them.
    static StartUpSignals taken_now();

    // Signals the program gives handlers of its own: a new process gets them
    // at their default action in any case (an exec resets a handler), and
    // naming them spares its start the look-up of each one's action.
    void add_handled(const sigset_t& handled);

    // The signals to set to their default action in a new process.
    const sigset_t& defaulted() const { return defaulted_; }
    // Sets the ignored ones of them back to their default action.
    // Async-signal-safe, for the child of a fork, whose exec resets the
    // handlers.
    void set_defaults() const;

  private:
    StartUpSignals();
    sigset_t defaulted_{};
};

}  // namespace dos
