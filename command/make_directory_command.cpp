/*
 * Passes the one argument to the DOS layer's make_directory and turns a run-time error from it,
 * whatever its number, into one fixed message and a false result.
 */
#include "command/commands.h"
#include "dos/run_error.h"

namespace command {

// MD and MKDIR: one directory level.
bool make_directory_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out) {
    if (!check_one_argument(line, out)) {
        return false;
    }
    try {
        dos.make_directory(line.arguments[0]);
        return true;
    } catch (const dos::RunError&) {
        out.line("Unable to create directory");
        return false;
    }
}

}  // namespace command
