#pragma once

namespace location {

class Installd;

// Where OK stopped short of SETUP: a check refused the target before anything
// was changed, or a statement of the commit failed, what came before it done.
enum class OkFailure { TargetRefused, CommitFailed };

// What OK does with the three answers on the form: checks the target, then
// commits them (creates the target directory, writes DIR.DAT, copies it into
// the target through the command interpreter, writes INSTALL.DAT there),
// shows the backdrop and chains to SETUP. Returns only after a failure it has
// reported in a message box, with the focus on Text3, and says which one; a
// failure to start SETUP leaves as its RunError, which no trap takes. The
// screen's OK and the unattended installation both run it.
OkFailure confirm_answers(Installd& form);

}  // namespace location
