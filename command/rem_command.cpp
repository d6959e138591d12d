#include "command/commands.h"

namespace command {

// A remark: nothing is done, and it succeeds.
bool rem_command(dos::HostDos& /*dos*/, const CommandLine& /*line*/, ConsoleOutput& /*out*/) {
    return true;
}

}  // namespace command
