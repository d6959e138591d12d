#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "forms/list_scroll_bar.h"
#include "screen/colour.h"
#include "screen/event.h"
#include "screen/screen_buffer.h"

namespace runtime {

// Where a list box stands: its highlighted entry and the first entry it
// shows, of `count` entries of which `rows` fit.
struct ListPosition {
    std::size_t highlighted = 0;
    std::size_t first_shown = 0;

    // Highlights the entry, or the last one for an index beyond it, and
    // scrolls just far enough to show it. Nothing for an empty list.
    void highlight(std::size_t index, std::size_t count, std::size_t rows);
    // Up and Down a line, PageUp and PageDown a page of rows, Home and End to
    // either end; false for other keys.
    bool move_highlight(Key key, std::size_t count, std::size_t rows);
    // The wheel scrolls a line and leaves the highlight; false for other actions.
    bool wheel(MouseAction action, std::size_t count, std::size_t rows);

    // The first cell of the highlighted entry's row in the list's area, or
    // the area's first cell while that entry is scrolled out of it.
    Point highlighted_cell(Rect area) const;

    // The scroll bar in the last column of the list's area.
    ListScrollBar scroll_bar(Rect area, std::size_t count, std::size_t rows) const;
};

// One row of a list: the text cut or padded to the width.
void write_list_row(ScreenBuffer& screen, int x, int y, int width, std::string_view text,
                    Colour fore, Colour back);

// The entries of a list in its area from the first shown one, the
// highlighted one in reversed colours when `lit`, blank rows after the last,
// and the scroll bar when the entries do not all fit.
void draw_list(ScreenBuffer& screen, Rect area, const ListPosition& position, std::size_t count,
               std::size_t rows, bool lit, Colour fore, Colour back,
               const std::function<std::string(std::size_t)>& entry_text);

}  // namespace runtime
