#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "dos/run_error.h"

namespace testing_support {

// The run-time error number the action raises, 0 when it raises none.
inline int error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const dos::RunError& e) {
        return e.number();
    }
    return 0;
}

// What in_child returns besides error numbers: the child threw something
// other than a run-time error; the child was killed or could not be started
// (never an exit code).
inline constexpr int kChildThrewOther = 250;
inline constexpr int kChildGaveNoCode = 300;

// Runs the action in a forked child, for what must not touch the test's own
// process (limits, a replaced process image), and returns the child's exit
// code: error_of(action), kChildThrewOther, or kChildGaveNoCode. The child ends
// with _exit, so it reports through the code only, never through gtest.
inline int in_child(const std::function<void()>& action) {
    pid_t child = ::fork();
    if (child < 0) {
        return kChildGaveNoCode;
    }
    if (child == 0) {
        int code = kChildThrewOther;
        try {
            code = error_of(action);
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return kChildGaveNoCode;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kChildGaveNoCode;
}

}  // namespace testing_support
