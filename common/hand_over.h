#pragma once

#include <string_view>

#include "forms/application.h"

namespace common {

// How both programs hand over to the next one: the backdrop Clsscrn is shown
// modeless, then the program chains to the named one. A chain that fails
// leaves as its RunError with the backdrop still shown; on success this never
// returns.
[[noreturn]] void hand_over(runtime::Application& app, std::string_view program);

}  // namespace common
