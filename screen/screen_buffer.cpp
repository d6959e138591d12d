/*
 * Draws into the grid of character cells under one clip rectangle. put() tests it cell by cell,
 * while fill() intersects with it once beforehand; set_clip() keeps it inside the screen, which
 * the unchecked at() relies on.
 */
#include "screen/screen_buffer.h"

#include <algorithm>

namespace runtime {

Rect Rect::intersect(const Rect& other) const {
    const int l = std::max(left, other.left);
    const int t = std::max(top, other.top);
    const int r = std::min(right(), other.right());
    const int b = std::min(bottom(), other.bottom());
    // Rectangles that merely touch count as disjoint: columns 0-4 and 5-9 give l = 5 and r = 5,
    // hence size zero.
    if (r <= l || b <= t) {
        return Rect{l, t, 0, 0};
    }
    return Rect{l, t, r - l, b - t};
}

void ScreenBuffer::put(int x, int y, std::uint8_t ch, Colour fore, Colour back) {
    if (!clip_.contains(Point{x, y})) {
        return;
    }
    at(x, y) = Cell{ch, fore, back};
}

void ScreenBuffer::write(int x, int y, std::string_view text, Colour fore, Colour back) {
    for (const char c : text) {
        // x advances for clipped characters too, so text written at x = -2 shows from its third
        // character on.
        put(x++, y, static_cast<std::uint8_t>(c), fore, back);
    }
}

void ScreenBuffer::fill(const Rect& area, std::uint8_t ch, Colour fore, Colour back) {
    const Rect visible = area.intersect(clip_);
    for (int y = visible.top; y < visible.bottom(); ++y) {
        for (int x = visible.left; x < visible.right(); ++x) {
            at(x, y) = Cell{ch, fore, back};
        }
    }
}

std::string ScreenBuffer::row_text(int y) const {
    std::string text(kScreenWidth, ' ');
    if (y < 0 || y >= kScreenHeight) {
        return text;
    }
    for (int x = 0; x < kScreenWidth; ++x) {
        text[static_cast<std::size_t>(x)] = static_cast<char>(at(x, y).ch);
    }
    return text;
}

}  // namespace runtime
