#include "terminal/terminal_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "terminal/control_sequences.h"
#include "terminal/vga_palette.h"

namespace runtime::terminal {
namespace {

// DOS numbers red 4 and blue 1; ANSI the other way round.
constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};

int number(Colour colour) {
    return static_cast<int>(colour);
}

void append_number(std::string& out, int value) {
    out += std::to_string(value);
}

std::size_t cursor_forward_cost(int n) {
    return control::cursor_forward(n).size();
}

// The shortest relative move between two cells of one row or one column, or
// nothing for two cells apart in both.
std::string relative_move(Point from, Point to) {
    if (from.y == to.y) {
        if (to.x > from.x) {
            return control::cursor_forward(to.x - from.x);
        }
        const int n = from.x - to.x;
        std::string back = control::cursor_back(n);
        return static_cast<std::size_t>(n) < back.size() ? std::string(n, '\b') : back;
    }
    if (from.x == to.x) {
        return to.y > from.y ? control::cursor_down(to.y - from.y)
                             : control::cursor_up(from.y - to.y);
    }
    return {};
}

// Eight colours have no bright backgrounds. A bright foreground is bold, and
// a bright background takes its dark counterpart, with two exceptions that
// keep colours apart which would otherwise merge:
// - black and bright white, the pair farthest apart, would show as black on
//   light grey, which is a pair of its own: black on bright white is shown
//   reversed, bright white on black, and bright white on black in turn as
//   black on light grey;
// - light cyan takes cyan, and cyan moves to green, as near to it as blue
//   and light grey are.
// Dark grey's counterpart is black.
Pen eight_colour_pen(Colour fore, Colour back) {
    if (fore == Colour::Black && back == Colour::BrightWhite) {
        return Pen{.fore = 37, .back = 40, .bold = true};
    }
    if (fore == Colour::BrightWhite && back == Colour::Black) {
        return Pen{.fore = 30, .back = 47, .bold = false};
    }
    const int f = number(fore);
    const int b = back == Colour::Cyan ? number(Colour::Green) : number(back) & 7;
    return Pen{.fore = 30 + kAnsiOfDos[f & 7], .back = 40 + kAnsiOfDos[b], .bold = f >= 8};
}

TerminalCapabilities with_colours(int colours) {
    TerminalCapabilities capabilities;
    capabilities.colours = colours;
    return capabilities;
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
    return eight_colour_pen(fore, back);
}

Pen pen_for(Colour fore, Colour back, int colours, Palette palette) {
    switch (palette) {
        case Palette::Fixed256:
            return Pen{.fore = fixed_index(fore),
                       .back = fixed_index(back),
                       .bold = false,
                       .kind = PenColours::Indexed};
        case Palette::Direct:
            return Pen{.fore = static_cast<int>(vga_rgb(fore)),
                       .back = static_cast<int>(vga_rgb(back)),
                       .bold = false,
                       .kind = PenColours::Direct};
        case Palette::Theme:
            break;
    }
    return pen_for(fore, back, colours);
}

TerminalOutput::TerminalOutput(DisplayCharset charset, const TerminalCapabilities& capabilities)
    : charset_(std::move(charset)),
      colours_(capabilities.colours),
      palette_(capabilities.repertoire.palette),
      erases_in_background_(capabilities.repertoire.erases_in_colour),
      keeps_erased_row_ends_(capabilities.keeps_erased_row_ends),
      repeats_single_bytes_(capabilities.repertoire.repeats_single_bytes),
      enable_line_drawing_(capabilities.enable_line_drawing),
      enter_line_drawing_(capabilities.enter_line_drawing),
      leave_line_drawing_(capabilities.leave_line_drawing) {}

TerminalOutput::TerminalOutput(DisplayCharset charset, int colours)
    : TerminalOutput(std::move(charset), with_colours(colours)) {}

void TerminalOutput::invalidate() {
    shown_.reset();
    known_blank_ = false;
    forget_modes();
}

void TerminalOutput::invalidate_blank(bool default_colours) {
    invalidate();
    known_blank_ = true;
    pen_default_ = default_colours;
}

void TerminalOutput::cursor_hidden() {
    cursor_visible_ = false;
    cursor_left_shown_ = false;
}

void TerminalOutput::leave_cursor_shown() {
    cursor_visible_ = true;
    cursor_left_shown_ = true;
}

void TerminalOutput::forget_modes() {
    line_drawing_known_ = false;
    terminal_cursor_.reset();
    cursor_row_.reset();
    pen_.reset();
    pen_default_ = false;
    cursor_visible_.reset();
    cursor_left_shown_ = false;
}

std::string TerminalOutput::frame(const ScreenBuffer& next, const ScreenView& view,
                                  TerminalSize terminal) {
    if (view != view_) {
        invalidate();
        view_ = view;
    }
    // Each way of drawing the frame is tried on a copy of the writer, and
    // the shortest kept.
    const std::vector<Cell> erases = view_fills(terminal) ? erase_cells(next) : std::vector<Cell>{};
    if (erases.empty()) {
        return draw(next, std::nullopt);
    }
    TerminalOutput best = *this;
    std::string shortest = best.draw(next, std::nullopt);
    for (const Cell& erase : erases) {
        TerminalOutput trial = *this;
        std::string bytes = trial.draw(next, erase);
        if (bytes.size() < shortest.size()) {
            best = std::move(trial);
            shortest = std::move(bytes);
        }
    }
    *this = std::move(best);
    return shortest;
}

std::string TerminalOutput::draw(const ScreenBuffer& next, const std::optional<Cell>& erase) {
    std::string out;
    const bool full = !shown_;
    const bool known_blank = full && std::exchange(known_blank_, false);
    if (full) {
        // Clears what lies around the screen on a larger terminal too, in the
        // terminal's own colours.
        pen_.reset();
        if (!known_blank && !erase) {
            out += control::kResetColours;
            out += control::kClearScreen;
            pen_default_ = true;
        }
        shown_.emplace();
    }
    if (!line_drawing_known_) {
        // Out of whatever character set the terminal was left in.
        if (charset_.uses_line_drawing()) {
            out += enable_line_drawing_;
            out += leave_line_drawing_;
        }
        line_drawing_ = false;
        line_drawing_known_ = true;
    }
    if (erase) {
        erase_with(out, *erase, known_blank);
        // The cell under the cursor is written all the same (taken to show
        // another blank than the one it needs): some terminals erase in the
        // background colour alone, and a cursor may show the foreground of
        // its cell.
        if (next.cursor && ScreenBuffer::kBounds.contains(*next.cursor) &&
            view_.shows_row(next.cursor->y) && next.cursor->x != kScreenWidth - 1) {
            const Point at = *next.cursor;
            shown_->at(at.x, at.y).ch = next.at(at.x, at.y).ch == ' ' ? 0 : ' ';
        }
    }
    for (int y = view_.first_row; y < view_.first_row + view_.rows; ++y) {
        // Whether shown_ holds what the terminal shows on this row: not where
        // every cell is drawn, nor on the row an erase left out.
        const bool row_known =
            !full || (erase && !(known_blank && !keeps_erased_row_ends_ && y == view_.first_row));
        int x = 0;
        while (x < kScreenWidth) {
            const Cell& cell = next.at(x, y);
            if (row_known && shown_->at(x, y) == cell) {
                ++x;
                continue;
            }
            // The cells alike from here on, up to the last that changed.
            int last = x;
            for (int k = x + 1; k < kScreenWidth && next.at(k, y) == cell; ++k) {
                if (!row_known || shown_->at(k, y) != cell) {
                    last = k;
                }
            }
            move_to(out, x, y, next);
            if (put_run(out, x, y, cell, last - x + 1)) {
                x = last + 1;
            } else {
                put_cell(out, x, y, cell);
                ++x;
            }
        }
    }
    set_line_drawing(out, false);
    place_cursor(out, next.cursor, next.focus_cell);
    return out;
}

bool TerminalOutput::view_fills(TerminalSize terminal) const {
    return terminal.columns == kScreenWidth && terminal.rows == view_.rows &&
           view_.origin == Point{0, -view_.first_row};
}

// The blanks the terminal may be erased with first: the commonest of the
// shown cells, in a frame that draws every cell or changes much of the
// screen (a form giving way to the backdrop).
std::vector<Cell> TerminalOutput::erase_cells(const ScreenBuffer& next) const {
    if (!erases_in_background_) {
        return {};
    }
    if (shown_) {
        constexpr int kLeastChangesForErase = 160;
        int changed = 0;
        for (int y = view_.first_row; y < view_.first_row + view_.rows; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                changed += shown_->at(x, y) == next.at(x, y) ? 0 : 1;
            }
        }
        if (changed < kLeastChangesForErase) {
            return {};
        }
    }
    std::vector<std::pair<Cell, int>> blanks;
    for (int y = view_.first_row; y < view_.first_row + view_.rows; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& cell = next.at(x, y);
            if (charset_.glyph(cell.ch) != " " || charset_.line_drawing(cell.ch)) {
                continue;
            }
            auto it = std::find_if(blanks.begin(), blanks.end(),
                                   [&cell](const auto& blank) { return blank.first == cell; });
            if (it == blanks.end()) {
                blanks.emplace_back(cell, 1);
            } else {
                ++it->second;
            }
        }
    }
    std::stable_sort(blanks.begin(), blanks.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr std::size_t kTried = 3;
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < blanks.size() && i < kTried; ++i) {
        cells.push_back(blanks[i].first);
    }
    return cells;
}

// Erases the whole terminal, which the view covers, in the colours of
// `cell`. A terminal known to be blank is the terminal's own screen, erased
// from its first cell on rather than as a whole, since a whole erase pushes
// the screen into VTE's scrollback. In tmux, where an erase that starts on
// the first row pushes the empty page into the scrollback (from its first
// cell, or in older versions from anywhere on it), the first row is left to
// the frame; and tmux leaves an erased end of a row out of what it captures
// of the pane (as after ECH), so there the last column is written over at
// once, top to bottom, in the erase's colours. LF goes down and keeps the
// column; where the terminal's newline mode makes it return as well, the
// blank lands in the first column, which then shows the erase's blank all
// the same.
void TerminalOutput::erase_with(std::string& out, const Cell& cell, bool known_blank) {
    const bool first_row_left = known_blank && !keeps_erased_row_ends_;
    const int first = first_row_left ? view_.first_row + 1 : view_.first_row;
    const int last_row = view_.first_row + view_.rows - 1;
    if (first > last_row) {
        return;
    }
    if (known_blank) {
        go_to(out, Point{0, first});
        set_pen(out, pen_of(cell));
        out += control::kEraseBelow;
    } else {
        set_pen(out, pen_of(cell));
        out += control::kClearScreen;
    }
    for (int y = first; y <= last_row; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            shown_->at(x, y) = cell;
        }
    }
    if (keeps_erased_row_ends_) {
        return;
    }
    go_to(out, Point{kScreenWidth - 1, first});
    put_cell(out, kScreenWidth - 1, first, cell);
    for (int y = first + 1; y <= last_row; ++y) {
        out += control::kLineFeed;
        out += charset_.glyph(cell.ch);
    }
    cursor_row_ = last_row;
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
            same_pen =
                pen_ && pen_of(cell) == *pen_ && charset_.line_drawing(cell.ch) == line_drawing_;
            rewrite += charset_.glyph(cell.ch).size();
        }
        const std::size_t forward = cursor_forward_cost(x - from);
        if (same_pen && rewrite <= forward) {
            for (int gx = from; gx < x; ++gx) {
                put_cell(out, gx, y, next.at(gx, y));
            }
            return;
        }
    }
    go_to(out, Point{x, y});
}

void TerminalOutput::go_to(std::string& out, Point to) {
    if (terminal_cursor_ == to) {
        return;
    }
    const Point cell = view_.terminal_cell(to);
    std::string move = control::cursor_position(cell.x, cell.y);
    if (terminal_cursor_) {
        std::string relative = relative_move(*terminal_cursor_, to);
        if (!relative.empty() && relative.size() < move.size()) {
            move = std::move(relative);
        }
    }
    // Down by LFs, which keep the column (the session's output is not
    // post-processed), and along the row from there.
    if (terminal_cursor_ && to.y > terminal_cursor_->y) {
        const Point below{terminal_cursor_->x, to.y};
        std::string down(static_cast<std::size_t>(to.y - terminal_cursor_->y), control::kLineFeed);
        down += relative_move(below, to);
        if (down.size() < move.size()) {
            move = std::move(down);
        }
    }
    // To this row or one below it by CR and as many LFs, which know the row
    // alone, and on to the column. The rows passed are the view's, so no LF
    // scrolls.
    if (cursor_row_ && to.y >= *cursor_row_) {
        std::string down(control::kCarriageReturn);
        down.append(static_cast<std::size_t>(to.y - *cursor_row_), control::kLineFeed);
        if (cell.x > 0) {
            down += control::cursor_forward(cell.x);
        }
        if (down.size() < move.size()) {
            move = std::move(down);
        }
    }
    out += move;
    terminal_cursor_ = to;
    cursor_row_ = to.y;
}

void TerminalOutput::put_cell(std::string& out, int x, int y, const Cell& cell) {
    set_pen(out, pen_of(cell));
    set_line_drawing(out, charset_.line_drawing(cell.ch));
    out += charset_.glyph(cell.ch);
    shown_->at(x, y) = cell;
    // After the last column the cursor may stand on it or wait to wrap.
    terminal_cursor_ =
        x + 1 < kScreenWidth ? std::optional<Point>(Point{x + 1, y}) : std::optional<Point>();
    cursor_row_ = y;
}

// Writes `count` cells alike from (x, y) on, the cursor standing there, by
// one erase or one repeat where the terminal has them and they cost less than
// the cells one by one. False, with nothing written, where neither pays.
bool TerminalOutput::put_run(std::string& out, int x, int y, const Cell& cell, int count) {
    const std::string_view glyph = charset_.glyph(cell.ch);
    const std::size_t one_by_one = glyph.size() * static_cast<std::size_t>(count);
    const bool to_row_end = x + count == kScreenWidth;
    // An erase leaves the cursor where it was, so a move more follows it. In
    // tmux it never ends a row: tmux leaves an erased end of a row out of
    // what it captures of the pane, so there the row's last cell is written
    // after it.
    const bool last_written = to_row_end && !keeps_erased_row_ends_;
    const int erased = last_written ? count - 1 : count;
    const std::string erase = control::erase_characters(erased);
    const std::size_t erase_cost =
        erases_in_background_ && glyph == " " && count > 1
            ? erase.size() + cursor_forward_cost(erased) + (last_written ? glyph.size() : 0)
            : SIZE_MAX;
    // REP repeats the last character written where it is of one byte: some
    // terminals repeat only the last byte of a longer one. Not one of the
    // line-drawing set, which the terminal may have mapped.
    const std::string repeat = control::repeat_last(count - 1);
    const std::size_t repeat_cost =
        repeats_single_bytes_ && glyph.size() == 1 && !charset_.line_drawing(cell.ch) && count > 1
            ? glyph.size() + repeat.size()
            : SIZE_MAX;
    if (std::min(erase_cost, repeat_cost) >= one_by_one) {
        return false;
    }
    if (erase_cost < repeat_cost) {
        set_pen(out, pen_of(cell));
        out += erase;
        if (last_written) {
            out += control::cursor_forward(erased);
            put_cell(out, x + erased, y, cell);
        }
    } else {
        put_cell(out, x, y, cell);
        out += repeat;
        terminal_cursor_ =
            to_row_end ? std::optional<Point>() : std::optional<Point>(Point{x + count, y});
    }
    for (int k = x; k < x + count; ++k) {
        shown_->at(k, y) = cell;
    }
    return true;
}

void TerminalOutput::set_line_drawing(std::string& out, bool on) {
    if (line_drawing_ != on) {
        out += on ? enter_line_drawing_ : leave_line_drawing_;
        line_drawing_ = on;
    }
}

Pen TerminalOutput::pen_of(const Cell& cell) const {
    return pen_for(cell.fore, cell.back, colours_, palette_);
}

// One SGR sequence, whatever the pen's colours are named by.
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
    // The foreground (38) or background (48) in the pen's form.
    auto add_colour = [&add, &pen](int value, int extended) {
        switch (pen.kind) {
            case PenColours::Codes:
                add(value);
                break;
            case PenColours::Indexed:
                add(extended);
                add(5);
                add(value);
                break;
            case PenColours::Direct:
                add(extended);
                add(2);
                add((value >> 16) & 0xFF);
                add((value >> 8) & 0xFF);
                add(value & 0xFF);
                break;
        }
    };
    if (!pen_ || pen_->kind != pen.kind) {
        // From the terminal's own colours only what differs from them.
        if (pen_ || !pen_default_) {
            add(0);
        }
        if (pen.bold) {
            add(1);
        }
        add_colour(pen.fore, 38);
        add_colour(pen.back, 48);
    } else {
        if (pen_->bold != pen.bold) {
            add(pen.bold ? 1 : 22);
        }
        if (pen_->fore != pen.fore) {
            add_colour(pen.fore, 38);
        }
        if (pen_->back != pen.back) {
            add_colour(pen.back, 48);
        }
    }
    out += control::graphic_rendition(params);
    pen_ = pen;
    pen_default_ = false;
}

void TerminalOutput::place_cursor(std::string& out, const std::optional<Point>& cursor,
                                  const std::optional<Point>& focus_cell) {
    if (cursor_left_shown_) {
        return;
    }
    const auto in_view = [this](const std::optional<Point>& cell) {
        return cell && ScreenBuffer::kBounds.contains(*cell) && view_.shows_row(cell->y);
    };
    const bool visible = in_view(cursor);
    // Hidden before it moves, shown after, so that it never shows on its way.
    if (cursor_visible_ != visible && !visible) {
        out += control::kHideCursor;
        cursor_visible_ = false;
    }
    // A hidden cursor still goes to the focused control: screen readers and
    // braille displays follow the cursor whether it shows or not.
    const std::optional<Point>& place = visible ? cursor : focus_cell;
    if (in_view(place)) {
        go_to(out, *place);
    }
    if (cursor_visible_ != visible) {
        out += control::kShowCursor;
        cursor_visible_ = true;
    }
}

}  // namespace runtime::terminal
