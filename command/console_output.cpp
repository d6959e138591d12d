#include "command/console_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/codepage.h"
#include "base/host_io.h"
#include "dos/host_errors.h"
#include "dos/run_error.h"

namespace command {
ConsoleOutput::ConsoleOutput(int fd, base::UniqueFd owned)
    : fd_(fd), owned_(std::move(owned)), terminal_(fd >= 0 && ::isatty(fd) == 1) {}

ConsoleOutput ConsoleOutput::standard_output() {
    return {STDOUT_FILENO, {}};
}

ConsoleOutput ConsoleOutput::nowhere() {
    return {-1, {}};
}

ConsoleOutput ConsoleOutput::appending(base::UniqueFd fd) {
    struct stat info {};
    off_t length = ::fstat(fd.get(), &info) == 0 ? info.st_size : -1;
    int raw = fd.get();
    ConsoleOutput out(raw, std::move(fd));
    out.appended_from_ = length;
    return out;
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
    if (owned_.reset() != 0 && !failure_) {
        failure_ = dos::run_error_number(errno, dos::HostOperation::Transfer);
    }
    fd_ = -1;
    return failure_;
}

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
    if (fd_ < 0 || failure_) {
        return;
    }
    // Like DOS, a command does not stop because its output failed; what it
    // writes afterwards is dropped, so that no later part lands after a gap.
    bool written =
        terminal_ ? base::write_all(fd_, base::cp850_to_utf8(bytes)) : base::write_all(fd_, bytes);
    if (!written) {
        failure_ = dos::run_error_number(errno, dos::HostOperation::Transfer);
        if (appended_from_ >= 0 && ::ftruncate(fd_, appended_from_) != 0) {
            // Left as far as it was written; the failure is reported either way.
        }
    }
}

void ConsoleOutput::line(std::string_view text) {
    write(text);
    write("\r\n");
}

void report(std::string_view text) {
    std::string line = base::cp850_to_utf8(text);
    line += "\r\n";
    base::write_all(STDERR_FILENO, line);
}

}  // namespace command
