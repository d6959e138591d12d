#pragma once

#include <list>
#include <optional>
#include <string>

#include "tests/support/env_guard.h"

namespace runtime::terminal {

// For one scope, an environment in which no multiplexer or emulator makes
// itself known (no TMUX, STY, TERM_PROGRAM, VTE_VERSION and the like), as over
// a remote login, but the one variable `known` where given, set to `value`.
class KnownTerminalGuard {
  public:
    explicit KnownTerminalGuard(const char* known = nullptr, const char* value = "1") {
        for (const char* name : {"TMUX", "STY", "TERM_PROGRAM", "VTE_VERSION", "XTERM_VERSION",
                                 "KITTY_WINDOW_ID", "KONSOLE_VERSION", "WT_SESSION"}) {
            const bool set = known != nullptr && std::string(known) == name;
            guards_.emplace_back(name, set ? std::optional<std::string>(value) : std::nullopt);
        }
    }

  private:
    std::list<testing_support::EnvGuard> guards_;
};

}  // namespace runtime::terminal
