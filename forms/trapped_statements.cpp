/*
 * Walks the statements with a short-circuiting all_of, so a trap that answers Stop ends the walk,
 * and an empty list gives true.
 */
#include "forms/trapped_statements.h"

#include <algorithm>

namespace runtime {

bool run_trapped(std::initializer_list<std::function<void()>> statements, const ErrorTrap& trap) {
    return std::ranges::all_of(statements, [&](const std::function<void()>& statement) {
        try {
            statement();
        } catch (const dos::RunError& error) {
            return trap(error) == Resume::Next;
        }
        return true;
    });
}

}  // namespace runtime
