#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "terminal/cursor_report.h"
#include "terminal/input_decoder.h"
#include "terminal/screen_view.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_session.h"

namespace runtime {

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
    // For a child process: the terminal modes are restored and the screen
    // stays as it is; the child's output, if any, lands over it from the
    // top-left, where the cursor waits.
    void suspend() override;
    // Takes the terminal back and asks where its cursor is. The next frame
    // (present(), or wait_event() at the latest) waits for the answer, and
    // everything is drawn again only when the child may have written (the
    // cursor is not where it was left).
    void resume() override;
    // For the next program: the modes restored, the screen as it is, the
    // cursor at the top-left.
    void hand_over() override;
    // Restores the terminal and leaves its screen; a resume() afterwards
    // takes it over again.
    void release() override;

    // Events decoded and not yet taken by the forms, at most this many.
    static constexpr std::size_t kMaxHeldEvents = 4096;
    // How long the terminal may take to say where its cursor is.
    static constexpr int kCursorAnswerTimeoutMs = 200;

  private:
    bool fits() const;
    void check_size();
    void redraw();
    void send_frame(const ScreenView& view);
    // Leaves the terminal's modes with its cursor at `cursor_place`.
    void hand_away(std::string_view cursor_place, CursorReport parked, bool to_child);
    // After a child, once the terminal's answer is in: the frame presented
    // meanwhile as changes when the screen is as the last frame left it,
    // else everything.
    void settle_screen();
    // Reads the awaited answer; whether the cursor is where it was left.
    bool take_cursor_answer();
    void draw_everything_again();
    void show_notice();
    void send(std::string_view bytes);
    void take(std::vector<Event> events);
    // How long a poll may wait before the decoder has a time-out to flush.
    int poll_timeout_ms() const;
    // Reads what the terminal sent, after a poll reported revents for it.
    void read_input(short revents, InputDecoder::TimePoint now);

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
    // Where the cursor was left for a child or the next program.
    std::optional<CursorReport> parked_at_;
    // After a child: where the cursor was left, and how long the terminal
    // may take to say where it is now.
    struct AwaitedAnswer {
        CursorReport parked;
        std::chrono::steady_clock::time_point deadline;
    };
    std::optional<AwaitedAnswer> awaited_;
};

// The notice a terminal too small for the screen shows, with the rows the
// screen needs, as lines no wider than the terminal (words wrap; a word
// longer than the width is cut).
std::vector<std::string> size_notice(TerminalSize size, int rows_needed);

}  // namespace runtime
