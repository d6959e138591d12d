#pragma once

#include <array>
#include <string_view>

#include "command/console_output.h"
#include "dos/command_line.h"
#include "dos/host_dos.h"

namespace command {

// Commands work on the line as the DOS layer takes it apart.
using dos::CommandLine;
using dos::Redirection;

// An internal command: writes its messages to out and answers whether it
// succeeded. Each command is one file; a new one is added here and to the
// table below.
using Handler = bool (*)(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);

bool copy_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);
bool type_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);
bool echo_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);
bool make_directory_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);
bool rem_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);

struct Command {
    std::string_view name;  // upper-case, as CommandLine::name holds it
    Handler run;
};

inline constexpr std::array kCommands{
    Command{"COPY", copy_command},         Command{"TYPE", type_command},
    Command{"ECHO", echo_command},         Command{"ECHO.", echo_command},
    Command{"MD", make_directory_command}, Command{"MKDIR", make_directory_command},
    Command{"REM", rem_command},
};

// The message COMMAND.COM prints for a failing DOS service.
std::string_view failure_message(int run_error_number);

// Whether the line has exactly one argument; prints what is wrong when not.
bool check_one_argument(const CommandLine& line, ConsoleOutput& out);

}  // namespace command
