// COMMAND.COM's command-line parser: any text as the tail.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "dos/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string tail(reinterpret_cast<const char*>(data), size);
    auto line = dos::command_after_switch(tail);
    auto parsed = dos::parse_command_line(line ? *line : tail);
    if (parsed.error) {
        return 0;
    }
    if (base::to_upper(parsed.name) != parsed.name) {
        std::abort();
    }
    for (const auto& word : parsed.arguments) {
        // Words never hold a delimiter, a redirection, a pipe or a line end.
        if (word.empty() || word.find_first_of(" \t,;=<>|\r\n") != std::string::npos) {
            std::abort();
        }
    }
    if (parsed.output && parsed.output->target.find_first_of(" \t<>|\r\n") != std::string::npos) {
        std::abort();
    }
    return 0;
}
