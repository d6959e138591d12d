#include "pictures/svg_box_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "pictures/screen_svg.h"

namespace runtime::pictures {
namespace {

// A double line is two lines this far either side of the cell's centre line.
constexpr int kDoubleGap = 3;

// The arms of a box-drawing character, in clockwise order.
enum Arm : unsigned { kUp = 1, kRight = 2, kDown = 4, kLeft = 8 };
constexpr std::array<unsigned, 4> kClockwise{kUp, kRight, kDown, kLeft};

struct BoxShape {
    char32_t ch;
    unsigned arms;
    bool double_line;
};

// Every box-drawing character of code page 850; it has no mixed single and
// double ones.
constexpr std::array<BoxShape, 22> kBoxShapes{{
    {U'─', kLeft | kRight, false},
    {U'│', kUp | kDown, false},
    {U'┌', kRight | kDown, false},
    {U'┐', kLeft | kDown, false},
    {U'└', kUp | kRight, false},
    {U'┘', kUp | kLeft, false},
    {U'├', kUp | kDown | kRight, false},
    {U'┤', kUp | kDown | kLeft, false},
    {U'┬', kLeft | kRight | kDown, false},
    {U'┴', kLeft | kRight | kUp, false},
    {U'┼', kUp | kRight | kDown | kLeft, false},
    {U'═', kLeft | kRight, true},
    {U'║', kUp | kDown, true},
    {U'╔', kRight | kDown, true},
    {U'╗', kLeft | kDown, true},
    {U'╚', kUp | kRight, true},
    {U'╝', kUp | kLeft, true},
    {U'╠', kUp | kDown | kRight, true},
    {U'╣', kUp | kDown | kLeft, true},
    {U'╦', kLeft | kRight | kDown, true},
    {U'╩', kLeft | kRight | kUp, true},
    {U'╬', kUp | kRight | kDown | kLeft, true},
}};

const BoxShape* find_box_shape(char32_t ch) {
    const auto* shape = std::find_if(kBoxShapes.begin(), kBoxShapes.end(),
                                     [ch](const BoxShape& s) { return s.ch == ch; });
    return shape == kBoxShapes.end() ? nullptr : shape;
}

// How many steps clockwise from the arm at index i the shape's next arm is;
// none when the arm is its only one.
std::optional<std::size_t> steps_to_next_arm(unsigned arms, std::size_t i) {
    for (std::size_t k = 1; k < kClockwise.size(); ++k) {
        if ((arms & kClockwise[(i + k) % kClockwise.size()]) != 0) {
            return k;
        }
    }
    return std::nullopt;
}

}  // namespace

bool is_box_drawing(char32_t ch) {
    return find_box_shape(ch) != nullptr;
}

std::vector<Polyline> box_lines(char32_t ch, int left, int top) {
    const BoxShape* shape = find_box_shape(ch);
    if (shape == nullptr) {
        return {};
    }
    const int cx = left + kSvgCellWidth / 2;
    const int cy = top + kSvgCellHeight / 2;
    const int gap = shape->double_line ? kDoubleGap : 0;

    // The side line of an arm, offset clockwise (+1) or counter-clockwise (-1),
    // as the point where it meets the cell edge.
    auto edge_point = [&](unsigned arm, int side) -> Pixel {
        switch (arm) {
            case kUp:
                return {cx + side * gap, top};
            case kRight:
                return {left + kSvgCellWidth, cy + side * gap};
            case kDown:
                return {cx - side * gap, top + kSvgCellHeight};
            default:
                return {left, cy - side * gap};
        }
    };
    auto vertical = [](unsigned arm) { return arm == kUp || arm == kDown; };

    std::vector<Polyline> lines;
    for (std::size_t i = 0; i < kClockwise.size(); ++i) {
        const unsigned arm = kClockwise[i];
        if ((shape->arms & arm) == 0) {
            continue;
        }
        const std::optional<std::size_t> steps = steps_to_next_arm(shape->arms, i);
        if (!steps) {
            lines.push_back({{cx, cy}, edge_point(arm, 0)});
            continue;
        }
        const unsigned next = kClockwise[(i + *steps) % kClockwise.size()];
        const Pixel from = edge_point(arm, +1);
        const Pixel to = edge_point(next, -1);
        Polyline line{from};
        if (*steps != 2) {
            line.push_back(vertical(arm) ? Pixel{from.x, to.y} : Pixel{to.x, from.y});
        }
        line.push_back(to);
        // A single line walked from the other side is the same line.
        const Polyline reversed(line.rbegin(), line.rend());
        if (std::find(lines.begin(), lines.end(), reversed) == lines.end()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace runtime::pictures
