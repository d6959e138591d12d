#pragma once

#include <optional>

#include "screen/screen_buffer.h"

namespace runtime {

struct TerminalSize;

// The least terminal the screen is shown on: all its columns, and all its
// rows but one.
inline constexpr int kLeastColumns = kScreenWidth;
inline constexpr int kLeastRows = kScreenHeight - 1;

// Where the 80 x 25 screen stands on the terminal, and which of its rows are
// shown. The forms never see the terminal: they draw the whole screen, and
// the view alone places it.
struct ScreenView {
    // The terminal cell (0-based) where screen cell (0, 0) stands, shown or
    // not: a row of -1 when the screen's first row is left out.
    Point origin;
    int first_row = 0;  // the first screen row shown
    int rows = kScreenHeight;

    bool shows_row(int y) const { return y >= first_row && y < first_row + rows; }
    Point terminal_cell(Point screen_cell) const {
        return {origin.x + screen_cell.x, origin.y + screen_cell.y};
    }
    bool operator==(const ScreenView&) const = default;
};

// Whether the screen's last row has nothing to show: every cell a blank (a
// space, or the code page's other empty glyphs 0x00 and 0xFF), all of one
// background colour, and the text cursor elsewhere. Such a row is plain
// background, a form's or the desktop's; text, a line of a border, or the
// edge of any control or box standing there changes a glyph or the colour
// along the row.
bool last_row_is_background(const ScreenBuffer& screen);

// The view of the screen on a terminal of this size, or none when the
// terminal is too small. Wider or higher than the screen: the screen in the
// middle (a half cell more to the left and the top). One row short: the
// first 24 rows while the last is background, otherwise the last 24, so
// that nothing to be read there (a box reaching it, the console text of the
// error report) is cut off. A size of 0 (unknown) counts as large enough.
std::optional<ScreenView> screen_view(TerminalSize size, const ScreenBuffer& screen);

}  // namespace runtime
