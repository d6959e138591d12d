#pragma once

#include <string_view>

#include "command/command_line.h"
#include "command/console_output.h"
#include "dos/host_dos.h"

namespace command {

// The internal commands. Each writes its messages to out and answers whether
// it succeeded.
bool copy_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);
bool type_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);
bool echo_command(const CommandLine& line, ConsoleOutput& out);
bool make_directory_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out);

// The message COMMAND.COM prints for a failing DOS service.
std::string_view failure_message(int run_error_number);

}  // namespace command
