#include "command/console_output.h"

#include <unistd.h>

#include <string>

#include "dos/codepage.h"
#include "dos/host_io.h"
#include "dos/run_error.h"

namespace command {
ConsoleOutput::ConsoleOutput(int fd, dos::UniqueFd owned)
    : fd_(fd), owned_(std::move(owned)), terminal_(fd >= 0 && ::isatty(fd) == 1) {}

ConsoleOutput ConsoleOutput::standard_output() {
    return {STDOUT_FILENO, {}};
}

ConsoleOutput ConsoleOutput::nowhere() {
    return {-1, {}};
}

ConsoleOutput ConsoleOutput::appending(dos::UniqueFd fd) {
    int raw = fd.get();
    return {raw, std::move(fd)};
}

ConsoleOutput ConsoleOutput::replacing(std::unique_ptr<dos::ReplacingFile> file) {
    ConsoleOutput out(-1, {});
    out.replacing_ = std::move(file);
    return out;
}

std::optional<int> ConsoleOutput::finish() {
    if (replacing_ && !failure_) {
        try {
            replacing_->commit();
        } catch (const dos::RunError& e) {
            failure_ = e.number();
        }
    }
    replacing_.reset();
    return failure_;
}

// Writing changes the file or device, which is this object's state.
// NOLINTNEXTLINE(readability-make-member-function-const)
void ConsoleOutput::write(std::string_view bytes) {
    if (replacing_ && !failure_) {
        // A failed write drops the new contents; finish() tells of it.
        try {
            replacing_->write(bytes);
        } catch (const dos::RunError& e) {
            failure_ = e.number();
        }
        return;
    }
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
