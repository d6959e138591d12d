#pragma once

namespace location {

class Installd;

// The commit of the answers on OK: creates the target directory, writes
// DIR.DAT, copies it into the target through the command interpreter, writes
// INSTALL.DAT there, shows the backdrop and chains to SETUP. Returns only
// after a failure it has reported, with the focus on Text3; a failure to start
// SETUP is left to the unhandled-error report.
void commit(Installd& form);

}  // namespace location
