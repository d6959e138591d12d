#pragma once

#include <optional>

#include "screen/event.h"
#include "screen/screen_buffer.h"

namespace runtime {

// What follows a chain: another program of these forms, which draws on the
// screen as it stands, or any other program, which expects the terminal's own.
enum class NextProgram { FormProgram, Other };

// Where the screen is shown and input comes from: the user's terminal, or a
// scripted queue in tests.
class Backend {
  public:
    virtual ~Backend() = default;

    // Shows the buffer (the backend sends only what changed since the last frame).
    virtual void present(const ScreenBuffer& screen) = 0;
    // Blocks until the next input event; nullopt when input has ended for good.
    virtual std::optional<Event> wait_event() = 0;
    // Whether an input event is already there, so that the frame may wait
    // until it is handled too. On a link whose earlier frames still queue on
    // their way out, it may wait a short while for input, while the queue
    // drains; false means the frame is to go out now.
    virtual bool input_waiting() { return false; }
    // Hands the terminal to a child process, and takes it back afterwards;
    // the next present() brings what the terminal shows up to date with
    // whatever the child left on it.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Hands the terminal to the program that replaces this one (a chain): its
    // modes restored and the last frame on it, for a form program where it
    // stands, for any other on the terminal's own screen. A resume()
    // afterwards takes it back (the chain failed).
    virtual void hand_over(NextProgram /*next*/, const ScreenBuffer& last_frame) {
        present(last_frame);
        release();
    }
    // Restores the terminal for good, at the end.
    virtual void release() = 0;
};

}  // namespace runtime
