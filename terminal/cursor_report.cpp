/*
 * Asks the terminal for its cursor position and picks the answer out of whatever else is arriving.
 * ask_cursor_position() has to come first; await_cursor_report() then gathers input and searches
 * it after each read until a report is found, the deadline passes or reading fails. Bytes that are
 * not the report go back to the caller.
 */
#include "terminal/cursor_report.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "dos/host_io.h"

namespace runtime {
namespace {

// Reads the digits at `at`; nothing when there are none or too many.
std::optional<int> number_at(std::string_view bytes, std::size_t& at) {
    // Five digits keep the value at 99999 or less, well within int. A sixth digit is left unread,
    // and the caller then rejects the report because it finds no ';' or 'R' there.
    constexpr std::size_t kMaxDigits = 5;
    const std::size_t start = at;
    int value = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - start < kMaxDigits) {
        value = value * 10 + (bytes[at] - '0');
        ++at;
    }
    if (at == start) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<FoundCursorReport> find_cursor_report(std::string_view bytes) {
    for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
         start = bytes.find("\x1b[", start + 1)) {
        std::size_t at = start + 2;
        const std::optional<int> row = number_at(bytes, at);
        if (!row || at >= bytes.size() || bytes[at] != ';') {
            continue;
        }
        ++at;
        const std::optional<int> column = number_at(bytes, at);
        if (!column || at >= bytes.size() || bytes[at] != 'R') {
            continue;
        }
        // For ESC [ A followed by ESC [ 12 ; 40 R, this is row 12, column 40, offset 3 and length
        // 8.
        return FoundCursorReport{{*row, *column}, start, at + 1 - start};
    }
    return std::nullopt;
}

bool ask_cursor_position(int out_fd) {
    return dos::write_all(out_fd, "\x1b[6n");
}

std::optional<CursorReport> await_cursor_report(int in_fd,
                                                std::chrono::steady_clock::time_point deadline,
                                                std::string& other_input) {
    using Clock = std::chrono::steady_clock;
    std::string received;
    for (;;) {
        // The search covers all bytes so far, since a report may be split between reads.
        if (auto found = find_cursor_report(received)) {
            other_input += received.substr(0, found->offset);
            other_input += received.substr(found->offset + found->length);
            return found->report;
        }
        // Past the deadline, what has already come is still read.
        const auto left =
            std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(),
                     std::chrono::milliseconds::rep{0});
        pollfd p{in_fd, POLLIN, 0};
        // The wait is rounded up to whole milliseconds, so a remaining fraction does not become a
        // poll of 0 that gives up early.
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // A signal does not lengthen the wait, as the time left is worked out again from the fixed
        // deadline.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (p.revents & POLLIN) == 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = dos::read_some(in_fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    // Without an answer, everything received is handed back, even a half-finished report, so that
    // no typed key is lost.
    other_input += received;
    return std::nullopt;
}

}  // namespace runtime
