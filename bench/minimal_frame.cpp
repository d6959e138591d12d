#include "bench/minimal_frame.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/codepage.h"
#include "terminal/control_sequences.h"

namespace bench {

namespace {

constexpr int kCells = kRows * kColumns;
constexpr std::string_view kCsi = runtime::control::kControlSequenceIntroducer;

Pen default_pen() {
    Pen pen;
    pen.fg.type = VTERM_COLOR_DEFAULT_FG;
    pen.bg.type = VTERM_COLOR_DEFAULT_BG;
    return pen;
}

std::string utf8(const std::u32string& glyph) {
    std::string out;
    for (const char32_t c : glyph) {
        base::append_utf8(out, c);
    }
    return out;
}

std::string glyph_bytes(const Cell& cell) {
    return cell.glyph.empty() ? std::string(" ") : utf8(cell.glyph);
}

std::string csi(const std::string& parameters, char final) {
    return std::string(kCsi) + parameters + final;
}

// The parameter that sets this colour, or nothing where the entry cannot.
std::optional<std::string> colour_parameter(const VTermColor& colour, bool foreground,
                                            const TerminalEntry& entry) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return foreground ? std::optional<std::string>("39") : std::nullopt;
    }
    if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return foreground ? std::nullopt : std::optional<std::string>("49");
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour)) {
        return std::nullopt;
    }
    const std::string& parameter = (foreground ? entry.fg : entry.bg).at(colour.indexed.idx);
    return parameter.empty() ? std::nullopt : std::optional<std::string>(parameter);
}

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
std::optional<std::string> reset_to(const Pen& to, const TerminalEntry& entry) {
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
    if (!VTERM_COLOR_IS_DEFAULT_FG(&to.fg)) {
        const auto fg = colour_parameter(to.fg, true, entry);
        if (!fg) {
            return std::nullopt;
        }
        add(parameters, *fg);
    }
    if (!VTERM_COLOR_IS_DEFAULT_BG(&to.bg)) {
        const auto bg = colour_parameter(to.bg, false, entry);
        if (!bg) {
            return std::nullopt;
        }
        add(parameters, *bg);
    }
    return parameters.empty() ? csi("", 'm') : csi("0;" + parameters, 'm');
}

// Only what changes.
std::optional<std::string> change_to(const Pen& from, const Pen& to, const TerminalEntry& entry) {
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
    if (!same_colour(from.fg, to.fg)) {
        const auto fg = colour_parameter(to.fg, true, entry);
        if (!fg) {
            return std::nullopt;
        }
        add(parameters, *fg);
    }
    if (!same_colour(from.bg, to.bg)) {
        const auto bg = colour_parameter(to.bg, false, entry);
        if (!bg) {
            return std::nullopt;
        }
        add(parameters, *bg);
    }
    return parameters.empty() ? std::string() : csi(parameters, 'm');
}

std::string number(int n) {
    return std::to_string(n);
}

std::string repeated(const std::string& bytes, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += bytes;
    }
    return out;
}

void keep_shorter(std::optional<std::string>& best, std::optional<std::string> candidate) {
    if (candidate && (!best || candidate->size() < best->size())) {
        best = std::move(candidate);
    }
}

// Paints cells from a model of what the terminal shows, cell by cell in
// reading order, choosing at each step the fewest bytes.
class Painter {
  public:
    // What a glyph in the last column does to the next one.
    enum class Wrap { on, off, unknown };

    Painter(const TerminalEntry& entry, Screen start, bool pen_known, bool cursor_known, Wrap wrap)
        : entry_(entry),
          model_(std::move(start)),
          pen_(pen_known ? model_.pen : default_pen()),
          pen_known_(pen_known),
          cursor_known_(cursor_known),
          row_(model_.cursor_row),
          column_(model_.cursor_column),
          wrap_(wrap) {}

    std::string& out() { return out_; }

    // Erases the whole screen in its most frequent blank background.
    void erase_all(const Screen& wanted) {
        std::map<std::string, std::pair<int, VTermColor>> counts;
        for (const Cell& cell : wanted.cells) {
            if (cell.blank() && erase_pen(cell.shown_bg())) {
                auto& [count, colour] = counts[colour_key(cell.shown_bg())];
                ++count;
                colour = cell.shown_bg();
            }
        }
        VTermColor background = default_pen().bg;
        int most = 0;
        for (const auto& [key, entry] : counts) {
            if (entry.first > most) {
                most = entry.first;
                background = entry.second;
            }
        }
        use_pen(*erase_pen(background));
        out_ += csi("2", 'J');
        for (Cell& cell : model_.cells) {
            cell = blank_in(background);
        }
    }

    void show_cursor(bool visible) {
        out_ += visible ? runtime::control::kShowCursor : runtime::control::kHideCursor;
        model_.cursor_visible = visible;
    }

    void paint(const Screen& wanted) {
        for (const Cell& cell : wanted.cells) {
            if (cell.width != 1) {
                throw std::runtime_error("a glyph of width " + number(cell.width) +
                                         " on the screen: the encoder draws only single cells");
            }
        }
        int i = 0;
        while (i < kCells) {
            if (clean(wanted, i)) {
                ++i;
                continue;
            }
            if (erase_rest_of_row(wanted, i)) {
                i = (i / kColumns + 1) * kColumns;
                continue;
            }
            move_to(i / kColumns, i % kColumns, true);
            i = paint_run(wanted, i);
        }
        if (model_.cursor_visible != wanted.cursor_visible) {
            show_cursor(wanted.cursor_visible);
        }
        if (wanted.cursor_visible) {
            move_to(wanted.cursor_row, wanted.cursor_column, false);
        }
    }

  private:
    static std::string colour_key(const VTermColor& colour) {
        if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) {
            return "d" + number(colour.type & VTERM_COLOR_DEFAULT_MASK);
        }
        if (VTERM_COLOR_IS_INDEXED(&colour)) {
            return "i" + number(colour.indexed.idx);
        }
        return "r" + number(colour.rgb.red) + "," + number(colour.rgb.green) + "," +
               number(colour.rgb.blue);
    }

    static Cell blank_in(const VTermColor& background) {
        Cell cell;
        cell.pen = default_pen();
        cell.pen.bg = background;
        return cell;
    }

    bool clean(const Screen& wanted, int i) const {
        return looks_same(model_.cells[static_cast<std::size_t>(i)],
                          wanted.cells[static_cast<std::size_t>(i)]);
    }

    // A pen an erase paints this background with: no attribute that an
    // erase might carry, and, without bce, only the default background.
    std::optional<Pen> erase_pen(const VTermColor& background) const {
        if (!entry_.back_colour_erase && !VTERM_COLOR_IS_DEFAULT_BG(&background)) {
            return std::nullopt;
        }
        if (!colour_parameter(background, false, entry_)) {
            return std::nullopt;
        }
        Pen pen = pen_known_ ? pen_ : default_pen();
        pen.bg = background;
        pen.reverse = false;
        pen.underline = 0;
        pen.strike = false;
        return pen;
    }

    std::optional<std::string> pen_bytes(const Pen& to) const {
        std::optional<std::string> best = reset_to(to, entry_);
        if (pen_known_) {
            keep_shorter(best, change_to(pen_, to, entry_));
        }
        return best;
    }

    void use_pen(const Pen& to) {
        const auto bytes = pen_bytes(to);
        if (!bytes) {
            throw std::runtime_error("a pen the entry " + entry_.name + " cannot set");
        }
        out_ += *bytes;
        pen_ = to;
        pen_known_ = true;
    }

    static bool pen_draws(const Pen& pen, const Cell& wanted) {
        Cell drawn = wanted;
        drawn.pen = pen;
        return looks_same(drawn, wanted);
    }

    // The cheapest pen that draws the cell, and its bytes.
    std::pair<Pen, std::string> pen_for(const Cell& wanted) const {
        if (pen_known_ && pen_draws(pen_, wanted)) {
            return {pen_, {}};
        }
        std::vector<Pen> candidates{wanted.pen};
        if (wanted.blank()) {
            const Pen base = pen_known_ ? pen_ : default_pen();
            for (const bool reverse : {false, true}) {
                for (const bool from_default : {false, true}) {
                    Pen pen = from_default ? default_pen() : base;
                    pen.underline = 0;
                    pen.strike = false;
                    pen.reverse = reverse;
                    (reverse ? pen.fg : pen.bg) = wanted.shown_bg();
                    candidates.push_back(pen);
                }
            }
        }
        std::optional<std::pair<Pen, std::string>> best;
        for (const Pen& pen : candidates) {
            const auto bytes = pen_bytes(pen);
            if (bytes && pen_draws(pen, wanted) && (!best || bytes->size() < best->second.size())) {
                best = {pen, *bytes};
            }
        }
        if (!best) {
            throw std::runtime_error("a cell whose colours the entry " + entry_.name +
                                     " cannot set");
        }
        return *best;
    }

    // Horizontal moves within a row from a known column.
    std::optional<std::string> horizontal(int from, int to) const {
        if (from == to) {
            return std::string();
        }
        std::optional<std::string> best;
        if (to == 0) {
            best = "\r";
        }
        if (entry_.to_column) {
            keep_shorter(best, csi(number(to + 1), 'G'));
        }
        if (to > from && entry_.right) {
            keep_shorter(best, csi(to - from == 1 ? "" : number(to - from), 'C'));
        }
        if (to > 0 && entry_.right) {
            keep_shorter(best, "\r" + csi(to == 1 ? "" : number(to), 'C'));
        }
        if (to < from) {
            if (entry_.left) {
                keep_shorter(best, csi(from - to == 1 ? "" : number(from - to), 'D'));
            }
            if (!entry_.left1.empty() && from - to <= 4) {
                keep_shorter(best, repeated(entry_.left1, from - to));
            }
        }
        return best;
    }

    // Vertical moves that keep the column.
    std::optional<std::string> vertical(int from, int to) const {
        if (from == to) {
            return std::string();
        }
        std::optional<std::string> best;
        if (entry_.to_row) {
            best = csi(number(to + 1), 'd');
        }
        if (to > from) {
            if (entry_.down) {
                keep_shorter(best, csi(to - from == 1 ? "" : number(to - from), 'B'));
            }
            if (entry_.down1 == "\n" && to - from <= 4) {
                keep_shorter(best, repeated(entry_.down1, to - from));
            }
        } else {
            if (entry_.up) {
                keep_shorter(best, csi(from - to == 1 ? "" : number(from - to), 'A'));
            }
            if (!entry_.up1.empty() && from - to <= 4) {
                keep_shorter(best, repeated(entry_.up1, from - to));
            }
        }
        return best;
    }

    std::string move_bytes(int row, int column) const {
        std::string best = csi(row == 0 && column == 0 ? ""
                               : column == 0           ? number(row + 1)
                                                       : number(row + 1) + ";" + number(column + 1),
                               'H');
        if (!cursor_known_) {
            return best;
        }
        const auto consider = [&](const std::optional<std::string>& first,
                                  const std::optional<std::string>& second) {
            if (first && second && first->size() + second->size() < best.size()) {
                best = *first + *second;
            }
        };
        if (pending_wrap_) {
            // Only a carriage return is sure to clear the pending wrap the same
            // way everywhere.
            consider(std::string("\r"), [&] {
                const auto down = vertical(row_, row);
                const auto across = horizontal(0, column);
                return down && across ? std::optional<std::string>(*down + *across) : std::nullopt;
            }());
            return best;
        }
        if (row_ == row && column_ == column) {
            return {};
        }
        consider(vertical(row_, row), horizontal(column_, column));
        return best;
    }

    // Moves the cursor; for a glyph to be written, a pending wrap to the
    // start of the next row needs no move.
    void move_to(int row, int column, bool for_glyph) {
        if (for_glyph && wrap_ == Wrap::on && cursor_known_ && pending_wrap_ && column == 0 &&
            row == row_ + 1) {
            return;
        }
        out_ += move_bytes(row, column);
        row_ = row;
        column_ = column;
        cursor_known_ = true;
        pending_wrap_ = false;
    }

    // After the writing of `count` cells from the cursor.
    void advance(int count) {
        column_ += count;
        if (column_ >= kColumns) {
            // Without the wrap, the cursor stays on the last column; where the
            // mode is not known, only moves that do the same in both ways
            // follow (see move_bytes).
            column_ = kColumns - 1;
            pending_wrap_ = wrap_ != Wrap::off;
        }
    }

    // Writes the glyph at the cursor, then repeats it along the row while the
    // next cells want the same look and a repeat is shorter. The next cell
    // to look at.
    int put(const Screen& wanted, int i) {
        if (pending_wrap_) {
            ++row_;
            column_ = 0;
            pending_wrap_ = false;
        }
        const Cell& cell = wanted.cells[static_cast<std::size_t>(i)];
        const auto [pen, bytes] = pen_for(cell);
        out_ += bytes;
        pen_ = pen;
        pen_known_ = true;
        const std::string glyph = glyph_bytes(cell);
        out_ += glyph;
        Cell drawn = cell;
        drawn.pen = pen;
        model_.cells[static_cast<std::size_t>(i)] = drawn;
        int next = i + 1;
        if (entry_.repeat && cell.glyph.size() <= 1) {
            int same = 0;
            while (i % kColumns + same + 1 < kColumns &&
                   looks_same(drawn, wanted.cells[static_cast<std::size_t>(i) +
                                                  static_cast<std::size_t>(same) + 1])) {
                ++same;
            }
            // libvterm, which proves the string, leaves a repeat that ends
            // one short of the last column waiting to wrap, as no terminal
            // does: such a repeat stops a cell earlier.
            if (i % kColumns + same == kColumns - 2) {
                --same;
            }
            const std::string rep = csi(same == 1 ? "" : number(same), 'b');
            if (same > 0 && rep.size() < glyph.size() * static_cast<std::size_t>(same)) {
                out_ += rep;
                for (int k = i + 1; k <= i + same; ++k) {
                    model_.cells[static_cast<std::size_t>(k)] = drawn;
                }
                next = i + same + 1;
            }
        }
        advance(next - i);
        return next;
    }

    // The next glyph goes to this cell: the cursor is on it, or waits to
    // wrap to it.
    bool writes_at(int i) const {
        if (pending_wrap_) {
            return wrap_ == Wrap::on && i % kColumns == 0 && i / kColumns == row_ + 1;
        }
        return i / kColumns == row_ && i % kColumns == column_;
    }

    // Glyphs from the cursor while they are wanted, or while writing the
    // cells between is shorter than a move over them.
    int paint_run(const Screen& wanted, int i) {
        i = put(wanted, i);
        while (i < kCells) {
            if (!writes_at(i)) {
                return i;
            }
            if (!clean(wanted, i)) {
                if (i % kColumns == 0 && erase_rest_of_row_helps(wanted, i)) {
                    return i;
                }
                i = put(wanted, i);
                continue;
            }
            int next = i;
            while (next < kCells && next / kColumns == i / kColumns && clean(wanted, next)) {
                ++next;
            }
            if (next == kCells || next / kColumns != i / kColumns) {
                return next;
            }
            std::size_t through = 0;
            for (int k = i; k < next; ++k) {
                const Cell& cell = wanted.cells[static_cast<std::size_t>(k)];
                if (!pen_draws(pen_, cell)) {
                    return next;
                }
                through += glyph_bytes(cell).size();
            }
            if (through > move_bytes(next / kColumns, next % kColumns).size()) {
                return next;
            }
            while (i < next) {
                i = put(wanted, i);
            }
        }
        return i;
    }

    // From this cell to the end of its row every wanted cell is a blank of
    // one background that an erase paints, and at least three need it.
    std::optional<VTermColor> erasable_rest(const Screen& wanted, int i) const {
        if (!entry_.clear_to_end) {
            return std::nullopt;
        }
        const Cell& first = wanted.cells[static_cast<std::size_t>(i)];
        if (!first.blank() || !erase_pen(first.shown_bg())) {
            return std::nullopt;
        }
        int dirty = 0;
        const int end = (i / kColumns + 1) * kColumns;
        for (int k = i; k < end; ++k) {
            const Cell& cell = wanted.cells[static_cast<std::size_t>(k)];
            if (!cell.blank() || !same_colour(cell.shown_bg(), first.shown_bg())) {
                return std::nullopt;
            }
            dirty += clean(wanted, k) ? 0 : 1;
        }
        return dirty >= 3 ? std::optional<VTermColor>(first.shown_bg()) : std::nullopt;
    }

    bool erase_rest_of_row_helps(const Screen& wanted, int i) const {
        return erasable_rest(wanted, i).has_value();
    }

    bool erase_rest_of_row(const Screen& wanted, int i) {
        const auto background = erasable_rest(wanted, i);
        if (!background) {
            return false;
        }
        move_to(i / kColumns, i % kColumns, false);
        use_pen(*erase_pen(*background));
        out_ += csi("", 'K');
        const int end = (i / kColumns + 1) * kColumns;
        for (int k = i; k < end; ++k) {
            model_.cells[static_cast<std::size_t>(k)] = blank_in(*background);
        }
        return true;
    }

    const TerminalEntry& entry_;
    Screen model_;
    std::string out_;
    Pen pen_;
    bool pen_known_;
    bool cursor_known_;
    bool pending_wrap_ = false;
    int row_;
    int column_;
    Wrap wrap_;
};

// A terminal left in disorder: glyphs and colours about, a pen of every
// attribute, the cursor hidden in the middle (its modes as the entry has
// them).
const std::string kDisorder = std::string(kCsi) + "1;3;4;5;7;9;31;42mdisorder" + std::string(kCsi) +
                              "12;30Hmore of it" + std::string(kCsi) + "25;70Hend" +
                              std::string(runtime::control::kHideCursor) + std::string(kCsi) +
                              "8;8H";

void prove(const Emulator& replay, const Screen& wanted, const TerminalEntry& entry,
           std::string_view what) {
    if (const auto difference = first_difference(replay.screen(), wanted)) {
        throw std::runtime_error("the smallest " + std::string(what) + " for " + entry.name +
                                 " does not paint the same screen: " + *difference);
    }
}

}  // namespace

std::string paint_screen(const Screen& wanted, const TerminalEntry& entry) {
    // The wrap at the last column is the entry's own (am, xenl), which a
    // program may rely on as the terminal's setting.
    Painter painter(entry, Screen{}, false, false,
                    entry.wraps ? Painter::Wrap::on : Painter::Wrap::unknown);
    painter.show_cursor(wanted.cursor_visible);
    painter.erase_all(wanted);
    painter.paint(wanted);
    return painter.out();
}

std::string paint_change(const Screen& before, const Screen& wanted, const TerminalEntry& entry) {
    // A cursor in the last column may be waiting to wrap, which the screen
    // does not tell: it is taken as unknown.
    Painter painter(entry, before, true, before.cursor_column < kColumns - 1,
                    before.autowrap ? Painter::Wrap::on : Painter::Wrap::off);
    painter.paint(wanted);
    return painter.out();
}

std::size_t proven_screen_bytes(std::string_view program_bytes, const TerminalEntry& entry) {
    const Screen wanted = screen_after(program_bytes);
    const std::string minimal = paint_screen(wanted, entry);
    Emulator fresh;
    fresh.feed(minimal);
    prove(fresh, wanted, entry, "frame");
    Emulator disordered;
    disordered.feed(kDisorder);
    disordered.feed(minimal);
    prove(disordered, wanted, entry, "frame");
    return minimal.size();
}

std::size_t proven_change_bytes(std::string_view before, std::string_view after,
                                const TerminalEntry& entry) {
    Emulator replay;
    replay.feed(before);
    const Screen start = replay.screen();
    const Screen wanted = screen_after(std::string(before) + std::string(after));
    const std::string minimal = paint_change(start, wanted, entry);
    replay.feed(minimal);
    prove(replay, wanted, entry, "change");
    return minimal.size();
}

}  // namespace bench
