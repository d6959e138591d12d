#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace testing_support {

// Exit codes of run_in_child that are not the body's own: the body threw; the
// child was killed or could not be started (never an exit code).
inline constexpr int kChildThrew = 254;
inline constexpr int kChildDidNotExit = 1000;

// Runs the body in a forked child, for what must not touch the test's own
// process (limits, privileges, a replaced process image), and returns the
// child's exit code: the body's result, kChildThrew or kChildDidNotExit. The
// child ends with _exit, so it reports through the code only, never through
// gtest.
inline int run_in_child(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        return kChildDidNotExit;
    }
    if (child == 0) {
        int code = kChildThrew;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return kChildDidNotExit;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kChildDidNotExit;
}

}  // namespace testing_support
