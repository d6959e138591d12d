#include "terminal/screen_view.h"

#include <algorithm>

#include "terminal/terminal_session.h"

namespace runtime {
namespace {

bool is_blank(std::uint8_t ch) {
    return ch == ' ' || ch == 0x00 || ch == 0xFF;
}

}  // namespace

bool last_row_is_background(const ScreenBuffer& screen) {
    constexpr int last = kScreenHeight - 1;
    if (screen.cursor && screen.cursor->y == last &&
        ScreenBuffer::kBounds.contains(*screen.cursor)) {
        return false;
    }
    const Colour back = screen.at(0, last).back;
    for (int x = 0; x < kScreenWidth; ++x) {
        const Cell& cell = screen.at(x, last);
        if (!is_blank(cell.ch) || cell.back != back) {
            return false;
        }
    }
    return true;
}

std::optional<ScreenView> screen_view(TerminalSize size, const ScreenBuffer& screen) {
    if (size.columns == 0 || size.rows == 0) {
        return ScreenView{};
    }
    if (size.columns < kLeastColumns || size.rows < kLeastRows) {
        return std::nullopt;
    }
    const int left = (size.columns - kScreenWidth) / 2;
    if (size.rows >= kScreenHeight) {
        return ScreenView{.origin = {left, (size.rows - kScreenHeight) / 2}};
    }
    const int first_row = last_row_is_background(screen) ? 0 : kScreenHeight - kLeastRows;
    return ScreenView{.origin = {left, -first_row}, .first_row = first_row, .rows = kLeastRows};
}

}  // namespace runtime
