#include "base/codepage.h"
#include "command/commands.h"

namespace command {

// "ECHO text" shows the text, "ECHO." an empty line, a bare "ECHO" the state;
// ECHO ON and ECHO OFF change nothing in a single command line.
bool echo_command(dos::HostDos& /*dos*/, const CommandLine& line, ConsoleOutput& out) {
    if (line.name == "ECHO.") {
        out.line("");
        return true;
    }
    std::string word = base::to_upper(line.text);
    if (line.text.empty()) {
        out.line("ECHO is on");
    } else if (word != "ON" && word != "OFF") {
        out.line(line.text);
    }
    return true;
}

}  // namespace command
