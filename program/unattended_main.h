#pragma once

#include <functional>

#include "dos/services.h"
#include "forms/application.h"

namespace runtime::program {

// Whether the environment asks for the installation without screens:
// INSTALLER_UNATTENDED is exactly "1". Unset, empty or any other value leaves
// the programs on their screens.
bool unattended_requested();

// The exit code of a run without a screen whose chain to the next program
// failed.
inline constexpr int kExitChainFailed = 4;

// The main of a program run without a screen. The terminal is neither opened
// nor touched, and standard input and output may be anything (a file,
// /dev/null). The standard descriptors and DOS_DRIVES are taken as on the
// terminal (a configuration that is not sound: one line on stderr, exit code
// 1); then `run` runs on an application that shows nothing and gets no input,
// whose message boxes are written on stderr, one line each, after the
// program's name. Returns what `run` returns, the code of an End, or, after a
// chain, the next program's; a run-time error that leaves `run` (the chain's:
// a chain that fails is the one failure no trap takes) is written the same
// way and returns kExitChainFailed.
int run_unattended(const std::function<int(Application&)>& run);

// The same on DOS services already made.
int run_unattended_on(dos::Services& dos, const std::function<int(Application&)>& run);

}  // namespace runtime::program
