#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// The terminal's answer to "where is the cursor?" (ESC [ 6 n): ESC [ row ;
// column R, both counted from 1.
struct CursorReport {
    int row = 0;
    int column = 0;
    bool operator==(const CursorReport&) const = default;
};

// The first report in what the terminal sent, and where it stands in it.
struct FoundCursorReport {
    CursorReport report;
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::optional<FoundCursorReport> find_cursor_report(std::string_view bytes);

// Asks the terminal on out_fd where its cursor stands; false when the
// question could not be sent.
bool ask_cursor_position(int out_fd);

// Waits until the deadline for the terminal's answer on in_fd. Whatever else
// arrives meanwhile (keys typed) is appended to `other_input`, in its order.
// Nothing when the terminal does not answer in time. The terminal must not
// echo (raw modes).
std::optional<CursorReport> await_cursor_report(int in_fd,
                                                std::chrono::steady_clock::time_point deadline,
                                                std::string& other_input);

}  // namespace runtime
