#pragma once

#include <optional>

#include "screen/screen_buffer.h"

namespace runtime::terminal {

struct TerminalSize;

// The least terminal the screen is shown on has all its columns; how many of
// its rows it needs depends on what the screen shows (rows_needed()).
inline constexpr int kLeastColumns = kScreenWidth;

// Where the 80 x 25 screen stands on the terminal, and which of its rows are
// shown. The forms never see the terminal: they draw the whole screen, and
// the view alone places it.
struct ScreenView {
    // The terminal cell (0-based) where screen cell (0, 0) stands, shown or
    // not: a row of -N when the screen's first N rows are left out.
    Point origin;
    int first_row = 0;  // the first screen row shown
    int rows = kScreenHeight;

    bool shows_row(int y) const { return y >= first_row && y < first_row + rows; }
    Point terminal_cell(Point screen_cell) const {
        return {origin.x + screen_cell.x, origin.y + screen_cell.y};
    }
    bool operator==(const ScreenView&) const = default;
};

// Whether screen row y has nothing to show: every cell a blank (a space, or
// the code page's other empty glyphs 0x00 and 0xFF), all of one background
// colour, and the text cursor elsewhere. Such a row is plain background, a
// form's or the desktop's; text, a line of a border, or the edge of any
// control or box standing there changes a glyph or the colour along the row.
bool row_is_background(const ScreenBuffer& screen, int y);

// Whether screen row y has nothing to read: every cell a blank, whatever its
// colours, and the text cursor elsewhere. Besides the background such a row
// holds at most the blank edge of a box or a button.
bool row_is_blank(const ScreenBuffer& screen, int y);

// The fewest terminal rows that show everything to read on the screen: the
// rows from the first to the last one that is not blank (at least 1).
int rows_needed(const ScreenBuffer& screen);

// The view of the screen on a terminal of this size, or none when the
// terminal is too small. Wider or higher than the screen: the screen in the
// middle (a half cell more to the left and the top). Fewer rows: a cut of
// consecutive rows, as near the middle of the screen as it can stand (the
// odd row left out goes to the bottom), moved only as far as it takes to
// hold every row that is not background, so that nothing drawn is cut off
// (a box reaching the last row, the console text of the error report). Where
// those rows are more than the terminal has, the cut leaves out blank rows
// at the ends as well (the lower edge of a row of buttons); where even the
// rows to read are more, the terminal is too small. A size of 0 (unknown)
// counts as large enough.
std::optional<ScreenView> screen_view(TerminalSize size, const ScreenBuffer& screen);

}  // namespace runtime::terminal
