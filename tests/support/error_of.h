#pragma once

#include <functional>

#include "dos/run_error.h"
#include "tests/support/child_process.h"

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

// Runs the action in a forked child and returns error_of(action) as the
// child's exit code (or kChildThrew, kChildDidNotExit).
inline int in_child(const std::function<void()>& action) {
    return run_in_child([&] { return error_of(action); });
}

}  // namespace testing_support
