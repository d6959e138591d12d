/*
 * Code-page bytes for lines, arrows, shades and blocks, each of which fits a screen cell as it
 * stands.
 */
#pragma once

#include <cstdint>

namespace runtime::glyph {

// Code-page 850 bytes the controls draw with.
inline constexpr std::uint8_t kHorizontal = 0xC4;    // ─
inline constexpr std::uint8_t kVertical = 0xB3;      // │
inline constexpr std::uint8_t kTopLeft = 0xDA;       // ┌
inline constexpr std::uint8_t kTopRight = 0xBF;      // ┐
inline constexpr std::uint8_t kBottomLeft = 0xC0;    // └
inline constexpr std::uint8_t kBottomRight = 0xD9;   // ┘
// The arrows and triangles lie below 0x20, among the control bytes, so they show as pictures only
// where those bytes get the PC character generator's glyphs.
inline constexpr std::uint8_t kArrowUp = 0x18;       // ↑
inline constexpr std::uint8_t kArrowDown = 0x19;     // ↓
inline constexpr std::uint8_t kTriangleUp = 0x1E;    // ▲
inline constexpr std::uint8_t kTriangleDown = 0x1F;  // ▼
inline constexpr std::uint8_t kLightShade = 0xB0;    // ░
inline constexpr std::uint8_t kMediumShade = 0xB1;   // ▒
inline constexpr std::uint8_t kFullBlock = 0xDB;     // █
inline constexpr std::uint8_t kSmallSquare = 0xFE;   // ■

}  // namespace runtime::glyph
