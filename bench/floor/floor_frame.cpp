// The floor the benchmark sets the programs beside: a process that draws one
// full 80 x 25 frame in one write and waits for its end. It stands on the C
// library alone and is linked statically, as the form programs are, so that
// its start-up and memory are those of the smallest program on the terminal.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "bench/sequences.h"
#include "terminal/control_sequences.h"

namespace {

namespace control = runtime::terminal::control;

constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 25;
constexpr std::string_view kPen = "0;97;44m";
constexpr std::string_view kText = "One full frame";
constexpr std::array kEnter{control::kEnterAlternateScreen, control::kHideCursor, control::kHome,
                            bench::sequences::kCsi, kPen};
constexpr std::array kLeave{control::kResetColours, control::kShowCursor,
                            control::kLeaveAlternateScreen};
constexpr std::size_t kCapacity = 64 + kColumns * kRows;

template <std::size_t N>
char* put(char* at, const std::array<std::string_view, N>& parts) {
    for (const std::string_view part : parts) {
        at = std::copy(part.begin(), part.end(), at);
    }
    return at;
}

}  // namespace

int main() {
    std::array<char, kCapacity> frame{};
    char* cells = put(frame.data(), kEnter);
    std::memset(cells, ' ', kColumns * kRows);
    std::memcpy(cells + 12 * kColumns + 33, kText.data(), kText.size());
    const std::size_t size = static_cast<std::size_t>(cells - frame.data()) + kColumns * kRows;
    if (write(STDOUT_FILENO, frame.data(), size) != static_cast<ssize_t>(size)) {
        return 1;
    }
    char key = 0;
    const ssize_t got = read(STDIN_FILENO, &key, 1);
    std::array<char, 64> leave{};
    const auto leave_size = static_cast<std::size_t>(put(leave.data(), kLeave) - leave.data());
    const ssize_t left = write(STDOUT_FILENO, leave.data(), leave_size);
    (void)left;
    return got < 0 ? 1 : 0;
}
