#pragma once

#include <functional>

#include "forms/application.h"

namespace runtime::program {

// The main of a program on the user's terminal: standard input and output
// must be terminals that can place the cursor and DOS_DRIVES must be sound
// (otherwise one clear line on stderr and exit code 1); then the start-up form
// runs on the terminal.
int run_on_terminal(const std::function<int(Application&)>& run);

template <class StartForm>
int run_on_terminal() {
    return run_on_terminal([](Application& app) { return app.run<StartForm>(); });
}

}  // namespace runtime::program
