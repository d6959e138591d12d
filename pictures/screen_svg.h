#pragma once

#include <string>
#include <string_view>

#include "screen/colour.h"
#include "screen/screen_buffer.h"

namespace runtime::pictures {

// The size of one character cell in the picture, in pixels.
inline constexpr int kSvgCellWidth = 10;
inline constexpr int kSvgCellHeight = 20;

// The colour as the VGA text mode shows it: "#0000AA" for blue.
std::string_view svg_colour(Colour colour);

// The screen as a standalone SVG picture: the background of each row as one
// rectangle per run of equal colour, every visible character as text in a
// monospace font, box-drawing lines and block characters as shapes so they
// join from cell to cell, and the text cursor as an underline.
std::string screen_to_svg(const ScreenBuffer& screen);

}  // namespace runtime::pictures
