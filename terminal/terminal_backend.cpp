#include "terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

#include "base/host_io.h"
#include "terminal/control_sequences.h"

namespace runtime::terminal {
namespace {

// Bytes taken in by one read.
constexpr std::size_t kReadSize = 4096;

// The output speed the terminal declares; B0 where it declares none.
speed_t declared_output_speed(int fd) {
    termios modes{};
    return tcgetattr(fd, &modes) == 0 ? cfgetospeed(&modes) : B0;
}

bool one_blank_everywhere(const ScreenBuffer& screen) {
    const Cell& first = screen.at(0, 0);
    if (first.ch != ' ') {
        return false;
    }
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (screen.at(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

// What sends the lines of the terminal's own screen up into its scrollback
// on a terminal of `size`: one SU of all its rows (the run time sets no
// scrolling margins) where the terminal keeps what SU scrolls off and has
// told its size; elsewhere a move to the last row and a line feed for each
// row. Where the size is not told, the rows are taken to be the screen's,
// which only the line feeds from the last row cover whatever the count.
std::string lines_up_into_scrollback(const Repertoire& repertoire, TerminalSize size) {
    if (repertoire.scroll_up_keeps_lines && size.rows > 0) {
        return control::scroll_up(size.rows);
    }
    const int rows = size.rows > 0 ? size.rows : kScreenHeight;
    return control::cursor_to_row(rows - 1) +
           std::string(static_cast<std::size_t>(rows), control::kLineFeed);
}

}  // namespace

std::vector<std::string> size_notice(TerminalSize size, int rows_needed) {
    // A size stays on one line: its blanks are kept apart from the word gaps.
    constexpr char kTie = '\x01';
    auto size_text = [](int columns, int rows) {
        return std::to_string(columns) + kTie + 'x' + kTie + std::to_string(rows);
    };
    const std::string text = "This program needs a terminal of at least " +
                             size_text(kLeastColumns, rows_needed) +
                             " for this screen; this one is " + size_text(size.columns, size.rows) +
                             ". Press Ctrl+C to leave.";
    const std::size_t width = static_cast<std::size_t>(std::max(1, size.columns));
    std::vector<std::string> lines;
    std::string line;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (word.empty()) {
            continue;
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
        while (line.size() > width) {
            lines.push_back(line.substr(0, width));
            line.erase(0, width);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    for (std::string& l : lines) {
        std::replace(l.begin(), l.end(), kTie, ' ');
    }
    return lines;
}

TerminalBackend::TerminalBackend(int in_fd, int out_fd, const TerminalCapabilities& capabilities,
                                 DisplayCharset charset)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      capabilities_(capabilities),
      output_(std::move(charset), capabilities) {
    session_.emplace(in_fd_, out_fd_, capabilities_);
    note_cursor_hidden();
    size_ = session_->size();
    if (!fits()) {
        show_notice();
    }
}

TerminalBackend::TerminalBackend(int in_fd, int out_fd, const TerminalCapabilities& capabilities)
    : TerminalBackend(in_fd, out_fd, capabilities,
                      DisplayCharset::from_environment(capabilities.line_drawing_set)) {}

TerminalBackend::TerminalBackend()
    : TerminalBackend(STDIN_FILENO, STDOUT_FILENO,
                      TerminalCapabilities::from_terminfo(STDOUT_FILENO)) {}

TerminalBackend::~TerminalBackend() {
    release();
}

// The session's modes hide the cursor by the entry's string, which a frame
// need not repeat where it holds the frame's own.
void TerminalBackend::note_cursor_hidden() {
    if (capabilities_.hide_cursor.find(control::kHideCursor) != std::string::npos) {
        output_.cursor_hidden();
    }
}

bool TerminalBackend::fits() const {
    return screen_view(size_, screen_).has_value();
}

void TerminalBackend::send(std::string_view bytes) {
    if (held_) {
        held_->append(bytes);
        return;
    }
    if (!base::write_all(out_fd_, bytes)) {
        input_ended_ = true;  // the terminal has gone
    }
    line_time_.wrote(bytes.size(), declared_output_speed(out_fd_), LineTime::Clock::now());
}

void TerminalBackend::send_held() {
    if (std::optional<std::string> held = std::exchange(held_, std::nullopt)) {
        send(*held);
    }
}

void TerminalBackend::present(const ScreenBuffer& screen) {
    take_back();
    screen_ = screen;
    frame_held_since_.reset();
    // While a child has the terminal the frame waits for resume().
    if (session_ && !session_->released() && !session_->suspended()) {
        if (const std::optional<ScreenView> view = screen_view(size_, screen_)) {
            send_frame(*view);
        } else if (redraw_due_ || notice_ != size_notice(size_, rows_needed(screen_))) {
            show_notice();  // with the rows this screen needs
        }
    }
}

void TerminalBackend::send_frame(const ScreenView& view) {
    // The pointer points at what the terminal shows, wherever the view
    // stands now.
    decoder_.set_mouse_origin(view.origin);
    notice_.clear();
    send(output_.frame(screen_, view, size_));
    redraw_due_ = false;
}

void TerminalBackend::redraw() {
    output_.invalidate();
    if (const std::optional<ScreenView> view = screen_view(size_, screen_)) {
        send_frame(*view);
    } else {
        show_notice();
    }
}

void TerminalBackend::show_notice() {
    output_.invalidate();
    redraw_due_ = false;
    // What was typed for the screen is not for the notice either.
    pending_.clear();
    notice_ = size_notice(size_, rows_needed(screen_));
    const std::vector<std::string>& lines = notice_;
    std::string out = std::string(control::kResetColours) + std::string(control::kClearScreen) +
                      std::string(control::kHideCursor);
    const int top = std::max(0, (size_.rows - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int left = std::max(0, (size_.columns - static_cast<int>(lines[i].size())) / 2);
        out += control::cursor_position_in_full(left, top + static_cast<int>(i)) + lines[i];
    }
    send(out);
}

void TerminalBackend::check_size() {
    if (!session_ || !session_->take_wake()) {
        return;
    }
    // A resize or a continue after a stop: draw everything again.
    size_ = session_->size();
    redraw();
}

void TerminalBackend::take(std::vector<Event> events) {
    // Keys and clicks made while the notice shows were aimed at a screen the
    // user could not see: they are dropped, never replayed blind.
    if (!fits()) {
        return;
    }
    for (Event& event : events) {
        if (pending_.size() < kMaxHeldEvents) {
            pending_.push_back(std::move(event));
        }
    }
}

std::optional<Event> TerminalBackend::wait_event() {
    take_back();
    if (redraw_due_ && session_ && !session_->released() && !session_->suspended()) {
        redraw();
    }
    for (;;) {
        if (!session_ || session_->released()) {
            return std::nullopt;
        }
        check_size();
        if (!pending_.empty() && fits()) {
            Event event = std::move(pending_.front());
            pending_.pop_front();
            return event;
        }
        if (input_ended_) {
            return std::nullopt;
        }
        poll_input(poll_timeout_ms());
    }
}

bool TerminalBackend::input_waiting() {
    // How often a held frame looks at the output queue again.
    constexpr int kHoldTickMs = 5;
    bool looked = false;
    for (;;) {
        if (!session_ || session_->released() || session_->suspended() || redraw_due_) {
            return false;
        }
        if (!pending_.empty() && fits()) {
            return true;
        }
        if (input_ended_) {
            return false;
        }
        if (looked) {
            // Nothing more came: the frame goes out unless earlier ones
            // still queue, and then at the latest when the hold ends.
            if (!output_backlogged()) {
                return false;
            }
            const auto now = InputDecoder::Clock::now();
            if (!frame_held_since_) {
                frame_held_since_ = now;
            }
            if (now - *frame_held_since_ >= kMaxFrameHold) {
                return false;
            }
        }
        poll_input(looked ? kHoldTickMs : 0);
        looked = true;
    }
}

void TerminalBackend::poll_input(int timeout_ms) {
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {session_->wake_fd(), POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) < 0) {
        if (errno != EINTR) {
            input_ended_ = true;
        }
        return;
    }
    // A resize first, so that input typed after it is taken at the new size.
    check_size();
    const auto now = InputDecoder::Clock::now();
    read_input(fds[0].revents, now);
    take(decoder_.flush(now));
}

bool TerminalBackend::output_backlogged() const {
    // A pseudo-terminal counts no queued bytes however slow the link behind
    // it: where the terminal declares a low speed, the line time of what was
    // written says how long earlier frames still take.
    if (line_time_.busy(LineTime::Clock::now())) {
        return true;
    }
    int queued = 0;
    if (ioctl(out_fd_, TIOCOUTQ, &queued) == 0 && queued > kPacingQueueBytes) {
        return true;
    }
    pollfd out{out_fd_, POLLOUT, 0};
    return poll(&out, 1, 0) == 0;
}

int TerminalBackend::poll_timeout_ms() const {
    const auto deadline = decoder_.deadline();
    if (!deadline) {
        return -1;  // nothing waits: until input comes
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - InputDecoder::Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void TerminalBackend::read_input(short revents, InputDecoder::TimePoint now) {
    if ((revents & POLLIN) != 0) {
        char buffer[kReadSize];
        ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
        if (n > 0) {
            take(decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            input_ended_ = true;
        }
    } else if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        input_ended_ = true;
    }
}

void TerminalBackend::suspend() {
    if (!session_ || session_->released() || session_->suspended()) {
        return;
    }
    // The child's output, if any, starts at the top-left, over the screen.
    send(control::kHome);
    output_.forget_modes();
    session_->suspend();
}

void TerminalBackend::hand_over(NextProgram next, const ScreenBuffer& last_frame) {
    if (!session_ || session_->released() || (session_->suspended() && !taken_back_due_)) {
        return;
    }
    // What is sent from here on goes in one write, after whatever the
    // session writes on the way, which comes before it.
    held_.emplace();
    try {
        // The last frame is drawn where the next program finds it: on the
        // session's screen, or only on the terminal's own.
        if (next == NextProgram::Other && session_->has_own_screen()) {
            screen_ = last_frame;
            move_to_terminals_screen();
        } else {
            present(last_frame);
        }
        // The colours and the cursor are the next program's now; the cells
        // stay.
        send(output_.home());
    } catch (...) {
        send_held();
        throw;
    }
    send_held();
    output_.forget_modes();
    session_->hand_over();
}

void TerminalBackend::move_to_terminals_screen() {
    const bool after_child = std::exchange(taken_back_due_, false);
    // Straight after a child the terminal keeps the modes it was given for
    // it: a frame of one blank, on a terminal that erases in its colours and
    // keeps the erased ends of its rows, is one erase and writes no cell, so
    // it needs only the raw line discipline, and the cursor stays as the
    // child left it; any other frame needs no line wrap and no cursor too.
    const bool in_child_modes = after_child && capabilities_.repertoire.erases_in_colour &&
                                capabilities_.keeps_erased_row_ends &&
                                one_blank_everywhere(screen_);
    if (in_child_modes) {
        session_->enter_line_discipline();
    } else if (after_child) {
        session_->enter_drawing_modes();
    }
    if (after_child) {
        size_ = session_->size();
    }
    // The lines and the frame are made while the hand-over holds what is
    // sent, and the session's screen is left only then, just before they go
    // out in one write: the shell's screen is never seen while a frame is
    // made.
    try {
        // The shell's lines go up into the scrollback, and the last frame
        // (the backdrop) covers the emptied screen.
        send(lines_up_into_scrollback(capabilities_.repertoire, size_));
        // Only a screen cleared before it was left has the terminal's colours.
        output_.invalidate_blank(!after_child && capabilities_.alternate_screen_may_be_ignored);
        if (in_child_modes) {
            output_.leave_cursor_shown();
        } else {
            note_cursor_hidden();
        }
        if (const std::optional<ScreenView> view = screen_view(size_, screen_)) {
            send_frame(*view);
        } else {
            show_notice();
        }
    } catch (...) {
        session_->leave_screen_for_next_program();
        throw;
    }
    session_->leave_screen_for_next_program();
}

void TerminalBackend::resume() {
    decoder_.reset();
    if (!session_) {
        session_.emplace(in_fd_, out_fd_, capabilities_);
        size_ = session_->size();
        redraw();
        return;
    }
    // After a child (or a chain that failed) the terminal is taken back
    // when the program next shows or reads something: a hand-over that
    // follows at once needs nothing of the modes.
    taken_back_due_ = session_->suspended();
    if (!taken_back_due_) {
        size_ = session_->size();
        output_.invalidate();
        note_cursor_hidden();
        redraw_due_ = true;
    }
}

void TerminalBackend::take_back() {
    if (!std::exchange(taken_back_due_, false)) {
        return;
    }
    session_->resume();
    size_ = session_->size();
    // Whatever a child wrote, and whatever the terminal echoed of keys typed
    // meanwhile, is unknown: the next frame draws everything, on the
    // session's screen, which a child may have left. The terminal is asked
    // nothing, so no late answer can reach anyone.
    session_->enter_screen_again();
    output_.invalidate();
    note_cursor_hidden();
    redraw_due_ = true;
}

void TerminalBackend::release() {
    if (session_) {
        session_.reset();
    }
    redraw_due_ = false;
    taken_back_due_ = false;
    pending_.clear();
    decoder_.reset();
}

}  // namespace runtime::terminal
