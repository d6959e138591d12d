#pragma once

#include "command/command_line.h"
#include "dos/host_dos.h"

namespace command {

// Runs one command line on the DOS drives, its output redirected as the line
// says. Returns the exit code: 0 when the command did what it was asked,
// 1 otherwise.
int run(dos::HostDos& dos, const CommandLine& line);

}  // namespace command
