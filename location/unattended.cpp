/*
 * Runs OK's procedure on a freshly loaded form and turns its failure into an exit code.
 */
#include "location/unattended.h"

#include "location/commit.h"
#include "location/installd.h"

namespace location {

int install_unattended(runtime::Application& app) {
    switch (confirm_answers(app.load<Installd>())) {
        case OkFailure::TargetRefused:
            return kExitTargetRefused;
        case OkFailure::CommitFailed:
            return kExitCommitFailed;
    }
    // Reached only by a value that is neither enumerator.
    return kExitCommitFailed;
}

}  // namespace location
