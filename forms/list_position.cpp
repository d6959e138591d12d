#include "forms/list_position.h"

#include <algorithm>

namespace runtime {

void ListPosition::highlight(std::size_t index, std::size_t count, std::size_t rows) {
    if (count == 0) {
        return;
    }
    highlighted = std::min(index, count - 1);
    if (highlighted < first_shown) {
        first_shown = highlighted;
    } else if (highlighted >= first_shown + rows) {
        // Makes the entry the bottom row: with 5 rows shown from 0, highlighting entry 7 gives 7 +
        // 1 - 5 = 3.
        first_shown = highlighted + 1 - rows;
    }
}

bool ListPosition::move_highlight(Key key, std::size_t count, std::size_t rows) {
    switch (key) {
        case Key::Up:
            highlight(highlighted == 0 ? 0 : highlighted - 1, count, rows);
            return true;
        case Key::Down:
            highlight(highlighted + 1, count, rows);
            return true;
        case Key::PageUp:
            // The comparison keeps the unsigned subtraction from wrapping below zero.
            highlight(highlighted > rows ? highlighted - rows : 0, count, rows);
            return true;
        case Key::PageDown:
            highlight(highlighted + rows, count, rows);
            return true;
        case Key::Home:
            highlight(0, count, rows);
            return true;
        case Key::End:
            // One past the end on purpose: highlight() brings it back to count - 1.
            highlight(count, count, rows);
            return true;
        default:
            return false;
    }
}

bool ListPosition::wheel(MouseAction action, std::size_t count, std::size_t rows) {
    if (action == MouseAction::WheelUp) {
        first_shown = first_shown == 0 ? 0 : first_shown - 1;
        return true;
    }
    if (action == MouseAction::WheelDown) {
        // The start of the last full page: 12 entries in 5 rows stop at 7.
        const std::size_t last_first = count > rows ? count - rows : 0;
        first_shown = std::min(first_shown + 1, last_first);
        return true;
    }
    return false;
}

Point ListPosition::highlighted_cell(Rect area) const {
    const bool shown =
        highlighted >= first_shown &&
        highlighted - first_shown < static_cast<std::size_t>(std::max(area.height, 0));
    return Point{area.left, area.top + (shown ? static_cast<int>(highlighted - first_shown) : 0)};
}

ListScrollBar ListPosition::scroll_bar(Rect area, std::size_t count, std::size_t rows) const {
    return ListScrollBar{Rect{area.right() - 1, area.top, 1, area.height}, first_shown, rows,
                         count};
}

void write_list_row(ScreenBuffer& screen, int x, int y, int width, std::string_view text,
                    Colour fore, Colour back) {
    if (width <= 0) {
        return;
    }
    screen.fill(Rect{x, y, width, 1}, ' ', fore, back);
    screen.write(x, y, text.substr(0, static_cast<std::size_t>(width)), fore, back);
}

void draw_list(ScreenBuffer& screen, Rect area, const ListPosition& position, std::size_t count,
               std::size_t rows, bool lit, Colour fore, Colour back,
               const std::function<std::string(std::size_t)>& entry_text) {
    const bool scrolls = count > rows;
    // The scroll bar takes the last column, so the text gives it up.
    const int text_width = area.width - (scrolls ? 1 : 0);
    for (int row = 0; row < area.height; ++row) {
        const std::size_t index = position.first_shown + static_cast<std::size_t>(row);
        if (index >= count) {
            write_list_row(screen, area.left, area.top + row, text_width, "", fore, back);
            continue;
        }
        const bool reversed = lit && index == position.highlighted;
        write_list_row(screen, area.left, area.top + row, text_width, entry_text(index),
                       reversed ? back : fore, reversed ? fore : back);
    }
    if (scrolls) {
        position.scroll_bar(area, count, rows).draw(screen, fore, back);
    }
}

}  // namespace runtime
