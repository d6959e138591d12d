#include "bench/minimal_frame.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "bench/sequences.h"
#include "terminal/control_sequences.h"

namespace bench {

namespace {

namespace control = runtime::terminal::control;

constexpr int kCells = kRows * kColumns;
constexpr int kImpossible = std::numeric_limits<int>::max() / 4;

// The default marks in the colour types are what the VTERM_COLOR_IS_DEFAULT tests look at, so
// reset_to adds no colour parameter for this pen.
Pen default_pen() {
    Pen pen;
    pen.fg.type = VTERM_COLOR_DEFAULT_FG;
    pen.bg.type = VTERM_COLOR_DEFAULT_BG;
    return pen;
}

bool same_pen(const Pen& a, const Pen& b) {
    return same_colour(a.fg, b.fg) && same_colour(a.bg, b.bg) && a.bold == b.bold &&
           a.underline == b.underline && a.italic == b.italic && a.blink == b.blink &&
           a.reverse == b.reverse && a.strike == b.strike;
}

std::string csi(std::string_view parameters, char final) {
    std::string out(sequences::kCsi);
    out += parameters;
    out += final;
    return out;
}

std::string number(int n) {
    return std::to_string(n);
}

// The parameter that sets this colour, or nothing where the repertoire cannot.
std::optional<std::string> colour_parameter(const VTermColor& colour, bool foreground,
                                            const Repertoire& repertoire) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return foreground ? std::optional<std::string>("39") : std::nullopt;
    }
    if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return foreground ? std::nullopt : std::optional<std::string>("49");
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour)) {
        return std::nullopt;
    }
    const std::string& parameter =
        (foreground ? repertoire.fg : repertoire.bg).at(colour.indexed.idx);
    return parameter.empty() ? std::nullopt : std::optional<std::string>(parameter);
}

// Any other underline value gives nothing, which makes the whole pen string fail rather than draw
// a different line.
std::optional<std::string> underline_parameter(int underline) {
    switch (underline) {
        case 0:
            return "24";
        case 1:
            return "4";
        case 2:
            return "21";
        default:
            return std::nullopt;
    }
}

void add(std::string& parameters, std::string_view parameter) {
    if (!parameters.empty()) {
        parameters += ';';
    }
    parameters += parameter;
}

// CSI 0 ; ... m: everything the pen has beyond the defaults.
std::optional<std::string> reset_to(const Pen& to, const Repertoire& repertoire) {
    if (to.reverse && !repertoire.reverse) {
        return std::nullopt;
    }
    std::string parameters;
    const auto flag = [&](bool on, std::string_view parameter) {
        if (on) {
            add(parameters, parameter);
        }
    };
    flag(to.bold, "1");
    flag(to.italic, "3");
    flag(to.blink, "5");
    flag(to.reverse, "7");
    flag(to.strike, "9");
    if (to.underline != 0) {
        const auto underline = underline_parameter(to.underline);
        if (!underline) {
            return std::nullopt;
        }
        add(parameters, *underline);
    }
    for (const bool foreground : {true, false}) {
        const VTermColor& colour = foreground ? to.fg : to.bg;
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
            continue;
        }
        const auto parameter = colour_parameter(colour, foreground, repertoire);
        if (!parameter) {
            return std::nullopt;
        }
        add(parameters, *parameter);
    }
    return control::graphic_rendition(parameters.empty() ? "" : "0;" + parameters);
}

// Only what changes.
std::optional<std::string> change_to(const Pen& from, const Pen& to, const Repertoire& repertoire) {
    if (from.reverse != to.reverse && !repertoire.reverse) {
        return std::nullopt;
    }
    std::string parameters;
    const auto flag = [&](bool was, bool is, std::string_view on, std::string_view off) {
        if (was != is) {
            add(parameters, is ? on : off);
        }
    };
    flag(from.bold, to.bold, "1", "22");
    flag(from.italic, to.italic, "3", "23");
    flag(from.blink, to.blink, "5", "25");
    flag(from.reverse, to.reverse, "7", "27");
    flag(from.strike, to.strike, "9", "29");
    if (from.underline != to.underline) {
        const auto underline = underline_parameter(to.underline);
        if (!underline) {
            return std::nullopt;
        }
        add(parameters, *underline);
    }
    for (const bool foreground : {true, false}) {
        if (same_colour(foreground ? from.fg : from.bg, foreground ? to.fg : to.bg)) {
            continue;
        }
        const auto parameter = colour_parameter(foreground ? to.fg : to.bg, foreground, repertoire);
        if (!parameter) {
            return std::nullopt;
        }
        add(parameters, *parameter);
    }
    return parameters.empty() ? std::string() : control::graphic_rendition(parameters);
}

// A candidate of the same length does not replace the best, so on a tie the one offered first
// stays.
void keep_shorter(std::optional<std::string>& best, std::optional<std::string> candidate) {
    if (candidate && (!best || candidate->size() < best->size())) {
        best = std::move(candidate);
    }
}

std::string repeated(std::string_view bytes, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += bytes;
    }
    return out;
}

// Line feeds and backspaces are the shorter move up to this many.
constexpr int kMostSingleSteps = 4;

// What a glyph in the last column does to the next one.
enum class Wrap { on, off, unknown };

// Where the cursor is, for a move: on a cell; after a glyph in the last
// column of a row (waiting to wrap, or where the wrap is not known); or
// nowhere known.
struct Place {
    enum class Kind { cell, row_end, lost } kind = Kind::lost;
    int row = 0;
    int column = 0;
};

// The cheapest cursor moves.
class Mover {
  public:
    Mover(const Repertoire& repertoire, Wrap wrap) : repertoire_(repertoire), wrap_(wrap) {}

    // After a glyph written in the last column of `row`.
    Place after_row(int row) const {
        if (wrap_ == Wrap::off) {
            return {Place::Kind::cell, row, kColumns - 1};
        }
        return {Place::Kind::row_end, row, kColumns - 1};
    }

    std::string move(const Place& from, int row, int column) const {
        // CUP, its parameters left out where they are 1.
        std::string best = csi(row == 0 && column == 0 ? ""
                               : column == 0           ? number(row + 1)
                               : row == 0              ? ";" + number(column + 1)
                                                       : number(row + 1) + ";" + number(column + 1),
                               'H');
        const auto consider = [&](const std::optional<std::string>& first,
                                  const std::optional<std::string>& second) {
            if (first && second && first->size() + second->size() < best.size()) {
                best = *first + *second;
            }
        };
        switch (from.kind) {
            case Place::Kind::lost:
                return best;
            case Place::Kind::row_end:
                // Where the wrap waits, only a carriage return is sure to end
                // the wait the same way everywhere; where it is not known
                // whether the cursor went to the next row, only CUP is sure.
                if (wrap_ == Wrap::on) {
                    consider(std::string("\r"), [&]() -> std::optional<std::string> {
                        const auto down = vertical(from.row, row);
                        const auto across = horizontal(0, column);
                        if (!down || !across) {
                            return std::nullopt;
                        }
                        return *down + *across;
                    }());
                }
                return best;
            case Place::Kind::cell:
                if (from.row == row && from.column == column) {
                    return {};
                }
                consider(vertical(from.row, row), horizontal(from.column, column));
                return best;
        }
        return best;
    }

  private:
    // Within a row from a known column.
    std::optional<std::string> horizontal(int from, int to) const {
        if (from == to) {
            return std::string();
        }
        std::optional<std::string> best;
        if (to == 0) {
            best = std::string(control::kCarriageReturn);
        }
        if (repertoire_.to_column) {
            keep_shorter(best, csi(number(to + 1), 'G'));
        }
        if (repertoire_.right) {
            if (to > from) {
                keep_shorter(best, control::cursor_forward(to - from));
            }
            if (to > 0) {
                keep_shorter(best,
                             std::string(control::kCarriageReturn) + control::cursor_forward(to));
            }
        }
        if (to < from) {
            if (repertoire_.left) {
                keep_shorter(best, control::cursor_back(from - to));
            }
            if (repertoire_.backspace && from - to <= kMostSingleSteps) {
                keep_shorter(best, repeated("\b", from - to));
            }
        }
        return best;
    }

    // Keeping the column.
    std::optional<std::string> vertical(int from, int to) const {
        if (from == to) {
            return std::string();
        }
        std::optional<std::string> best;
        if (repertoire_.to_row) {
            best = csi(number(to + 1), 'd');
        }
        if (to > from) {
            if (repertoire_.down) {
                keep_shorter(best, control::cursor_down(to - from));
            }
            if (repertoire_.line_feed && to - from <= kMostSingleSteps) {
                keep_shorter(best,
                             std::string(static_cast<std::size_t>(to - from), control::kLineFeed));
            }
        } else if (repertoire_.up) {
            keep_shorter(best, control::cursor_up(from - to));
        }
        return best;
    }

    const Repertoire& repertoire_;
    Wrap wrap_;
};

// One state of the search at a cell: every cell before it is painted, the
// cursor waits to write it (or stands after the last column of the row
// before), with this pen and set, and the cells ahead show what the last
// erases left there.
struct State {
    int pen = 0;
    // The blank colour an erase left from here to the end of the row, and
    // from the row after on (indexes into the erase colours; 0: nothing
    // erased in this row, or below, the screen as it started).
    int row_fill = 0;
    int screen_fill = 0;
    bool line_drawing = false;
    // After a glyph written in the last column of the row before.
    bool row_end = false;
    // Just after a single-byte glyph, which REP may repeat.
    bool may_repeat = false;

    std::uint32_t key() const {
        return static_cast<std::uint32_t>(pen) | static_cast<std::uint32_t>(row_fill) << 8 |
               static_cast<std::uint32_t>(screen_fill) << 16 |
               static_cast<std::uint32_t>(line_drawing) << 24 |
               static_cast<std::uint32_t>(row_end) << 25 |
               static_cast<std::uint32_t>(may_repeat) << 26;
    }
    static State of(std::uint32_t key) {
        return {.pen = static_cast<int>(key & 0xff),
                .row_fill = static_cast<int>((key >> 8) & 0xff),
                .screen_fill = static_cast<int>((key >> 16) & 0xff),
                .line_drawing = ((key >> 24) & 1) != 0,
                .row_end = ((key >> 25) & 1) != 0,
                .may_repeat = ((key >> 26) & 1) != 0};
    }
};

struct Node {
    int cost = kImpossible;
    int from_cell = -1;
    std::uint32_t from_key = 0;
    std::string bytes;
};

int row_of(int cell) {
    return cell / kColumns;
}

int row_end_of(int cell) {
    return (row_of(cell) + 1) * kColumns;
}

Cell blank_in(const VTermColor& background) {
    Cell cell;
    cell.pen = default_pen();
    cell.pen.bg = background;
    return cell;
}

// The search itself.
class Encoder {
  public:
    // `before`: the screen to change (its cells, pen and cursor), or none for
    // a terminal in an unknown state.
    Encoder(const Screen& wanted, const Screen* before, CharacterSet set,
            const Repertoire& repertoire, Wrap wrap)
        : wanted_(wanted),
          before_(before),
          start_set_(set),
          repertoire_(repertoire),
          mover_(repertoire, wrap),
          wrap_(wrap) {
        for (const Cell& cell : wanted.cells) {
            if (cell.width != 1) {
                throw std::runtime_error("a glyph of width " + number(cell.width) +
                                         " on the screen: the encoder draws only single cells");
            }
        }
        collect_erase_colours();
        collect_pens();
        tabulate();
    }

    std::string encode() {
        nodes_.assign(kCells + 1, {});
        start();
        for (int cell = 0; cell < kCells; ++cell) {
            for (const auto& [key, node] : nodes_[static_cast<std::size_t>(cell)]) {
                step(cell, State::of(key), node.cost);
            }
        }
        for (const auto& [key, node] : nodes_[kCells]) {
            const State state = State::of(key);
            finish(kCells, key, node.cost,
                   state.row_end ? mover_.after_row(kRows - 1) : place_of(kCells - 1), {});
        }
        if (best_.cost >= kImpossible) {
            throw std::runtime_error("no string paints the screen with what " + repertoire_.name +
                                     " may send");
        }
        std::vector<const std::string*> pieces{&best_.bytes};
        std::uint32_t key = best_.from_key;
        for (int cell = best_.from_cell; cell >= 0;) {
            const Node& node = nodes_[static_cast<std::size_t>(cell)].at(key);
            pieces.push_back(&node.bytes);
            key = node.from_key;
            cell = node.from_cell;
        }
        std::string out = prefix_;
        std::reverse(pieces.begin(), pieces.end());
        for (const std::string* piece : pieces) {
            out += *piece;
        }
        return out;
    }

  private:
    // The blank colours an erase may paint: the default one, and with bce
    // every other one the screen has.
    void collect_erase_colours() {
        erase_colours_.push_back({});  // 0: no erase
        erase_colours_.push_back(default_pen().bg);
        if (!repertoire_.back_colour_erase) {
            return;
        }
        for (const Cell& cell : wanted_.cells) {
            if (!cell.blank() || !colour_parameter(cell.shown_bg(), false, repertoire_)) {
                continue;
            }
            bool known = false;
            for (std::size_t i = 1; i < erase_colours_.size(); ++i) {
                known = known || same_colour(erase_colours_[i], cell.shown_bg());
            }
            if (!known) {
                erase_colours_.push_back(cell.shown_bg());
            }
        }
        if (erase_colours_.size() > 0xff) {
            throw std::runtime_error("too many blank colours on the screen for the encoder");
        }
    }

    int pen_index(const Pen& pen) {
        for (std::size_t i = 0; i < pens_.size(); ++i) {
            if (same_pen(pens_[i], pen)) {
                return static_cast<int>(i);
            }
        }
        pens_.push_back(pen);
        return static_cast<int>(pens_.size()) - 1;
    }

    void add_settable(const Pen& pen) {
        if (reset_to(pen, repertoire_)) {
            pen_index(pen);
        }
    }

    void add_with_mirror(const Pen& straight, bool blank) {
        add_settable(straight);
        if (repertoire_.reverse) {
            Pen mirror = straight;
            mirror.reverse = true;
            mirror.fg = straight.bg;
            mirror.bg = blank ? default_pen().bg : straight.fg;
            add_settable(mirror);
        }
    }

    // Every pen a cell may be drawn with: each glyph's own and its mirror in
    // reverse video; for a blank, a plain pen of its colour, and each
    // glyph's pen in its colour, which a run of blanks between glyphs keeps.
    void collect_pens() {
        if (before_ != nullptr) {
            pen_index(before_->pen);
        }
        for (std::size_t i = 1; i < erase_colours_.size(); ++i) {
            add_settable(blank_in(erase_colours_[i]).pen);
        }
        std::vector<Pen> glyph_pens;
        std::vector<VTermColor> blank_colours;
        for (const Cell& cell : wanted_.cells) {
            if (cell.blank()) {
                bool known = false;
                for (const VTermColor& colour : blank_colours) {
                    known = known || same_colour(colour, cell.shown_bg());
                }
                if (!known) {
                    blank_colours.push_back(cell.shown_bg());
                    add_with_mirror(blank_in(cell.shown_bg()).pen, true);
                }
                continue;
            }
            Pen straight = cell.pen;
            straight.reverse = false;
            straight.fg = cell.shown_fg();
            straight.bg = cell.shown_bg();
            bool known = false;
            for (const Pen& pen : glyph_pens) {
                known = known || same_pen(pen, straight);
            }
            if (!known) {
                glyph_pens.push_back(straight);
                add_with_mirror(straight, false);
            }
        }
        for (const Pen& glyph_pen : glyph_pens) {
            if (glyph_pen.underline != 0 || glyph_pen.strike) {
                continue;
            }
            for (const VTermColor& colour : blank_colours) {
                Pen pen = glyph_pen;
                pen.bg = colour;
                add_settable(pen);
            }
        }
        unknown_pen_ = static_cast<int>(pens_.size());
        if (unknown_pen_ >= 0xff) {
            throw std::runtime_error("too many pens on the screen for the encoder");
        }
    }

    static bool draws(const Pen& pen, const Cell& wanted) {
        Cell drawn = wanted;
        drawn.pen = pen;
        return looks_same(drawn, wanted);
    }

    // An erase paints the pen's background: only with none of the
    // attributes an erase might carry.
    static bool erases_with(const Pen& pen) {
        return !pen.reverse && pen.underline == 0 && !pen.strike;
    }

    std::optional<std::string> glyph(int cell, bool line_drawing) const {
        const Cell& wanted = wanted_.cells[static_cast<std::size_t>(cell)];
        if (wanted.blank()) {
            return std::string(" ");
        }
        if (!line_drawing) {
            std::string out;
            for (const char32_t c : wanted.glyph) {
                base::append_utf8(out, c);
            }
            return out;
        }
        if (wanted.glyph.size() != 1) {
            return std::nullopt;
        }
        const char32_t c = wanted.glyph[0];
        if (const auto mapped = repertoire_.line_drawing.find(c);
            mapped != repertoire_.line_drawing.end()) {
            return std::string(1, mapped->second);
        }
        // Below the characters the set replaces.
        if (c >= U' ' && c < U'_') {
            return std::string(1, static_cast<char>(c));
        }
        return std::nullopt;
    }

    void tabulate() {
        const std::size_t pens = pens_.size();
        pen_bytes_.assign((pens + 1) * pens, std::nullopt);
        for (std::size_t to = 0; to < pens; ++to) {
            for (std::size_t from = 0; from <= pens; ++from) {
                std::optional<std::string> best = reset_to(pens_[to], repertoire_);
                if (from < pens) {
                    keep_shorter(best, change_to(pens_[from], pens_[to], repertoire_));
                }
                pen_bytes_[from * pens + to] = best;
            }
        }
        drawing_pens_.resize(kCells);
        for (int cell = 0; cell < kCells; ++cell) {
            for (std::size_t pen = 0; pen < pens; ++pen) {
                if (draws(pens_[pen], wanted_.cells[static_cast<std::size_t>(cell)])) {
                    drawing_pens_[static_cast<std::size_t>(cell)].push_back(static_cast<int>(pen));
                }
            }
        }
        erase_pens_.resize(erase_colours_.size());
        for (std::size_t fill = 1; fill < erase_colours_.size(); ++fill) {
            for (std::size_t pen = 0; pen < pens; ++pen) {
                if (erases_with(pens_[pen]) && same_colour(pens_[pen].bg, erase_colours_[fill])) {
                    erase_pens_[fill].push_back(static_cast<int>(pen));
                }
            }
        }
        // What each fill leaves is wanted where; where each next unwanted cell is.
        const std::size_t fills = erase_colours_.size();
        fill_fits_.assign(fills, std::vector<bool>(kCells, false));
        next_unfit_in_row_.assign(fills, std::vector<int>(kCells, 0));
        next_unfit_below_.assign(fills, std::vector<int>(kCells + 1, kCells));
        for (std::size_t fill = 0; fill < fills; ++fill) {
            for (int cell = 0; cell < kCells; ++cell) {
                const Cell& wanted = wanted_.cells[static_cast<std::size_t>(cell)];
                const Cell shown =
                    fill == 0 ? (before_ != nullptr ? before_->cells[static_cast<std::size_t>(cell)]
                                                    : Cell{})
                              : blank_in(erase_colours_[fill]);
                fill_fits_[fill][static_cast<std::size_t>(cell)] =
                    (fill != 0 || before_ != nullptr) && looks_same(shown, wanted);
            }
            for (int cell = kCells - 1; cell >= 0; --cell) {
                const auto at = static_cast<std::size_t>(cell);
                const bool fits = fill_fits_[fill][at];
                next_unfit_below_[fill][at] = fits ? next_unfit_below_[fill][at + 1] : cell;
                const bool last_in_row = cell % kColumns == kColumns - 1;
                next_unfit_in_row_[fill][at] = !fits         ? cell
                                               : last_in_row ? row_end_of(cell)
                                                             : next_unfit_in_row_[fill][at + 1];
            }
        }
    }

    const std::optional<std::string>& pen_change(int from, int to) const {
        return pen_bytes_[static_cast<std::size_t>(from) * pens_.size() +
                          static_cast<std::size_t>(to)];
    }

    // The first cell from `cell` on that does not show what is wanted, the
    // row of `row` showing `row_fill` from there and the rows below
    // `screen_fill`; kCells when none.
    int next_unfit(int cell, int row, int row_fill, int screen_fill) const {
        const int end = (row + 1) * kColumns;
        if (row_fill != 0 && cell < end) {
            const int found = next_unfit_in_row_[static_cast<std::size_t>(row_fill)]
                                                [static_cast<std::size_t>(cell)];
            if (found < end) {
                return found;
            }
            cell = end;
        }
        return cell >= kCells ? kCells
                              : next_unfit_below_[static_cast<std::size_t>(screen_fill)]
                                                 [static_cast<std::size_t>(cell)];
    }

    bool fits(int cell, const State& state) const {
        const int fill = state.row_fill != 0 ? state.row_fill : state.screen_fill;
        return fill_fits_[static_cast<std::size_t>(fill)][static_cast<std::size_t>(cell)];
    }

    static Place place_of(int cell) { return {Place::Kind::cell, row_of(cell), cell % kColumns}; }

    Place place(int cell, const State& state) const {
        return state.row_end ? mover_.after_row(row_of(cell) - 1) : place_of(cell);
    }

    void reach(int cell, const State& state, int cost, int from_cell, std::uint32_t from_key,
               std::string bytes) {
        Node& node = nodes_[static_cast<std::size_t>(cell)][state.key()];
        if (cost < node.cost) {
            node = {cost, from_cell, from_key, std::move(bytes)};
        }
    }

    // The end: the cursor's visibility and its place.
    std::string ending(const Place& from) const {
        std::string bytes;
        if (before_ != nullptr && before_->cursor_visible != wanted_.cursor_visible) {
            bytes += wanted_.cursor_visible ? control::kShowCursor : control::kHideCursor;
        }
        // Hidden or not, the cursor stands where the screen has it: screen
        // readers and braille displays follow it either way.
        bytes += mover_.move(from, wanted_.cursor_row, wanted_.cursor_column);
        return bytes;
    }

    void finish(int from_cell, std::uint32_t from_key, int cost, const Place& from,
                std::string bytes) {
        bytes += ending(from);
        const int total = cost + static_cast<int>(bytes.size());
        if (total < best_.cost) {
            best_ = {total, from_cell, from_key, std::move(bytes)};
        }
    }

    // From the cursor at `from` to the first cell from `resume` on that is
    // not as wanted (or to the end), in the row of `row` with `row_fill`;
    // `bytes` (of the node's `cost` so far) come first.
    void move_on(int resume, int row, const State& after, int cost, int from_cell,
                 std::uint32_t from_key, const Place& from, std::string bytes) {
        const int target = next_unfit(resume, row, after.row_fill, after.screen_fill);
        if (target == kCells) {
            finish(from_cell, from_key, cost, from, std::move(bytes));
            return;
        }
        bytes += mover_.move(from, row_of(target), target % kColumns);
        State next = after;
        next.row_fill = row_of(target) == row ? after.row_fill : 0;
        next.row_end = false;
        next.may_repeat = false;
        const int total = cost + static_cast<int>(bytes.size());
        reach(target, next, total, from_cell, from_key, std::move(bytes));
    }

    void start() {
        if (before_ != nullptr) {
            // The pen, the set and the cursor as the terminal has them. A
            // cursor in the last column may be waiting to wrap, which the
            // screen does not tell.
            const State state{.pen = 0,
                              .row_fill = 0,
                              .screen_fill = 0,
                              .line_drawing = start_set_ == CharacterSet::line_drawing,
                              .row_end = false,
                              .may_repeat = false};
            const Place from =
                before_->cursor_column < kColumns - 1
                    ? Place{Place::Kind::cell, before_->cursor_row, before_->cursor_column}
                    : Place{};
            move_on(0, 0, state, 0, -1, 0, from, {});
            return;
        }
        // A terminal in an unknown state: the cursor's visibility, then the
        // whole screen erased in one of the blank colours, with each pen
        // that erases in it.
        prefix_ = wanted_.cursor_visible ? control::kShowCursor : control::kHideCursor;
        if (!repertoire_.line_drawing.empty()) {
            prefix_ += repertoire_.enable_line_drawing;
        }
        for (std::size_t fill = 1; fill < erase_colours_.size(); ++fill) {
            for (const int pen : erase_pens_[fill]) {
                const auto& set_pen = pen_change(unknown_pen_, pen);
                if (!set_pen) {
                    continue;
                }
                const State state{.pen = pen,
                                  .row_fill = 0,
                                  .screen_fill = static_cast<int>(fill),
                                  .line_drawing = false,
                                  .row_end = false,
                                  .may_repeat = false};
                std::string bytes = *set_pen + std::string(control::kClearScreen);
                move_on(0, 0, state, 0, -1, 0, Place{}, std::move(bytes));
            }
        }
    }

    void step(int cell, const State& state, int cost) {
        const std::uint32_t key = state.key();
        const int row = row_of(cell);
        const bool fitting = fits(cell, state);
        if (fitting) {
            // Over the cells that are as wanted.
            move_on(cell, row, state, cost, cell, key, place(cell, state), {});
        } else if (state.row_end) {
            // The first cell of a row after the last of the row before,
            // moved to.
            State there = state;
            there.row_end = false;
            there.may_repeat = false;
            const std::string lead = mover_.move(place(cell, state), row, 0);
            write(cell, there, cost, key, lead);
            erase(cell, there, cost, key, lead);
        }
        if (state.row_end) {
            // Or where the wrap takes the cursor.
            if (wrap_ == Wrap::on) {
                write(cell, state, cost, key, {});
            }
            return;
        }
        write(cell, state, cost, key, {});
        repeat(cell, state, cost);
        if (!fitting) {
            erase(cell, state, cost, key, {});
        }
    }

    // The cell's glyph with each pen that draws it, in each set that has
    // it; `lead` first (a move), from the node `key` of the cell.
    void write(int cell, const State& state, int cost, std::uint32_t key, std::string_view lead) {
        const bool last_column = cell % kColumns == kColumns - 1;
        for (const bool line_drawing : {false, true}) {
            if (line_drawing && repertoire_.line_drawing.empty()) {
                continue;
            }
            const auto bytes = glyph(cell, line_drawing);
            if (!bytes) {
                continue;
            }
            std::string_view switch_set;
            if (line_drawing != state.line_drawing) {
                switch_set =
                    line_drawing ? repertoire_.enter_line_drawing : repertoire_.leave_line_drawing;
            }
            for (const int pen : drawing_pens_[static_cast<std::size_t>(cell)]) {
                const auto& set_pen = pen_change(state.pen, pen);
                if (!set_pen) {
                    continue;
                }
                const int total = cost + static_cast<int>(lead.size() + set_pen->size() +
                                                          switch_set.size() + bytes->size());
                State next = state;
                next.pen = pen;
                next.line_drawing = line_drawing;
                next.row_end = last_column;
                next.row_fill = last_column ? 0 : state.row_fill;
                next.may_repeat = bytes->size() == 1;
                Node& node = nodes_[static_cast<std::size_t>(cell) + 1][next.key()];
                if (total < node.cost) {
                    node = {total, cell, key,
                            std::string(lead) + *set_pen + std::string(switch_set) + *bytes};
                }
            }
        }
    }

    // REP of the glyph just written, along the row while the cells want it.
    void repeat(int cell, const State& state, int cost) {
        if (!repertoire_.repeat || !state.may_repeat || cell % kColumns == 0) {
            return;
        }
        Cell drawn = wanted_.cells[static_cast<std::size_t>(cell) - 1];
        drawn.pen = pens_[static_cast<std::size_t>(state.pen)];
        const int end = row_end_of(cell);
        for (int count = 1; cell + count <= end; ++count) {
            const int last = cell + count - 1;
            if (!looks_same(drawn, wanted_.cells[static_cast<std::size_t>(last)])) {
                return;
            }
            // libvterm, which proves the string, leaves a repeat that ends
            // one short of the last column waiting to wrap, as no terminal
            // does: no repeat ends there.
            if (last % kColumns == kColumns - 2) {
                continue;
            }
            std::string bytes = control::repeat_last(count);
            const bool last_column = last % kColumns == kColumns - 1;
            State next = state;
            next.row_end = last_column;
            next.row_fill = last_column ? 0 : state.row_fill;
            const int total = cost + static_cast<int>(bytes.size());
            reach(cell + count, next, total, cell, state.key(), std::move(bytes));
        }
    }

    // EL, ED or ECH from the cursor, where the cell wants a blank an erase
    // paints; then on to the next cell not as wanted.
    void erase(int cell, const State& state, int cost, std::uint32_t key, std::string_view lead) {
        const int row = row_of(cell);
        for (std::size_t fill = 1; fill < erase_colours_.size(); ++fill) {
            if (!fill_fits_[fill][static_cast<std::size_t>(cell)]) {
                continue;
            }
            // ECH over the run of such blanks, to its last cell not as wanted.
            const int run_end = next_unfit_in_row_[fill][static_cast<std::size_t>(cell)];
            int count = 0;
            for (int k = cell; k < run_end; ++k) {
                if (!fits(k, state)) {
                    count = k - cell + 1;
                }
            }
            for (const int pen : erase_pens_[fill]) {
                const auto& set_pen = pen_change(state.pen, pen);
                if (!set_pen) {
                    continue;
                }
                State after = state;
                after.pen = pen;
                const auto erased = [&](std::string_view erase, const State& next, int resume) {
                    std::string bytes = std::string(lead) + *set_pen + std::string(erase);
                    move_on(resume, row, next, cost, cell, key, place_of(cell), std::move(bytes));
                };
                if (repertoire_.clear_to_end) {
                    State next = after;
                    next.row_fill = static_cast<int>(fill);
                    erased(csi("", 'K'), next, cell);
                }
                if (repertoire_.clear_below) {
                    State next = after;
                    next.row_fill = static_cast<int>(fill);
                    next.screen_fill = static_cast<int>(fill);
                    erased(control::kEraseBelow, next, cell);
                }
                if (repertoire_.erase_characters && count > 0) {
                    erased(control::erase_characters(count), after, cell + count);
                }
            }
        }
    }

    const Screen& wanted_;
    const Screen* before_;
    CharacterSet start_set_;
    const Repertoire& repertoire_;
    Mover mover_;
    Wrap wrap_;
    std::vector<VTermColor> erase_colours_;
    std::vector<Pen> pens_;
    int unknown_pen_ = 0;
    std::vector<std::optional<std::string>> pen_bytes_;
    std::vector<std::vector<int>> drawing_pens_;
    std::vector<std::vector<int>> erase_pens_;
    std::vector<std::vector<bool>> fill_fits_;
    std::vector<std::vector<int>> next_unfit_in_row_;
    std::vector<std::vector<int>> next_unfit_below_;
    std::vector<std::unordered_map<std::uint32_t, Node>> nodes_;
    Node best_;
    std::string prefix_;
};

void prove(const Emulator& replay, const Screen& wanted, const Repertoire& repertoire,
           std::string_view what) {
    if (const auto difference = first_difference(replay.screen(), wanted)) {
        throw std::runtime_error("the smallest " + std::string(what) + " for " + repertoire.name +
                                 " does not paint the same screen: " + *difference);
    }
}

}  // namespace

CharacterSet character_set_after(std::string_view bytes, const Repertoire& repertoire) {
    if (repertoire.enter_line_drawing.empty()) {
        return CharacterSet::ascii;
    }
    const std::size_t entered = bytes.rfind(repertoire.enter_line_drawing);
    const std::size_t left = bytes.rfind(repertoire.leave_line_drawing);
    if (entered == std::string_view::npos) {
        return CharacterSet::ascii;
    }
    return left == std::string_view::npos || left < entered ? CharacterSet::line_drawing
                                                            : CharacterSet::ascii;
}

namespace {

// The repertoire without the line-drawing set.
Repertoire without_line_drawing(Repertoire repertoire) {
    repertoire.line_drawing.clear();
    return repertoire;
}

}  // namespace

std::string paint_screen(const Screen& wanted, const Repertoire& repertoire) {
    // The wrap at the last column is the entry's own (am, xenl), which a
    // program may rely on as the terminal's setting.
    const Wrap wrap = repertoire.wraps ? Wrap::on : Wrap::unknown;
    const Repertoire plain = without_line_drawing(repertoire);
    std::string best = Encoder(wanted, nullptr, CharacterSet::ascii, plain, wrap).encode();
    // With the set, made available first where that takes a string.
    if (!repertoire.line_drawing.empty()) {
        std::string drawn =
            Encoder(wanted, nullptr, CharacterSet::ascii, repertoire, wrap).encode();
        if (drawn.size() < best.size()) {
            best = std::move(drawn);
        }
    }
    return best;
}

std::string paint_change(const Screen& before, CharacterSet set, bool line_drawing_available,
                         const Screen& wanted, const Repertoire& repertoire) {
    const Repertoire usable =
        line_drawing_available ? repertoire : without_line_drawing(repertoire);
    Encoder encoder(wanted, &before, set, usable, before.autowrap ? Wrap::on : Wrap::off);
    return encoder.encode();
}

std::size_t proven_screen_bytes(std::string_view program_bytes, const Repertoire& repertoire) {
    const Screen wanted = screen_after(program_bytes);
    const std::string minimal = paint_screen(wanted, repertoire);
    Emulator fresh;
    fresh.feed(minimal);
    prove(fresh, wanted, repertoire, "frame");
    Emulator disordered;
    disordered.feed(sequences::kDisorder);
    disordered.feed(minimal);
    prove(disordered, wanted, repertoire, "frame");
    return minimal.size();
}

std::size_t proven_change_bytes(std::string_view before, std::string_view after,
                                const Repertoire& repertoire) {
    Emulator replay;
    replay.feed(before);
    const Screen start = replay.screen();
    const Screen wanted = screen_after(std::string(before) + std::string(after));
    // The set is there to shift to once the program has made it available.
    const bool available = repertoire.enable_line_drawing.empty() ||
                           before.find(repertoire.enable_line_drawing) != std::string_view::npos;
    const std::string minimal =
        paint_change(start, character_set_after(before, repertoire), available, wanted, repertoire);
    replay.feed(minimal);
    prove(replay, wanted, repertoire, "change");
    return minimal.size();
}

}  // namespace bench
