#pragma once

#include <memory>
#include <string_view>

#include "dos/host_dos.h"

namespace runtime::program {

// The DOS services of a program's main, with a screen or without, made from
// DOS_DRIVES and the current folder. A configuration that is not sound is
// reported in one line on stderr, and nullptr returned.
std::unique_ptr<dos::HostDos> dos_from_environment();

// One line on stderr, after the program's name.
void error_line(std::string_view text);

}  // namespace runtime::program
