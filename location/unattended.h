#pragma once

#include "forms/application.h"

namespace location {

// The exit codes of an unattended installation that stops short of SETUP:
// a check refused the target and nothing was changed, or the commit failed
// partway.
inline constexpr int kExitTargetRefused = 2;
inline constexpr int kExitCommitFailed = 3;

// PLACIFY without its screen: Installd is loaded, so that its Load takes the
// answers from DIR.DAT or the defaults, and OK's procedure runs on them as
// they stand. On success it chains to SETUP and never returns; otherwise it
// returns the exit code of the failure, whose message box the application
// has passed on.
int install_unattended(runtime::Application& app);

}  // namespace location
