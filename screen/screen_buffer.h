#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/colour.h"

namespace runtime {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }   // one past the last column
    int bottom() const { return top + height; }  // one past the last row
    bool contains(Point p) const {
        return p.x >= left && p.x < right() && p.y >= top && p.y < bottom();
    }
    Rect intersect(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

// One character cell: a code-page 850 byte and its colours.
struct Cell {
    std::uint8_t ch = ' ';
    Colour fore = Colour::LightGrey;
    Colour back = Colour::Black;
    bool operator==(const Cell&) const = default;
};

// The 80 x 25 text screen. Everything is drawn here and nowhere else; the
// backends only show it.
class ScreenBuffer {
  public:
    static constexpr Rect kBounds{0, 0, kScreenWidth, kScreenHeight};

    Cell& at(int x, int y) { return cells_[index(x, y)]; }
    const Cell& at(int x, int y) const { return cells_[index(x, y)]; }

    // Drawing is clipped to the screen and to clip (the screen by default).
    void put(int x, int y, std::uint8_t ch, Colour fore, Colour back);
    void write(int x, int y, std::string_view text, Colour fore, Colour back);
    void fill(const Rect& area, std::uint8_t ch, Colour fore, Colour back);
    void set_clip(const Rect& clip) { clip_ = clip.intersect(kBounds); }
    void reset_clip() { clip_ = kBounds; }
    const Rect& clip() const { return clip_; }

    // The code-page bytes of one row, 80 of them.
    std::string row_text(int y) const;

    // Where the blinking text cursor stands, if anywhere.
    std::optional<Point> cursor;
    // The window in front where the user has moved it, if so (its part on
    // the screen). A terminal too short for everything shows a cut that
    // holds it whole rather than no screen, so that the move can be undone.
    std::optional<Rect> moved_window;
    // Where the focused control stands for whoever follows the terminal's
    // cursor (screen readers, braille displays): the text cursor's cell, or
    // where the cursor waits, hidden, while none blinks.
    std::optional<Point> focus_cell;
    // Marks p as the focused control's cell, within the clip.
    void mark_focus(Point p) {
        if (clip_.contains(p)) {
            focus_cell = p;
        }
    }

    bool operator==(const ScreenBuffer& other) const { return cells_ == other.cells_; }

  private:
    static std::size_t index(int x, int y) {
        return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
    }
    std::array<Cell, static_cast<std::size_t>(kScreenWidth) * kScreenHeight> cells_{};
    Rect clip_ = kBounds;
};

}  // namespace runtime
