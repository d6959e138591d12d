#pragma once

#include <sys/types.h>

#include <csignal>

namespace dos {

// Told of the child process a program starts and waits for (the command
// interpreter) while it runs, so that whoever handles the signals that end
// the program can pass them on to the child first and learn how it ended.
class ChildWatch {
  public:
    // held: the signals whose handlers look at the child. They are held back
    // while the child's id is told and while it is taken back, so that none
    // of them meets an id that is not yet, or no longer, the child's.
    explicit ChildWatch(const sigset_t& held) : held_(held) {}
    virtual ~ChildWatch() = default;
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    const sigset_t& held() const { return held_; }

    // The child runs, with this id.
    virtual void started(pid_t child) = 0;
    // The child has ended, by the signal (0 when it exited). It is not yet
    // reaped, so the id is still its own, and the signals are held: one
    // raised here arrives as soon as the id is free.
    virtual void ended(int signal_number) = 0;

  private:
    sigset_t held_;
};

}  // namespace dos
