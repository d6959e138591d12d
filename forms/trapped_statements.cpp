#include "forms/trapped_statements.h"

#include <algorithm>

namespace runtime {

bool run_trapped(const ErrorTrap& trap, std::initializer_list<std::function<void()>> statements) {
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
