#include "command/console_output.h"

#include <unistd.h>

#include <string>

#include "dos/codepage.h"
#include "dos/host_io.h"

namespace command {
ConsoleOutput::ConsoleOutput(int fd, dos::UniqueFd owned)
    : fd_(fd), owned_(std::move(owned)), terminal_(fd >= 0 && ::isatty(fd) == 1) {}

ConsoleOutput ConsoleOutput::standard_output() {
    return {STDOUT_FILENO, {}};
}

ConsoleOutput ConsoleOutput::nowhere() {
    return {-1, {}};
}

ConsoleOutput ConsoleOutput::file(dos::UniqueFd fd) {
    int raw = fd.get();
    return {raw, std::move(fd)};
}

// Writing changes the file or device, which is this object's state.
// NOLINTNEXTLINE(readability-make-member-function-const)
void ConsoleOutput::write(std::string_view bytes) {
    if (fd_ < 0) {
        return;
    }
    // Like DOS, a command does not stop because its output failed.
    if (terminal_) {
        dos::write_all(fd_, dos::cp850_to_utf8(bytes));
    } else {
        dos::write_all(fd_, bytes);
    }
}

void ConsoleOutput::line(std::string_view text) {
    write(text);
    write("\r\n");
}

void report(std::string_view text) {
    std::string line = dos::cp850_to_utf8(text);
    line += "\r\n";
    dos::write_all(STDERR_FILENO, line);
}

}  // namespace command
