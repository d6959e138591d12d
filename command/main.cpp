// COMMAND.COM: runs the one command line of its tail, "/C command line", on
// the DOS drives of DOS_DRIVES. It never hands any part of the line to a host
// shell.
#include <csignal>
#include <cstdio>
#include <string>

#include "base/standard_descriptors.h"
#include "command/console_output.h"
#include "command/interpreter.h"
#include "dos/command_line.h"
#include "dos/host_dos.h"

int main(int argc, char** argv) {
    base::open_closed_standard_descriptors();
    // A file-size limit or a closed pipe makes the write fail (EFBIG, EPIPE),
    // which the DOS layer maps like a full disk, instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            tail += ' ';
        }
        tail += argv[i];
    }
    auto line = dos::command_after_switch(tail);
    if (!line) {
        command::report("COMMAND.COM runs one command: COMMAND.COM /C command line");
        return 1;
    }
    try {
        auto dos = dos::HostDos::from_environment();
        return command::run(*dos, dos::parse_command_line(*line));
    } catch (const dos::ConfigError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
