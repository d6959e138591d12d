#include "command/interpreter.h"

#include <fcntl.h>

#include <cerrno>

#include "command/commands.h"
#include "command/console_output.h"
#include "dos/run_error.h"

namespace command {
namespace {

using Kind = dos::HostDos::Location::Kind;

// The output a redirection names. A redirection that cannot be made is
// reported, and the command then writes to NUL.
ConsoleOutput redirected(dos::HostDos& dos, const Redirection& redirection) {
    try {
        auto location = dos.locate(redirection.target);
        if (location.kind == Kind::Device) {
            if (location.name == "NUL") {
                return ConsoleOutput::nowhere();
            }
            if (location.name == "CON") {
                return ConsoleOutput::standard_output();
            }
        } else if (location.kind == Kind::File || location.kind == Kind::Missing) {
            // O_NOFOLLOW: a link left at this place points outside the drive.
            int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY |
                        (redirection.append ? O_APPEND : O_TRUNC);
            dos::UniqueFd fd(::open(location.host_path.c_str(), flags, 0666));
            if (fd) {
                return ConsoleOutput::file(std::move(fd));
            }
        }
    } catch (const dos::RunError&) {
    }
    report("File creation error");
    return ConsoleOutput::nowhere();
}

}  // namespace

int run(dos::HostDos& dos, const CommandLine& line) {
    if (line.error) {
        report(*line.error);
        return 1;
    }
    if (line.name.empty()) {
        return 0;
    }
    ConsoleOutput out =
        line.output ? redirected(dos, *line.output) : ConsoleOutput::standard_output();
    for (const Command& command : kCommands) {
        if (command.name == line.name) {
            return command.run(dos, line, out) ? 0 : 1;
        }
    }
    report("Bad command or file name");
    return 1;
}

}  // namespace command
