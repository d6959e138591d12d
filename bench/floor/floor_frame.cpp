// The floor the benchmark sets the programs beside: a process that draws one
// full 80 x 25 frame in one write and waits for its end. It stands on the C
// library alone, so that its start-up and memory are those of any small
// program on the terminal.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 25;
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[0;97;44m";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kText[] = "One full frame";

}  // namespace

int main() {
    std::array<char, sizeof kEnter + kColumns * kRows> frame{};
    char* cells = std::copy(kEnter, kEnter + sizeof kEnter - 1, frame.data());
    std::memset(cells, ' ', kColumns * kRows);
    std::memcpy(cells + 12 * kColumns + 33, kText, sizeof kText - 1);
    const std::size_t size = static_cast<std::size_t>(cells - frame.data()) + kColumns * kRows;
    if (write(STDOUT_FILENO, frame.data(), size) != static_cast<ssize_t>(size)) {
        return 1;
    }
    char key = 0;
    const ssize_t got = read(STDIN_FILENO, &key, 1);
    const ssize_t left = write(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
    (void)left;
    return got < 0 ? 1 : 0;
}
