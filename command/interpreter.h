#pragma once

#include "dos/command_line.h"
#include "dos/host_dos.h"

namespace command {

// Commands work on the line as the DOS layer takes it apart.
using dos::CommandLine;
using dos::Redirection;

// Runs one command line on the DOS drives, its output redirected as the line
// says. Returns the exit code: 0 when the command did what it was asked,
// 1 otherwise.
int run(dos::HostDos& dos, const CommandLine& line);

}  // namespace command
