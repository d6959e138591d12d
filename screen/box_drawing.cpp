/*
 * Draws a box's frame cell by cell into the screen buffer and writes a title over its top edge.
 * The title shares the row of the top border, so it has to be drawn after the box or the border
 * would overwrite it.
 */
#include "screen/box_drawing.h"

#include <string>

#include "screen/glyphs.h"

namespace runtime {

void draw_single_box(ScreenBuffer& screen, const Rect& area, Colour fore, Colour back) {
    // Below two cells either way, opposite edges would fall on the same cells; at exactly 2 by 2
    // both loops are empty and only the corners appear.
    if (area.width < 2 || area.height < 2) {
        return;
    }
    const int r = area.right() - 1;
    const int b = area.bottom() - 1;
    for (int x = area.left + 1; x < r; ++x) {
        screen.put(x, area.top, glyph::kHorizontal, fore, back);
        screen.put(x, b, glyph::kHorizontal, fore, back);
    }
    for (int y = area.top + 1; y < b; ++y) {
        screen.put(area.left, y, glyph::kVertical, fore, back);
        screen.put(r, y, glyph::kVertical, fore, back);
    }
    screen.put(area.left, area.top, glyph::kTopLeft, fore, back);
    screen.put(r, area.top, glyph::kTopRight, fore, back);
    screen.put(area.left, b, glyph::kBottomLeft, fore, back);
    screen.put(r, b, glyph::kBottomRight, fore, back);
}

void draw_centred_title(ScreenBuffer& screen, const Rect& area, std::string_view title, Colour fore,
                        Colour back) {
    // Without this, the two padding blanks alone would cut a gap in the border.
    if (title.empty()) {
        return;
    }
    const std::string text = " " + std::string(title) + " ";
    const int width = static_cast<int>(text.size());
    // With a width of 20, "Open" becomes 6 cells with its blanks and starts (20 - 6) / 2 = 7 cells
    // in; an odd remainder goes to the right.
    screen.write(area.left + (area.width - width) / 2, area.top, text, fore, back);
}

}  // namespace runtime
