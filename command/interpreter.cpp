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
    bool ok = false;
    if (line.name == "COPY") {
        ok = copy_command(dos, line, out);
    } else if (line.name == "TYPE") {
        ok = type_command(dos, line, out);
    } else if (line.name == "ECHO" || line.name == "ECHO.") {
        ok = echo_command(line, out);
    } else if (line.name == "MD" || line.name == "MKDIR") {
        ok = make_directory_command(dos, line, out);
    } else if (line.name == "REM") {
        ok = true;
    } else {
        report("Bad command or file name");
    }
    return ok ? 0 : 1;
}

}  // namespace command
