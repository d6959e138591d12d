#include "terminal/terminal_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sstream>

#include "dos/host_io.h"
#include "terminal/cursor_report.h"

namespace runtime {
namespace {

// Bytes taken in by one read.
constexpr std::size_t kReadSize = 4096;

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
    std::istringstream words(text);
    std::string word;
    std::string line;
    while (words >> word) {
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

bool TerminalBackend::fits() const {
    return screen_view(size_, screen_).has_value();
}

void TerminalBackend::send(std::string_view bytes) {
    if (!dos::write_all(out_fd_, bytes)) {
        input_ended_ = true;  // the terminal has gone
    }
}

void TerminalBackend::present(const ScreenBuffer& screen) {
    screen_ = screen;
    if (awaited_) {
        settle_screen();  // draws this frame
        return;
    }
    // While a child has the terminal the frame waits for resume().
    if (session_ && !session_->released() && !session_->suspended()) {
        if (const std::optional<ScreenView> view = screen_view(size_, screen_)) {
            send_frame(*view);
        } else if (notice_ != size_notice(size_, rows_needed(screen_))) {
            show_notice();  // with the rows this screen needs
        }
    }
}

void TerminalBackend::send_frame(const ScreenView& view) {
    // The pointer points at what the terminal shows, wherever the view
    // stands now.
    decoder_.set_mouse_origin(view.origin);
    notice_.clear();
    send(output_.frame(screen_, view));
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
    // What was typed for the screen is not for the notice either.
    pending_.clear();
    notice_ = size_notice(size_, rows_needed(screen_));
    const std::vector<std::string>& lines = notice_;
    std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
    const int top = std::max(0, (size_.rows - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int left = std::max(0, (size_.columns - static_cast<int>(lines[i].size())) / 2);
        out += "\x1b[" + std::to_string(top + static_cast<int>(i) + 1) + ";" +
               std::to_string(left + 1) + "H" + lines[i];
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
    settle_screen();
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
        pollfd fds[2] = {{in_fd_, POLLIN, 0}, {session_->wake_fd(), POLLIN, 0}};
        int ready = poll(fds, 2, poll_timeout_ms());
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            input_ended_ = true;
            continue;
        }
        // A resize first, so that input typed after it is taken at the new size.
        check_size();
        const auto now = InputDecoder::Clock::now();
        read_input(fds[0].revents, now);
        take(decoder_.flush(now));
    }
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

void TerminalBackend::hand_away(std::string_view cursor_place, CursorReport parked, bool to_child) {
    if (!session_ || session_->released() || session_->suspended()) {
        return;
    }
    settle_screen();
    send(cursor_place);
    // The colours and the cursor are the next program's now; the cells stay.
    output_.forget_modes();
    parked_at_ = parked;
    if (to_child) {
        session_->suspend();
    } else {
        session_->hand_over();
    }
}

void TerminalBackend::suspend() {
    // Not the first column: a child that writes a line and returns to its
    // start has moved the cursor all the same.
    hand_away("\x1b[1;2H", CursorReport{1, 2}, true);
}

void TerminalBackend::hand_over() {
    hand_away("\x1b[H", CursorReport{1, 1}, false);
}

void TerminalBackend::resume() {
    decoder_.reset();
    if (!session_) {
        session_.emplace(in_fd_, out_fd_, capabilities_);
        size_ = session_->size();
        redraw();
        return;
    }
    session_->resume();
    const TerminalSize size = session_->size();
    const bool same_size = size == size_;
    size_ = size;
    const std::optional<CursorReport> parked = std::exchange(parked_at_, std::nullopt);
    // Anything written to the terminal moves its cursor, and so does what a
    // terminal in line mode echoes of the keys typed. The answer is read when
    // the next frame goes out, so that the program goes on meanwhile.
    if (same_size && parked && screen_view(size_, screen_) && ask_cursor_position(out_fd_)) {
        awaited_ = AwaitedAnswer{*parked, std::chrono::steady_clock::now() +
                                              std::chrono::milliseconds(kCursorAnswerTimeoutMs)};
        return;
    }
    draw_everything_again();
}

bool TerminalBackend::take_cursor_answer() {
    const AwaitedAnswer awaited = *std::exchange(awaited_, std::nullopt);
    std::string typed;
    const std::optional<CursorReport> now = await_cursor_report(in_fd_, awaited.deadline, typed);
    take(decoder_.feed(typed, InputDecoder::Clock::now()));
    // A terminal that does not answer in time may show anything.
    return now == awaited.parked;
}

void TerminalBackend::settle_screen() {
    if (!awaited_) {
        return;
    }
    const std::optional<ScreenView> view = screen_view(size_, screen_);
    if (take_cursor_answer() && view) {
        send_frame(*view);  // what was presented meanwhile, the cursor and the colours
        return;
    }
    draw_everything_again();
}

void TerminalBackend::draw_everything_again() {
    // The child may have left the screen; on it again, everything is drawn.
    session_->enter_screen_again();
    redraw();
}

void TerminalBackend::release() {
    if (awaited_) {
        take_cursor_answer();  // so that it never reaches the next program
    }
    if (session_) {
        session_.reset();
    }
    parked_at_.reset();
    pending_.clear();
    decoder_.reset();
}

}  // namespace runtime
