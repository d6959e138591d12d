#pragma once

#include <string>

#include "screen/display_charset.h"
#include "screen/screen_buffer.h"

namespace testing_support {

// The cell screen, or a rectangle of it, as text that a test compares whole,
// so that a stray cell anywhere fails: one line a row, each ended by a
// newline, each cell as the character it shows (UTF-8). A failed comparison
// prints the two screens line by line.
inline std::string screen_text(const runtime::ScreenBuffer& screen,
                               const runtime::Rect& area = runtime::ScreenBuffer::kBounds) {
    static const runtime::DisplayCharset utf8(runtime::DisplayCharset::Encoding::Utf8);
    std::string text;
    for (int y = area.top; y < area.bottom(); ++y) {
        for (int x = area.left; x < area.right(); ++x) {
            text += utf8.glyph(screen.at(x, y).ch);
        }
        text += '\n';
    }
    return text;
}

enum class ColourLayer { Back, Fore };

// The colours of the same cells, each as the hexadecimal digit of its colour
// number (1 blue, 3 cyan, 7 light grey, B light cyan, F bright white, ...).
inline std::string colour_map(const runtime::ScreenBuffer& screen,
                              ColourLayer layer = ColourLayer::Back,
                              const runtime::Rect& area = runtime::ScreenBuffer::kBounds) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string map;
    for (int y = area.top; y < area.bottom(); ++y) {
        for (int x = area.left; x < area.right(); ++x) {
            const runtime::Cell& cell = screen.at(x, y);
            map += kDigits[static_cast<int>(layer == ColourLayer::Back ? cell.back : cell.fore)];
        }
        map += '\n';
    }
    return map;
}

// Rows written one string each, as a test spells an expected screen.
template <class... Rows>
std::string rows(const Rows&... each) {
    return ((std::string(each) + '\n') + ...);
}

}  // namespace testing_support
