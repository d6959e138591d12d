#pragma once

#include <deque>
#include <optional>
#include <string>

#include "screen/backend.h"
#include "terminal/input_decoder.h"
#include "terminal/screen_view.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_session.h"

namespace runtime {

// The user's terminal as the screen and the input of the forms. The 80 x 25
// screen stands in the middle of a larger terminal, and a terminal one row
// short shows it without its first or its last row (see screen_view()); the
// forms never learn the terminal's size. A smaller terminal shows a notice of
// the size needed instead, and the input that comes meanwhile is dropped.
class TerminalBackend : public Backend {
  public:
    TerminalBackend(int in_fd, int out_fd, const TerminalCapabilities& capabilities,
                    DisplayCharset charset);
    // On standard input and output, with terminfo's capabilities and the
    // locale's character set.
    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const ScreenBuffer& screen) override;
    std::optional<Event> wait_event() override;
    void suspend() override;
    void resume() override;
    // Restores the terminal; a resume() afterwards takes it over again (a
    // chain whose exec failed goes on).
    void release() override;

    // Events decoded and not yet taken by the forms, at most this many.
    static constexpr std::size_t kMaxHeldEvents = 4096;

  private:
    bool fits() const;
    void check_size();
    void redraw();
    void send_frame(const ScreenView& view);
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
    std::deque<Event> pending_;
    bool input_ended_ = false;
};

// The notice a terminal too small for the screen shows, as lines no wider
// than the terminal (words wrap; a word longer than the width is cut).
std::vector<std::string> size_notice(TerminalSize size);

}  // namespace runtime
