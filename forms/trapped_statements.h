#pragma once

#include <functional>
#include <initializer_list>

#include "dos/run_error.h"

namespace runtime {

// What an error trap does once it has dealt with a failing statement: resume
// at the statement after it, or leave the procedure's statements.
enum class Resume { Next, Stop };

// The error routine of a procedure: it gets the run-time error of the
// statement that failed and says how the procedure goes on.
using ErrorTrap = std::function<Resume(const dos::RunError&)>;

// Runs a procedure's statements in order with its error trap armed: a
// statement that fails with a RunError hands it to the trap, and the trap's
// answer decides whether the next statement runs. Only a RunError is ever
// trapped; anything else (the End statement, a chain) leaves at once. Returns
// false when the trap stopped the statements, true when it let every failing
// one go on.
bool run_trapped(std::initializer_list<std::function<void()>> statements, const ErrorTrap& trap);

}  // namespace runtime
