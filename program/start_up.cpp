/*
 * Reports start-up failures on stderr, turning a configuration exception into a null result that
 * callers test before going on.
 */
#include "program/start_up.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace runtime::program {

std::unique_ptr<dos::HostDos> dos_from_environment() {
    // Any exception other than ConfigError passes through to the caller.
    try {
        return dos::HostDos::from_environment();
    } catch (const dos::ConfigError& error) {
        // Its text is the whole line.
        std::fprintf(stderr, "%s\n", error.what());
        return nullptr;
    }
}

void error_line(std::string_view text) {
    // Joined first so that one fwrite carries the whole line; the view's length counts, as it need
    // not end in a null.
    const std::string line =
        std::string(program_invocation_short_name) + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace runtime::program
