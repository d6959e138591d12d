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

    // The signals to set back to their default action in a new process.
    const sigset_t& defaulted() const { return defaulted_; }
    // Sets them back to their default action. Async-signal-safe, for the
    // child of a fork.
    void set_defaults() const;

  private:
    StartUpSignals();
    sigset_t defaulted_{};
};

}  // namespace dos
