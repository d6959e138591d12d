/*
 * Wraps read, pread and write in loops that repeat a call a signal has interrupted. The reads
 * return after one successful call, which may be short; the write goes on until nothing is left.
 */
#include "base/host_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace base {

ssize_t read_some(int fd, void* buffer, std::size_t size) {
    while (true) {
        ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

ssize_t read_some_at(int fd, void* buffer, std::size_t size, off_t offset) {
    while (true) {
        ssize_t n = ::pread(fd, buffer, size, offset);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The result of poll is not needed: however it returns, the next write shows whether
            // the descriptor takes bytes.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        // After a short write only the rest is sent: 4 of 10 bytes taken leaves 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace base
