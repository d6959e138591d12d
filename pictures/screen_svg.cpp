/*
 * Turns a screen buffer into SVG text by appending to one string in layers: backgrounds, line and
 * block shapes, characters, then the cursor. SVG paints in document order, so each layer covers
 * the ones before it. The shape and text passes both walk every cell and sort it with the same
 * tests, so a character is drawn by one of them or, if blank, by neither. Cell positions become
 * pixels through the cell size in the header.
 */
#include "pictures/screen_svg.h"

#include <array>
#include <string>
#include <string_view>

#include "pictures/svg_box_lines.h"
#include "screen/display_charset.h"

namespace runtime::pictures {
namespace {

constexpr int kWidth = kScreenWidth * kSvgCellWidth;
constexpr int kHeight = kScreenHeight * kSvgCellHeight;
// Box lines are two pixels thick.
constexpr int kLineWidth = 2;
constexpr int kBaseline = 15;  // from the top of the cell, for a 16 px font
constexpr int kCursorHeight = 2;

// Indexed by the colour's number, so the order is fixed: 1 is blue, 8 to 15 are the bright half.
// Entry 6 is brown, with its green halved, not a dark yellow.
constexpr std::array<std::string_view, 16> kPalette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// Block characters: the part of the cell they fill (in eighths of its height
// from the top) and how much of the foreground shows through (empty: all).
struct BlockShape {
    char32_t ch;
    int top_eighths;
    int bottom_eighths;
    std::string_view opacity;
};

constexpr std::array<BlockShape, 6> kBlockShapes{{
    {U'░', 0, 8, "0.25"},
    {U'▒', 0, 8, "0.5"},
    {U'▓', 0, 8, "0.75"},
    {U'█', 0, 8, ""},
    {U'▄', 4, 8, ""},
    {U'▀', 0, 4, ""},
}};

// The result points into the constant table and stays valid; null means that the character is not
// a block.
const BlockShape* find_block_shape(char32_t ch) {
    for (const auto& shape : kBlockShapes) {
        if (shape.ch == ch) {
            return &shape;
        }
    }
    return nullptr;
}

// Blanks draw nothing over the background, and no character below U+0020 may
// stand in XML text.
bool is_blank(char32_t ch) {
    return ch == U' ' || ch == U'\u00A0' || ch < U' ';
}

// Going byte by byte is sound for UTF-8: every byte of a multi-byte character is 0x80 or above and
// so matches none of these cases.
void append_escaped(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

// The UTF-8 text of what the screen shows for each byte.
const DisplayCharset& display_charset() {
    // Built on the first call and kept, so the table is not made again for each character.
    static const DisplayCharset charset(DisplayCharset::Encoding::Utf8);
    return charset;
}

// One path holds all lines of the character: M starts each line and L continues it. A '─' in the
// top left cell gives "M10 10L0 10". Stroke width and the absence of a fill come from the group
// that append_shapes opens.
void append_box(std::string& out, char32_t ch, int left, int top, Colour colour) {
    out += "<path stroke=\"";
    out += svg_colour(colour);
    out += "\" d=\"";
    for (const auto& line : box_lines(ch, left, top)) {
        char command = 'M';
        for (const auto& p : line) {
            out += command;
            out += std::to_string(p.x) + ' ' + std::to_string(p.y);
            command = 'L';
        }
    }
    out += "\"/>\n";
}

void append_rect(std::string& out, int x, int y, int width, int height, Colour colour,
                 std::string_view opacity = "") {
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"";
    // The rectangle names its own fill because the shapes group sets fill to none, which it would
    // otherwise inherit.
    out += svg_colour(colour);
    out += '"';
    if (!opacity.empty()) {
        out += " fill-opacity=\"";
        out += opacity;
        out += '"';
    }
    out += "/>\n";
}

void append_backgrounds(std::string& out, const ScreenBuffer& screen) {
    out += "<g shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < kScreenHeight; ++y) {
        int run_start = 0;
        // x runs one past the last column to close the final run, and the test for the edge comes
        // first so that no cell out there is read. With blue in columns 0 to 2 and grey from 3, x
        // = 3 writes a blue rectangle 30 pixels wide.
        for (int x = 1; x <= kScreenWidth; ++x) {
            if (x == kScreenWidth || screen.at(x, y).back != screen.at(run_start, y).back) {
                append_rect(out, run_start * kSvgCellWidth, y * kSvgCellHeight,
                            (x - run_start) * kSvgCellWidth, kSvgCellHeight,
                            screen.at(run_start, y).back);
                run_start = x;
            }
        }
    }
    out += "</g>\n";
}

void append_shapes(std::string& out, const ScreenBuffer& screen) {
    out += R"(<g shape-rendering="crispEdges" fill="none" stroke-width=")" +
           std::to_string(kLineWidth) + R"(" stroke-linejoin="miter" stroke-linecap="butt">)" +
           '\n';
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& cell = screen.at(x, y);
            const char32_t ch = screen_character(cell.ch);
            const int left = x * kSvgCellWidth;
            const int top = y * kSvgCellHeight;
            if (is_box_drawing(ch)) {
                append_box(out, ch, left, top, cell.fore);
            } else if (const auto* block = find_block_shape(ch)) {
                // Multiplying before dividing keeps the integer result right: for '▄' 4 * 20 / 8
                // is 10, the lower half, while 4 / 8 would be 0.
                const int block_top = top + block->top_eighths * kSvgCellHeight / 8;
                const int block_bottom = top + block->bottom_eighths * kSvgCellHeight / 8;
                append_rect(out, left, block_top, kSvgCellWidth, block_bottom - block_top,
                            cell.fore, block->opacity);
            }
        }
    }
    out += "</g>\n";
}

void append_text(std::string& out, const ScreenBuffer& screen) {
    out +=
        "<g font-family=\"DejaVu Sans Mono, Consolas, Menlo, monospace\" font-size=\"16\" "
        "text-anchor=\"middle\">\n";
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& cell = screen.at(x, y);
            const char32_t ch = screen_character(cell.ch);
            // Must match what append_shapes draws: a kind of shape added there but not skipped
            // here would appear twice.
            if (is_blank(ch) || is_box_drawing(ch) || find_block_shape(ch) != nullptr) {
                continue;
            }
            // Each character is placed alone and centred in its cell, so the width of the viewer's
            // font cannot shift the columns after it. Column 3 of row 1 gives x = 35, y = 35.
            out += "<text x=\"" + std::to_string(x * kSvgCellWidth + kSvgCellWidth / 2) +
                   "\" y=\"" + std::to_string(y * kSvgCellHeight + kBaseline) + "\" fill=\"";
            out += svg_colour(cell.fore);
            out += "\">";
            append_escaped(out, display_charset().glyph(cell.ch));
            out += "</text>\n";
        }
    }
    out += "</g>\n";
}

}  // namespace

std::string_view svg_colour(Colour colour) {
    // The mask keeps the index within the 16 entries whatever the value: 0x1F gives entry 15.
    return kPalette[static_cast<std::size_t>(colour) & 0x0F];
}

std::string screen_to_svg(const ScreenBuffer& screen) {
    std::string out;
    // Only saves reallocations; a longer picture still grows the string.
    out.reserve(std::size_t{64} * 1024);
    const std::string width = std::to_string(kWidth);
    const std::string height = std::to_string(kHeight);
    out += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + width + R"(" height=")" + height +
           R"(" viewBox="0 0 )" + width + ' ' + height + R"(">)" + '\n';
    append_backgrounds(out, screen);
    append_shapes(out, screen);
    append_text(out, screen);
    // A cursor that is absent or outside the screen is left out, which also keeps at() within
    // bounds. At column 4 of row 0 the underline covers x 40 to 50 and y 18 to 20, in the ink of
    // that cell.
    if (screen.cursor && ScreenBuffer::kBounds.contains(*screen.cursor)) {
        const Point at = *screen.cursor;
        append_rect(out, at.x * kSvgCellWidth, (at.y + 1) * kSvgCellHeight - kCursorHeight,
                    kSvgCellWidth, kCursorHeight, screen.at(at.x, at.y).fore);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace runtime::pictures
