#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "terminal/input_decoder.h"
#include "terminal/line_time.h"
#include "terminal/screen_view.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_session.h"

namespace runtime::terminal {

// The user's terminal as the screen and the input of the forms. The 80 x 25
// screen stands in the middle of a larger terminal, and a terminal with fewer
// rows shows a cut of it that holds everything drawn (see screen_view()); the
// forms never learn the terminal's size. A terminal too small for what the
// screen shows gets a notice of the size needed instead, and the input that
// comes meanwhile is dropped.
class TerminalBackend : public Backend {
  public:
    TerminalBackend(int in_fd, int out_fd, const TerminalCapabilities& capabilities,
                    DisplayCharset charset);
    // With the locale's character set and the terminal's line drawing.
    TerminalBackend(int in_fd, int out_fd, const TerminalCapabilities& capabilities);
    // On standard input and output, with terminfo's capabilities.
    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const ScreenBuffer& screen) override;
    std::optional<Event> wait_event() override;
    // Reads what input is already there without blocking. While the
    // terminal's output queue still holds earlier frames, it goes on taking
    // input until the queue drains or a frame has waited kMaxFrameHold.
    bool input_waiting() override;
    // For a child process: the terminal modes are restored and the screen
    // stays as it is; the child's output, if any, lands over it from the
    // top-left, where the cursor waits.
    void suspend() override;
    // Takes the terminal back, at the next frame (present(), or
    // wait_event() at the latest), which draws everything again.
    void resume() override;
    // For the next program: the modes restored, the cursor at the top-left,
    // and the last frame (the backdrop) on the screen: where it stands for a
    // form program, on the terminal's own screen for any other, with the
    // shell's lines scrolled up above it.
    void hand_over(NextProgram next, const ScreenBuffer& last_frame) override;
    // Restores the terminal and leaves its screen; a resume() afterwards
    // takes it over again.
    void release() override;

    // The signals the terminal session gives handlers of its own; none
    // without a session.
    sigset_t signals_with_handlers() const {
        sigset_t handled;
        sigemptyset(&handled);
        return session_ ? session_->signals_with_handlers() : handled;
    }

    // The child process that runs after suspend(), and its end (see
    // TerminalSession).
    void child_started(pid_t child) {
        if (session_) {
            session_->child_started(child);
        }
    }
    void child_ended(int signal_number) {
        if (session_) {
            session_->child_ended(signal_number);
        }
    }

    // Events decoded and not yet taken by the forms, at most this many.
    static constexpr std::size_t kMaxHeldEvents = 4096;
    // A frame waits while more bytes than this still queue for the terminal
    // (where the device counts them: a serial line does, a pseudo-terminal
    // counts none), while the queue has no room at all, or while the line
    // time of the bytes written lies ahead (at a low declared speed); at most
    // this long.
    static constexpr int kPacingQueueBytes = 64;
    static constexpr std::chrono::milliseconds kMaxFrameHold{500};

  private:
    bool fits() const;
    void note_cursor_hidden();
    void check_size();
    void redraw();
    void send_frame(const ScreenView& view);
    // Leaves the session's screen for the terminal's own and draws the last
    // frame there; only while the hand-over holds what is sent, so that the
    // frame follows the leave in one write.
    void move_to_terminals_screen();
    void take_back();
    void show_notice();
    void send(std::string_view bytes);
    // Writes what was held back, and sends straight on again.
    void send_held();
    void take(std::vector<Event> events);
    // How long a poll may wait before the decoder has a time-out to flush.
    int poll_timeout_ms() const;
    // Reads what the terminal sent, after a poll reported revents for it.
    void read_input(short revents, InputDecoder::TimePoint now);
    // Waits up to timeout_ms (-1: without end) for input or a wake, and takes
    // what came.
    void poll_input(int timeout_ms);
    // Earlier output still on its way: the kernel reports more than a few
    // bytes queued, or no room for more, or the line time says so.
    bool output_backlogged() const;

    int in_fd_;
    int out_fd_;
    TerminalCapabilities capabilities_;
    std::optional<TerminalSession> session_;
    TerminalOutput output_;
    InputDecoder decoder_;
    ScreenBuffer screen_;  // the last frame presented
    TerminalSize size_;
    std::vector<std::string> notice_;  // the size notice on the terminal, if any
    std::deque<Event> pending_;
    bool input_ended_ = false;
    // The terminal shows something unknown (after a child, or a chain that
    // failed): the next frame draws everything.
    bool redraw_due_ = false;
    // A child has ended; the modes and the session's screen are to be taken
    // back before the next frame or read.
    bool taken_back_due_ = false;
    // Since when the next frame has waited for the output queue to drain.
    std::optional<InputDecoder::TimePoint> frame_held_since_;
    LineTime line_time_;  // when the bytes written will have left the line
    // While a hand-over draws its last frame: the bytes sent, to be written
    // at once.
    std::optional<std::string> held_;
};

// The notice a terminal too small for the screen shows, with the rows the
// screen needs, as lines no wider than the terminal (words wrap; a word
// longer than the width is cut).
std::vector<std::string> size_notice(TerminalSize size, int rows_needed);

}  // namespace runtime::terminal
