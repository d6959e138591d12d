// The floor the benchmark sets the programs beside: a process that draws one
// full 80 x 25 frame in one write and waits for its end. It stands on the C
// library alone, so that its start-up and memory are those of any small
// program on the terminal.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "terminal/control_sequences.h"

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 25;
// Sequences joined at compile time, so that the floor's work stays one copy.
struct Sequence {
    std::array<char, 64> text{};
    std::size_t size = 0;
};
constexpr Sequence joined(std::initializer_list<std::string_view> parts) {
    Sequence sequence;
    for (const std::string_view part : parts) {
        for (const char c : part) {
            sequence.text.at(sequence.size++) = c;
        }
    }
    return sequence;
}
namespace control = runtime::control;
constexpr Sequence kEnter =
    joined({control::kEnterAlternateScreen, control::kHideCursor, control::kHome,
            control::kControlSequenceIntroducer, "0;97;44m"});
constexpr Sequence kLeave =
    joined({control::kResetColours, control::kShowCursor, control::kLeaveAlternateScreen});
constexpr char kText[] = "One full frame";

}  // namespace

int main() {
    std::array<char, sizeof kEnter.text + kColumns * kRows> frame{};
    char* cells = std::copy_n(kEnter.text.data(), kEnter.size, frame.data());
    std::memset(cells, ' ', kColumns * kRows);
    std::memcpy(cells + 12 * kColumns + 33, kText, sizeof kText - 1);
    const std::size_t size = static_cast<std::size_t>(cells - frame.data()) + kColumns * kRows;
    if (write(STDOUT_FILENO, frame.data(), size) != static_cast<ssize_t>(size)) {
        return 1;
    }
    char key = 0;
    const ssize_t got = read(STDIN_FILENO, &key, 1);
    const ssize_t left = write(STDOUT_FILENO, kLeave.text.data(), kLeave.size);
    (void)left;
    return got < 0 ? 1 : 0;
}
