/*
 * Converts between a list's scroll position and the screen rows of its bar. Drawing turns the
 * first visible row into a thumb row, while presses and drags turn a screen row back into a first
 * visible row. The list itself is not changed here: the caller has to store the returned value.
 */
#include "forms/list_scroll_bar.h"

#include <algorithm>

#include "screen/glyphs.h"

namespace runtime {

int ListScrollBar::thumb_row() const {
    const std::size_t last = last_first();
    if (track_length() <= 0) {
        return -1;
    }
    const auto span = static_cast<std::size_t>(track_length() - 1);
    // Rounded down: with 20 rows, 5 visible, last is 15; a track of 9 rows has span 8, so first 7
    // gives 56 / 15 = 3.
    const std::size_t offset = last == 0 ? 0 : std::min(first, last) * span / last;
    return track_top() + static_cast<int>(offset);
}

void ListScrollBar::draw(ScreenBuffer& screen, Colour fore, Colour back) const {
    const int x = column.left;
    const int bottom = column.bottom() - 1;
    for (int y = column.top; y <= bottom; ++y) {
        screen.put(x, y, glyph::kLightShade, fore, back);
    }
    screen.put(x, column.top, glyph::kArrowUp, fore, back);
    if (bottom > column.top) {
        screen.put(x, bottom, glyph::kArrowDown, fore, back);
    }
    if (const int thumb = thumb_row(); thumb >= 0) {
        screen.put(x, thumb, glyph::kFullBlock, fore, back);
    }
}

std::size_t ListScrollBar::first_after_press(int y) const {
    const std::size_t last = last_first();
    const std::size_t current = std::min(first, last);
    const std::size_t page = std::max<std::size_t>(visible, 1);
    if (y == column.top) {
        return current == 0 ? 0 : current - 1;
    }
    if (y == column.bottom() - 1) {
        return std::min(current + 1, last);
    }
    const int thumb = thumb_row();
    if (thumb < 0 || y == thumb) {
        return current;
    }
    if (y < thumb) {
        return current > page ? current - page : 0;
    }
    return std::min(current + page, last);
}

std::size_t ListScrollBar::first_after_drag(int y) const {
    const std::size_t last = last_first();
    // A track of one row would make the span below zero, and it is the divisor.
    if (track_length() <= 1) {
        return std::min(first, last);
    }
    const int offset = std::clamp(y - track_top(), 0, track_length() - 1);
    // With last 15 and span 8, offset 3 gives (45 + 7) / 8 = 6, which thumb_row() maps back to 3.
    const auto span = static_cast<std::size_t>(track_length() - 1);
    // Rounded up, so that the thumb is drawn on the row it was dropped on.
    return (static_cast<std::size_t>(offset) * last + span - 1) / span;
}

}  // namespace runtime
