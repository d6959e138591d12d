#pragma once

#include <array>
#include <cstdint>

#include "screen/colour.h"

namespace runtime::terminal {

// The sixteen colours as the VGA text mode shows them, 0xRRGGBB by DOS number.
constexpr std::array<std::uint32_t, 16> kVgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace vga_palette_detail {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr int channel(std::uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFFU);
}

constexpr int squared_distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// The colour of a 256-colour palette's fixed part at `index` (16-255).
constexpr std::uint32_t fixed_colour(int index) {
    if (index >= 232) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int cube = index - 16;
    const auto level = [](int step) { return static_cast<std::uint32_t>(kCubeLevels.at(step)); };
    return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

}  // namespace vga_palette_detail

// The index of the colour nearest to `rgb` among the fixed part of the
// 256-colour palette: the 6 x 6 x 6 cube (16-231) and the grey ramp
// (232-255), which a terminal's theme leaves alone, unlike 0-15.
constexpr int nearest_fixed_index(std::uint32_t rgb) {
    int best = 16;
    for (int index = 16; index < 256; ++index) {
        if (vga_palette_detail::squared_distance(vga_palette_detail::fixed_colour(index), rgb) <
            vga_palette_detail::squared_distance(vga_palette_detail::fixed_colour(best), rgb)) {
            best = index;
        }
    }
    return best;
}

// The fixed palette index that shows each DOS colour, by DOS number.
constexpr std::array<int, 16> kFixedIndexOfDos = [] {
    std::array<int, 16> indexes{};
    for (std::size_t c = 0; c < indexes.size(); ++c) {
        indexes.at(c) = nearest_fixed_index(kVgaColours.at(c));
    }
    return indexes;
}();

constexpr std::uint32_t vga_rgb(Colour colour) {
    return kVgaColours.at(static_cast<std::size_t>(colour));
}

constexpr int fixed_index(Colour colour) {
    return kFixedIndexOfDos.at(static_cast<std::size_t>(colour));
}

}  // namespace runtime::terminal
