#pragma once

#include <cstddef>

#include "screen/colour.h"
#include "screen/screen_buffer.h"

namespace runtime {

// The vertical scroll bar of a list box: an arrow at each end and between them
// the track with the thumb. It knows only which rows of the list are visible;
// the list keeps the scroll position.
struct ListScrollBar {
    Rect column;          // one cell wide, as high as the list
    std::size_t first;    // the first visible row of the list
    std::size_t visible;  // how many rows fit
    std::size_t total;    // how many rows the list has

    std::size_t last_first() const { return total > visible ? total - visible : 0; }
    void draw(ScreenBuffer& screen, Colour fore, Colour back) const;
    // The first visible row after a press at screen row y of the bar: a line
    // for an arrow, a page for the track beside the thumb.
    std::size_t first_after_press(int y) const;
    // The first visible row while the thumb is dragged to screen row y.
    std::size_t first_after_drag(int y) const;
    bool on_thumb(int y) const { return y == thumb_row(); }

  private:
    int track_top() const { return column.top + 1; }
    int track_length() const { return column.height - 2; }
    // The screen row of the thumb, -1 when the bar is too short for one.
    int thumb_row() const;
};

}  // namespace runtime
