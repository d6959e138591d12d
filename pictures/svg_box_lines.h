#pragma once

#include <vector>

namespace runtime::pictures {

struct Pixel {
    int x;
    int y;
    bool operator==(const Pixel&) const = default;
};
using Polyline = std::vector<Pixel>;

// Whether ch is one of the box-drawing characters of code page 850.
bool is_box_drawing(char32_t ch);

// The lines of a box-drawing character in the picture's cell at (left, top);
// none for any other character. Each arm runs from the centre to the middle
// of one cell edge; a double arm is two parallel lines. Between an arm and
// the next one clockwise runs one line along their facing sides, turning
// where the two sides cross, so that corners and junctions close the way the
// glyphs draw them.
std::vector<Polyline> box_lines(char32_t ch, int left, int top);

}  // namespace runtime::pictures
