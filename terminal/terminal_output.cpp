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

int digits(int n) {
    int count = 1;
    for (; n >= 10; n /= 10) {
        ++count;
    }
    return count;
}

// The length of CSI n final with a count of 1 left out (CUF, CUB, CUD, CUU).
int counted_cost(int n) {
    return 3 + (n != 1 ? digits(n) : 0);
}

// The length of CSI n final for column or row n (from 0), a part of 1 left
// out (CHA, VPA).
int absolute_cost(int n) {
    return 3 + (n != 0 ? digits(n + 1) : 0);
}

// The length of CUP to column x, row y (from 0), the parts of 1 left out.
int position_cost(int x, int y) {
    return 3 + (y > 0 ? digits(y + 1) : 0) + (x > 0 ? 1 + digits(x + 1) : 0);
}

// Reverse video shows exactly the swapped colours only for a pen without
// bold (which brightens the foreground alone on some terminals) and, in
// colour codes, without the bright codes, which some terminals take as
// attributes of the foreground or the background that reverse video leaves
// where they were.
bool reversible(const Pen& pen) {
    if (pen.reverse || pen.bold) {
        return false;
    }
    constexpr int kForeFirst = 30;
    constexpr int kForeLast = 37;
    constexpr int kBackFirst = 40;
    constexpr int kBackLast = 47;
    return pen.kind != PenColours::Codes || (pen.fore >= kForeFirst && pen.fore <= kForeLast &&
                                             pen.back >= kBackFirst && pen.back <= kBackLast);
}

// The pen that shows the same colours as `pen` in reverse video.
Pen reversed(const Pen& pen) {
    Pen out = pen;
    out.reverse = true;
    if (pen.kind == PenColours::Codes) {
        // A foreground code and its background code lie ten apart.
        constexpr int kBackOfFore = 10;
        out.fore = pen.back - kBackOfFore;
        out.back = pen.fore + kBackOfFore;
    } else {
        out.fore = pen.back;
        out.back = pen.fore;
    }
    return out;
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

// The background a pen shows, as a straight pen names it.
int shown_back(const Pen& pen) {
    constexpr int kBackOfFore = 10;
    if (!pen.reverse) {
        return pen.back;
    }
    return pen.kind == PenColours::Codes ? pen.fore + kBackOfFore : pen.fore;
}

// `pen` with the background `back` shown, or none where a reversed pen
// cannot show it.
std::optional<Pen> with_back(Pen pen, int back) {
    if (!pen.reverse) {
        pen.back = back;
        return pen;
    }
    constexpr int kBackOfFore = 10;
    constexpr int kBackFirst = 40;
    constexpr int kBackLast = 47;
    if (pen.kind == PenColours::Codes) {
        if (back < kBackFirst || back > kBackLast) {
            return std::nullopt;
        }
        pen.fore = back - kBackOfFore;
    } else {
        pen.fore = back;
    }
    return pen;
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
      moves_to_column_and_row_(capabilities.moves_to_column_and_row),
      reverse_video_(capabilities.reverse_video),
      enable_line_drawing_(capabilities.enable_line_drawing),
      enter_line_drawing_(capabilities.enter_line_drawing),
      leave_line_drawing_(capabilities.leave_line_drawing) {}

TerminalOutput::TerminalOutput(DisplayCharset charset, int colours)
    : TerminalOutput(std::move(charset), with_colours(colours)) {}

void TerminalOutput::invalidate() {
    shown_.reset();
    other_fore_.reset();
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

std::string TerminalOutput::home() {
    const Point top_left{0, 0};
    if (terminal_cursor_ && view_.terminal_cell(*terminal_cursor_) == top_left) {
        return {};
    }
    // The top-left may lie outside the view, where the writer does not
    // follow the cursor.
    terminal_cursor_.reset();
    cursor_row_.reset();
    return std::string(control::kHome);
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
    cursor_cell_ = next.cursor;
    drawing_ = &next;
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
        row_known_ = row_known;
        int x = 0;
        while (x < kScreenWidth) {
            const Cell& cell = next.at(x, y);
            if (row_known && shows(x, y, cell)) {
                ++x;
                continue;
            }
            const std::string_view glyph = charset_.glyph(cell.ch);
            if (!erases_as_run(glyph) && !repeats_as_run(cell, glyph)) {
                // No run of this cell is written shorter than cell by cell.
                move_to(out, x, y, next);
                put_cell(out, x, y, cell);
                ++x;
                continue;
            }
            // The cells alike from here on, up to the last that changed.
            int last = x;
            for (int k = x + 1; k < kScreenWidth && next.at(k, y) == cell; ++k) {
                if (!row_known || !shows(k, y, cell)) {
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
    drawing_ = nullptr;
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
            other_fore_[index(x, y)] = false;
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
            const Pen pen = pen_of(cell);
            same_pen = pen_ &&
                       (pen == *pen_ || (may_reverse(gx, y, pen) && reversed(pen) == *pen_) ||
                        (blank(cell) && cursor_cell_ != Point{gx, y} && pen.kind == pen_->kind &&
                         shown_back(pen) == shown_back(*pen_))) &&
                       charset_.line_drawing(cell.ch) == line_drawing_;
            rewrite += charset_.glyph(cell.ch).size();
        }
        if (same_pen && rewrite <= static_cast<std::size_t>(cheapest_move({x, y}).cost)) {
            for (int gx = from; gx < x; ++gx) {
                put_cell(out, gx, y, next.at(gx, y));
            }
            return;
        }
    }
    go_to(out, Point{x, y});
}

// The cheapest of CUP and the moves along and across the rows from where
// the cursor is: from a known cell any of them; from a known row alone
// (after the last column, where the cursor may wait to wrap) first to a
// column by CR or CHA, which end the wait. LF goes down and keeps the
// column (the session's output is not post-processed); the rows passed are
// the view's, so no LF scrolls.
TerminalOutput::Move TerminalOutput::cheapest_move(Point to) const {
    using Along = Move::Along;
    using Across = Move::Across;
    const Point cell = view_.terminal_cell(to);
    Move best{.position = true, .cost = position_cost(cell.x, cell.y)};
    if (!cursor_row_) {
        return best;
    }
    const int from_row = *cursor_row_;
    const std::optional<int> from_column =
        terminal_cursor_ ? std::optional<int>(terminal_cursor_->x) : std::nullopt;
    const auto consider = [&best](Along along, int along_cost, Across across, int across_cost) {
        if (along_cost + across_cost < best.cost) {
            best = Move{.along = along, .across = across, .cost = along_cost + across_cost};
        }
    };
    // Across the rows, keeping the column.
    const auto across = [&](Along along, int along_cost) {
        const int rows = to.y - from_row;
        if (rows == 0) {
            consider(along, along_cost, Across::None, 0);
        } else if (rows > 0) {
            consider(along, along_cost, Across::LineFeeds, rows);
            consider(along, along_cost, Across::Down, counted_cost(rows));
        } else {
            consider(along, along_cost, Across::Up, counted_cost(-rows));
        }
        if (rows != 0 && moves_to_column_and_row_) {
            consider(along, along_cost, Across::Row, absolute_cost(cell.y));
        }
    };
    if (from_column) {
        const int columns = to.x - *from_column;
        if (columns == 0) {
            across(Along::None, 0);
        } else if (columns > 0) {
            across(Along::Forward, counted_cost(columns));
        } else {
            across(Along::Backspaces, -columns);
            across(Along::Back, counted_cost(-columns));
        }
    }
    if (cell.x == 0) {
        across(Along::Return, 1);
    } else {
        across(Along::ReturnForward, 1 + counted_cost(cell.x));
    }
    if (moves_to_column_and_row_) {
        across(Along::Column, absolute_cost(cell.x));
    }
    return best;
}

void TerminalOutput::go_to(std::string& out, Point to) {
    if (terminal_cursor_ == to) {
        return;
    }
    using Along = Move::Along;
    using Across = Move::Across;
    const Move move = cheapest_move(to);
    const Point cell = view_.terminal_cell(to);
    if (move.position) {
        out += control::cursor_position(cell.x, cell.y);
    } else {
        const int columns = terminal_cursor_ ? to.x - terminal_cursor_->x : 0;
        const int rows = to.y - *cursor_row_;
        // A move to a column first, which ends a wait to wrap.
        if (move.along == Along::Return || move.along == Along::ReturnForward) {
            out += control::kCarriageReturn;
        } else if (move.along == Along::Column) {
            out += control::cursor_to_column(cell.x);
        }
        switch (move.across) {
            case Across::None:
                break;
            case Across::LineFeeds:
                out.append(static_cast<std::size_t>(rows), control::kLineFeed);
                break;
            case Across::Down:
                out += control::cursor_down(rows);
                break;
            case Across::Up:
                out += control::cursor_up(-rows);
                break;
            case Across::Row:
                out += control::cursor_to_row_keeping_column(cell.y);
                break;
        }
        switch (move.along) {
            case Along::Forward:
                out += control::cursor_forward(columns);
                break;
            case Along::Back:
                out += control::cursor_back(-columns);
                break;
            case Along::Backspaces:
                out.append(static_cast<std::size_t>(-columns), '\b');
                break;
            case Along::ReturnForward:
                out += control::cursor_forward(cell.x);
                break;
            case Along::None:
            case Along::Column:
            case Along::Return:
                break;
        }
    }
    terminal_cursor_ = to;
    cursor_row_ = to.y;
}

bool TerminalOutput::may_reverse(int x, int y, const Pen& pen) const {
    return reverse_video_ && reversible(pen) && cursor_cell_ != Point{x, y};
}

void TerminalOutput::put_cell(std::string& out, int x, int y, const Cell& cell, bool exact) {
    const Pen pen = pen_of(cell);
    const bool free_fore = blank(cell) && cursor_cell_ != Point{x, y} && !exact;
    const bool mirrored = may_reverse(x, y, pen);
    // The pen there is draws the cell (the common case): no choice to make.
    const bool drawn_as_it_is =
        pen_ == pen || (mirrored && pen_ == reversed(pen)) ||
        (free_fore && pen_ && pen_->kind == pen.kind && shown_back(*pen_) == shown_back(pen));
    if (!drawn_as_it_is) {
        bool then_blank = false;
        const std::optional<Pen> then = next_pen(x, y, then_blank);
        set_pen(out, pen, mirrored, then, free_fore, then_blank);
    }
    set_line_drawing(out, charset_.line_drawing(cell.ch));
    out += charset_.glyph(cell.ch);
    shown_->at(x, y) = cell;
    other_fore_[index(x, y)] = pen_ != pen && pen_ != reversed(pen);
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
    const std::size_t erase_cost = erases_as_run(glyph) && count > 1
                                       ? erase.size() +
                                             static_cast<std::size_t>(counted_cost(erased)) +
                                             (last_written ? glyph.size() : 0)
                                       : SIZE_MAX;
    // REP repeats the last character written where it is of one byte: some
    // terminals repeat only the last byte of a longer one. Not one of the
    // line-drawing set, which the terminal may have mapped.
    const std::string repeat = control::repeat_last(count - 1);
    const std::size_t repeat_cost =
        repeats_as_run(cell, glyph) && count > 1 ? glyph.size() + repeat.size() : SIZE_MAX;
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
        // Repeated over the cursor's cell, in the cells' own pen.
        const bool over_cursor = cursor_cell_ && cursor_cell_->y == y && cursor_cell_->x >= x &&
                                 cursor_cell_->x < x + count;
        put_cell(out, x, y, cell, over_cursor);
        out += repeat;
        terminal_cursor_ =
            to_row_end ? std::optional<Point>() : std::optional<Point>(Point{x + count, y});
    }
    // A repeat in the pen of the first cell, an erase in the cells' own.
    const bool other_fore = erase_cost >= repeat_cost && other_fore_[index(x, y)];
    for (int k = x; k < x + count; ++k) {
        shown_->at(k, y) = cell;
        other_fore_[index(k, y)] = other_fore;
    }
    return true;
}

// Whether a run of blanks of this glyph may be one erase.
bool TerminalOutput::erases_as_run(std::string_view glyph) const {
    return erases_in_background_ && glyph == " ";
}

// Whether a run of this cell may be one glyph and a repeat of it.
bool TerminalOutput::repeats_as_run(const Cell& cell, std::string_view glyph) const {
    return repeats_single_bytes_ && glyph.size() == 1 && !charset_.line_drawing(cell.ch);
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

void TerminalOutput::set_pen(std::string& out, const Pen& pen, bool mirrored,
                             const std::optional<Pen>& then, bool blank_cell, bool then_blank) {
    if (pen_ == pen) {
        return;
    }
    const bool any_fore = blank_cell && pen_ && pen_->kind == pen.kind;
    if (any_fore && shown_back(*pen_) == shown_back(pen)) {
        return;
    }
    const Pen mirror = reversed(pen);
    if (mirrored && pen_ == mirror) {
        return;
    }
    // The change to each, and on to the next cell's pen (or its mirror, or
    // for a blank any pen of its background).
    const auto cost = [this, &then, then_blank](const Pen& candidate) {
        std::size_t total = pen_change_cost(pen_, candidate);
        if (then && !(then_blank && candidate.kind == then->kind &&
                      shown_back(candidate) == shown_back(*then))) {
            std::size_t on = pen_change_cost(candidate, *then);
            if (reverse_video_ && reversible(*then)) {
                on = std::min(on, pen_change_cost(candidate, reversed(*then)));
            }
            total += on;
        }
        return total;
    };
    Pen chosen = pen;
    std::size_t least = cost(pen);
    const auto consider = [&](const Pen& candidate) {
        const std::size_t total = cost(candidate);
        if (total < least) {
            chosen = candidate;
            least = total;
        }
    };
    if (mirrored) {
        consider(mirror);
    }
    if (any_fore) {
        if (const std::optional<Pen> kept = with_back(*pen_, pen.back)) {
            consider(*kept);
        }
    }
    if (blank_cell && then && then->kind == pen.kind && shown_back(*then) == shown_back(pen)) {
        consider(*then);
    }
    out += control::graphic_rendition(pen_parameters(pen_, chosen));
    pen_ = chosen;
    pen_default_ = false;
}

std::size_t TerminalOutput::pen_change_cost(const std::optional<Pen>& from, const Pen& to) const {
    constexpr std::size_t kIntroducerAndFinal = 3;
    return from == to ? 0 : pen_parameters(from, to).size() + kIntroducerAndFinal;
}

std::optional<Pen> TerminalOutput::next_pen(int x, int y, bool& blank_next) const {
    blank_next = false;
    if (drawing_ == nullptr || x + 1 >= kScreenWidth) {
        return std::nullopt;
    }
    // After a blank, the first cell of another kind: the blanks between
    // take any pen of their background.
    const Cell& from = drawing_->at(x, y);
    const bool after_blank = blank(from);
    for (int k = x + 1; k < kScreenWidth; ++k) {
        const Cell& cell = drawing_->at(k, y);
        if (row_known_ && shows(k, y, cell)) {
            return std::nullopt;
        }
        blank_next = blank(cell) && cursor_cell_ != Point{k, y};
        if (!after_blank || !blank_next || pen_of(cell).back != pen_of(from).back) {
            return pen_of(cell);
        }
    }
    return std::nullopt;
}

bool TerminalOutput::blank(const Cell& cell) const {
    return charset_.glyph(cell.ch) == " " && !charset_.line_drawing(cell.ch);
}

std::size_t TerminalOutput::index(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}

bool TerminalOutput::shows(int x, int y, const Cell& cell) const {
    const Cell& shown = shown_->at(x, y);
    if (cursor_cell_ == Point{x, y}) {
        return shown == cell && !other_fore_[index(x, y)];
    }
    // The background as the pen shows it: with eight colours it may depend
    // on the foreground too.
    return shown == cell ||
           (blank(shown) && blank(cell) && pen_of(shown).back == pen_of(cell).back);
}

// The parameters of one SGR sequence from the pen `from` (none: the
// terminal's, unknown or its own) to `pen`, whatever the pen's colours are
// named by.
std::string TerminalOutput::pen_parameters(const std::optional<Pen>& from, const Pen& pen) const {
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
    constexpr int kBold = 1;
    constexpr int kNotBold = 22;
    constexpr int kReverse = 7;
    constexpr int kNotReverse = 27;
    if (!from || from->kind != pen.kind) {
        // From the terminal's own colours only what differs from them.
        if (from || !pen_default_) {
            add(0);
        }
        if (pen.bold) {
            add(kBold);
        }
        if (pen.reverse) {
            add(kReverse);
        }
        add_colour(pen.fore, 38);
        add_colour(pen.back, 48);
    } else {
        if (from->bold != pen.bold) {
            add(pen.bold ? kBold : kNotBold);
        }
        if (from->reverse != pen.reverse) {
            add(pen.reverse ? kReverse : kNotReverse);
        }
        if (from->fore != pen.fore) {
            add_colour(pen.fore, 38);
        }
        if (from->back != pen.back) {
            add_colour(pen.back, 48);
        }
    }
    return params;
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
