#pragma once

#include <optional>

#include "screen/screen_buffer.h"
#include "terminal/screen_view.h"
#include "terminal/terminal_session.h"

namespace testing_support {

// The first screen row (0-based) a terminal of 80 columns and `rows` rows
// shows of this screen; -1 where it shows the size notice instead.
inline int first_row_shown(const runtime::ScreenBuffer& screen, int rows) {
    const std::optional<runtime::terminal::ScreenView> view =
        runtime::terminal::screen_view({runtime::kScreenWidth, rows}, screen);
    return view ? view->first_row : -1;
}

}  // namespace testing_support
