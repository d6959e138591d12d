#include "forms/trapped_statements.h"

namespace runtime {

bool run_trapped(const ErrorTrap& trap, std::initializer_list<std::function<void()>> statements) {
    for (const auto& statement : statements) {
        try {
            statement();
        } catch (const dos::RunError& error) {
            if (trap(error) == Resume::Stop) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace runtime
