#include "runtime/screen_svg.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/display_charset.h"

namespace runtime {
namespace {

constexpr int kWidth = kScreenWidth * kSvgCellWidth;
constexpr int kHeight = kScreenHeight * kSvgCellHeight;
// Box lines are two pixels thick; a double line is two of them this far either
// side of the cell's centre line.
constexpr int kLineWidth = 2;
constexpr int kDoubleGap = 3;
constexpr int kBaseline = 15;  // from the top of the cell, for a 16 px font
constexpr int kCursorHeight = 2;

constexpr std::array<std::string_view, 16> kPalette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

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

template <class Shape, std::size_t N>
const Shape* find_shape(const std::array<Shape, N>& shapes, char32_t ch) {
    for (const auto& shape : shapes) {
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
    static const DisplayCharset charset(DisplayCharset::Encoding::Utf8);
    return charset;
}

struct Pixel {
    int x;
    int y;
    bool operator==(const Pixel&) const = default;
};
using Polyline = std::vector<Pixel>;

// The lines of a box-drawing character in the cell at (left, top). Each arm
// runs from the centre to the middle of one cell edge; a double arm is two
// parallel lines. Between an arm and the next one clockwise runs one line
// along their facing sides, turning where the two sides cross, so that corners
// and junctions close the way the glyphs draw them.
std::vector<Polyline> box_lines(const BoxShape& shape, int left, int top) {
    const int cx = left + kSvgCellWidth / 2;
    const int cy = top + kSvgCellHeight / 2;
    const int gap = shape.double_line ? kDoubleGap : 0;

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
        if ((shape.arms & arm) == 0) {
            continue;
        }
        std::optional<std::size_t> steps;
        for (std::size_t k = 1; k < kClockwise.size() && !steps; ++k) {
            if ((shape.arms & kClockwise[(i + k) % kClockwise.size()]) != 0) {
                steps = k;
            }
        }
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
        bool seen = false;
        for (const auto& drawn : lines) {
            seen = seen || drawn == reversed;
        }
        if (!seen) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void append_box(std::string& out, const BoxShape& shape, int left, int top, Colour colour) {
    out += "<path stroke=\"";
    out += svg_colour(colour);
    out += "\" d=\"";
    for (const auto& line : box_lines(shape, left, top)) {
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
            if (const auto* box = find_shape(kBoxShapes, ch)) {
                append_box(out, *box, left, top, cell.fore);
            } else if (const auto* block = find_shape(kBlockShapes, ch)) {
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
            if (is_blank(ch) || find_shape(kBoxShapes, ch) != nullptr ||
                find_shape(kBlockShapes, ch) != nullptr) {
                continue;
            }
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
    return kPalette[static_cast<std::size_t>(colour) & 0x0F];
}

std::string screen_to_svg(const ScreenBuffer& screen) {
    std::string out;
    out.reserve(std::size_t{64} * 1024);
    const std::string width = std::to_string(kWidth);
    const std::string height = std::to_string(kHeight);
    out += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + width + R"(" height=")" + height +
           R"(" viewBox="0 0 )" + width + ' ' + height + R"(">)" + '\n';
    append_backgrounds(out, screen);
    append_shapes(out, screen);
    append_text(out, screen);
    if (screen.cursor && ScreenBuffer::kBounds.contains(*screen.cursor)) {
        const Point at = *screen.cursor;
        append_rect(out, at.x * kSvgCellWidth, (at.y + 1) * kSvgCellHeight - kCursorHeight,
                    kSvgCellWidth, kCursorHeight, screen.at(at.x, at.y).fore);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace runtime
