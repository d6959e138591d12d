#include "terminal/terminal_output.h"

#include <array>

namespace runtime {
namespace {

// DOS numbers red 4 and blue 1; ANSI the other way round.
constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};

int number(Colour colour) {
    return static_cast<int>(colour);
}

void append_number(std::string& out, int value) {
    out += std::to_string(value);
}

// ESC [ row ; column H, with the parts a terminal takes as 1 left out.
void cursor_position(std::string& out, int x, int y) {
    out += "\x1b[";
    if (y > 0 || x > 0) {
        append_number(out, y + 1);
    }
    if (x > 0) {
        out += ';';
        append_number(out, x + 1);
    }
    out += 'H';
}

std::size_t cursor_position_cost(int x, int y) {
    std::string s;
    cursor_position(s, x, y);
    return s.size();
}

void cursor_forward(std::string& out, int n) {
    out += "\x1b[";
    if (n > 1) {
        append_number(out, n);
    }
    out += 'C';
}

std::size_t cursor_forward_cost(int n) {
    return n > 1 ? 3 + std::to_string(n).size() : 3;
}

}  // namespace

Pen pen_for(Colour fore, Colour back, int colours) {
    const int f = number(fore);
    const int b = number(back);
    if (colours >= 16) {
        return Pen{.fore = (f >= 8 ? 90 : 30) + kAnsiOfDos[f & 7],
                   .back = (b >= 8 ? 100 : 40) + kAnsiOfDos[b & 7],
                   .bold = false};
    }
    // Eight colours: no bright background; dark grey is nearer light grey
    // than black, the other bright colours nearest their own hue.
    const int dark_back = b == number(Colour::DarkGrey) ? number(Colour::LightGrey) : b & 7;
    return Pen{.fore = 30 + kAnsiOfDos[f & 7], .back = 40 + kAnsiOfDos[dark_back], .bold = f >= 8};
}

TerminalOutput::TerminalOutput(DisplayCharset charset, int colours)
    : charset_(std::move(charset)), colours_(colours) {}

void TerminalOutput::invalidate() {
    shown_.reset();
    forget_modes();
}

void TerminalOutput::forget_modes() {
    terminal_cursor_.reset();
    pen_.reset();
    cursor_visible_.reset();
}

std::string TerminalOutput::frame(const ScreenBuffer& next, const ScreenView& view) {
    std::string out;
    if (view != view_) {
        invalidate();
        view_ = view;
    }
    const bool full = !shown_;
    if (full) {
        // Clears what lies around the screen on a larger terminal too, in the
        // terminal's own colours.
        out += "\x1b[0m\x1b[2J";
        pen_.reset();
        shown_.emplace();
    }
    for (int y = view_.first_row; y < view_.first_row + view_.rows; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& cell = next.at(x, y);
            if (!full && shown_->at(x, y) == cell) {
                continue;
            }
            move_to(out, x, y, next);
            put_cell(out, x, y, cell);
        }
    }
    place_cursor(out, next.cursor);
    return out;
}

void TerminalOutput::cursor_to(std::string& out, int x, int y) const {
    const Point cell = view_.terminal_cell({x, y});
    cursor_position(out, cell.x, cell.y);
}

void TerminalOutput::move_to(std::string& out, int x, int y, const ScreenBuffer& next) {
    if (terminal_cursor_ == Point{x, y}) {
        return;
    }
    if (terminal_cursor_ && terminal_cursor_->y == y && terminal_cursor_->x < x) {
        // Rewriting a short unchanged gap costs less than moving over it,
        // when its cells need no other colours.
        const int from = terminal_cursor_->x;
        std::size_t rewrite = 0;
        bool same_pen = true;
        for (int gx = from; gx < x && same_pen; ++gx) {
            const Cell& cell = next.at(gx, y);
            same_pen = pen_ && pen_for(cell.fore, cell.back, colours_) == *pen_;
            rewrite += charset_.glyph(cell.ch).size();
        }
        const std::size_t forward = cursor_forward_cost(x - from);
        if (same_pen && rewrite <= forward) {
            for (int gx = from; gx < x; ++gx) {
                put_cell(out, gx, y, next.at(gx, y));
            }
            return;
        }
        const Point cell = view_.terminal_cell({x, y});
        if (forward < cursor_position_cost(cell.x, cell.y)) {
            cursor_forward(out, x - from);
            terminal_cursor_ = Point{x, y};
            return;
        }
    }
    cursor_to(out, x, y);
    terminal_cursor_ = Point{x, y};
}

void TerminalOutput::put_cell(std::string& out, int x, int y, const Cell& cell) {
    set_pen(out, pen_for(cell.fore, cell.back, colours_));
    out += charset_.glyph(cell.ch);
    shown_->at(x, y) = cell;
    // After the last column the cursor may stand on it or wait to wrap.
    terminal_cursor_ =
        x + 1 < kScreenWidth ? std::optional<Point>(Point{x + 1, y}) : std::optional<Point>();
}

void TerminalOutput::set_pen(std::string& out, const Pen& pen) {
    if (pen_ == pen) {
        return;
    }
    std::string params;
    auto add = [&params](int code) {
        if (!params.empty()) {
            params += ';';
        }
        append_number(params, code);
    };
    if (!pen_) {
        add(0);
        if (pen.bold) {
            add(1);
        }
        add(pen.fore);
        add(pen.back);
    } else {
        if (pen_->bold != pen.bold) {
            add(pen.bold ? 1 : 22);
        }
        if (pen_->fore != pen.fore) {
            add(pen.fore);
        }
        if (pen_->back != pen.back) {
            add(pen.back);
        }
    }
    out += "\x1b[" + params + "m";
    pen_ = pen;
}

void TerminalOutput::place_cursor(std::string& out, const std::optional<Point>& cursor) {
    const bool visible =
        cursor && ScreenBuffer::kBounds.contains(*cursor) && view_.shows_row(cursor->y);
    if (visible && terminal_cursor_ != *cursor) {
        cursor_to(out, cursor->x, cursor->y);
        terminal_cursor_ = *cursor;
    }
    if (cursor_visible_ != visible) {
        out += visible ? "\x1b[?25h" : "\x1b[?25l";
        cursor_visible_ = visible;
    }
}

}  // namespace runtime
