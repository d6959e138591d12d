/*
 * Plays terminal output into libvterm and reads back what a viewer would see, so that two outputs
 * can be compared by their look instead of their bytes. Emulator::feed passes the bytes on and
 * follows the wrap mode itself, while set_property catches the cursor's visibility as libvterm
 * reports it. Emulator::screen then gathers cells, cursor, pen and these two flags into a Screen.
 * screen_after does this in one step on a new emulator, and first_difference names the first place
 * where two screens part.
 */
#include "bench/screen_cells.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "bench/sequences.h"

namespace bench {

// An underline or a strike shows even without a glyph, so such a cell is not blank.
bool Cell::blank() const {
    return (glyph.empty() || glyph == U" ") && pen.underline == 0 && !pen.strike;
}

// Compares colours as they were set, not as a palette would show them: an indexed colour never
// equals an RGB one, even if both look alike.
bool same_colour(const VTermColor& a, const VTermColor& b) {
    const auto defaults = VTERM_COLOR_DEFAULT_MASK;
    if ((a.type & defaults) != (b.type & defaults)) {
        return false;
    }
    // Two defaults of the same kind are equal whatever index or RGB value they carry, so this
    // comes before those values are read. The bits tell default foreground from default
    // background, and the test above has already parted them.
    if ((a.type & defaults) != 0) {
        return true;
    }
    if (VTERM_COLOR_IS_INDEXED(&a) != VTERM_COLOR_IS_INDEXED(&b)) {
        return false;
    }
    if (VTERM_COLOR_IS_INDEXED(&a)) {
        return a.indexed.idx == b.indexed.idx;
    }
    return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// Between blank cells only the background can be seen: a space written in bold red equals an
// erased cell on the same background. Other cells compare by the colours shown, so pen.reverse is
// not compared by itself.
bool looks_same(const Cell& a, const Cell& b) {
    if (a.blank() || b.blank()) {
        return a.blank() && b.blank() && same_colour(a.shown_bg(), b.shown_bg());
    }
    return a.glyph == b.glyph && a.width == b.width && same_colour(a.shown_fg(), b.shown_fg()) &&
           same_colour(a.shown_bg(), b.shown_bg()) && a.pen.bold == b.pen.bold &&
           a.pen.underline == b.pen.underline && a.pen.italic == b.pen.italic &&
           a.pen.blink == b.pen.blink && a.pen.strike == b.pen.strike;
}

Emulator::Emulator() : terminal_(vterm_new(kRows, kColumns), vterm_free) {
    if (!terminal_) {
        throw std::runtime_error("cannot make the terminal emulator");
    }
    // Set before the reset below, which picks the character encodings by it.
    vterm_set_utf8(terminal_.get(), 1);
    screen_ = vterm_obtain_screen(terminal_.get());
    // Without this libvterm ignores a program's switch to the alternate screen.
    vterm_screen_enable_altscreen(screen_, 1);
    // Static because libvterm keeps the pointer and does not copy the table.
    static const VTermScreenCallbacks callbacks{.damage = nullptr,
                                                .moverect = nullptr,
                                                .movecursor = nullptr,
                                                .settermprop = set_property,
                                                .bell = nullptr,
                                                .resize = nullptr,
                                                .sb_pushline = nullptr,
                                                .sb_popline = nullptr};
    // Registered before the reset, so that the properties the reset sets already reach
    // set_property. libvterm holds `this` from here on, so the emulator must stay at its address.
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

int Emulator::set_property(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) {
        static_cast<Emulator*>(user)->cursor_visible_ = value->boolean != 0;
    }
    // A callback that returns 0 makes libvterm drop the change, so properties that are not
    // followed here are accepted too.
    return 1;
}

// Finds the last h or l sequence that names the mode, also among several: in ESC [ ? 1 ; 25 h,
// mode 25 is on. Numbers are compared whole, so 12 does not match mode 1. The result is empty if
// no sequence names the mode.
std::optional<bool> last_private_mode(std::string_view bytes, int mode) {
    std::optional<bool> last;
    for (std::size_t at = bytes.find(sequences::kPrivateMode); at != std::string_view::npos;
         at = bytes.find(sequences::kPrivateMode, at + 1)) {
        std::size_t end = at + sequences::kPrivateMode.size();
        bool names_mode = false;
        int parameter = 0;
        for (; end < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 || bytes[end] == ';');
             ++end) {
            if (bytes[end] == ';') {
                names_mode = names_mode || parameter == mode;
                parameter = 0;
            } else {
                parameter = parameter * 10 + (bytes[end] - '0');
            }
        }
        // The last number has no semicolon after it, so it is compared here.
        names_mode = names_mode || parameter == mode;
        // A sequence cut off by the end of the bytes, or one with another final byte, switches
        // nothing.
        if (end < bytes.size() && names_mode && (bytes[end] == 'h' || bytes[end] == 'l')) {
            last = bytes[end] == 'h';
        }
    }
    return last;
}

void Emulator::feed(std::string_view bytes) {
    // libvterm keeps the wrap mode to itself: its switches are followed here,
    // after the last full reset (ESC c), which turns it on.
    const std::size_t reset = bytes.rfind(sequences::kFullReset);
    if (reset != std::string_view::npos) {
        autowrap_ = true;
    }
    // Switches before the reset no longer count: wrap off and then ESC c leaves it on, the other
    // order leaves it off. The bytes of one call are scanned by themselves, so a switch must lie
    // whole within one call.
    const std::string_view after_reset =
        reset == std::string_view::npos ? bytes : bytes.substr(reset);
    // The condition asks whether a switch was found, not which way it went; with none, autowrap_
    // keeps its value from earlier calls.
    if (const std::optional<bool> wrap = last_private_mode(after_reset, kAutoWrapMode)) {
        autowrap_ = *wrap;
    }
    vterm_input_write(terminal_.get(), bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

namespace {

Pen pen_of(const VTermScreenCell& cell) {
    return {.fg = cell.fg,
            .bg = cell.bg,
            .bold = cell.attrs.bold != 0,
            .underline = static_cast<int>(cell.attrs.underline),
            .italic = cell.attrs.italic != 0,
            .blink = cell.attrs.blink != 0,
            .reverse = cell.attrs.reverse != 0,
            .strike = cell.attrs.strike != 0};
}

// The pen that the next glyph would get, which need not match any cell. The one union is refilled
// by each call, so its value must be taken before the next, from the member that fits the
// attribute: color, boolean or number.
Pen pen_of(const VTermState* state) {
    Pen pen;
    VTermValue value{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    pen.fg = value.color;
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    pen.bg = value.color;
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
    pen.bold = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
    pen.underline = value.number;
    vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &value);
    pen.italic = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    pen.blink = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
    pen.reverse = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_STRIKE, &value);
    pen.strike = value.boolean != 0;
    return pen;
}

}  // namespace

Screen Emulator::screen() const {
    Screen shown;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, {.row = row, .col = column}, &cell);
            Cell& out = shown.cells[static_cast<std::size_t>(row) * kColumns +
                                    static_cast<std::size_t>(column)];
            for (const uint32_t c : cell.chars) {
                // A glyph is its base character and any combining ones, ended by a zero; e with
                // U+0301 gives two code points. The value -1 marks the right half of a wide glyph,
                // whose own glyph stays empty.
                if (c == 0 || c == static_cast<uint32_t>(-1)) {
                    break;
                }
                out.glyph += static_cast<char32_t>(c);
            }
            out.width = static_cast<unsigned char>(cell.width);
            out.pen = pen_of(cell);
        }
    }
    // Cursor position and pen belong to libvterm's state layer, not to its screen layer, which
    // holds the cells.
    const VTermState* state = vterm_obtain_state(terminal_.get());
    VTermPos cursor{};
    vterm_state_get_cursorpos(state, &cursor);
    shown.cursor_row = cursor.row;
    shown.cursor_column = cursor.col;
    shown.cursor_visible = cursor_visible_;
    shown.autowrap = autowrap_;
    shown.pen = pen_of(state);
    return shown;
}

Screen screen_after(std::string_view bytes) {
    // A new emulator starts from a full reset, so the bytes must hold the output from its
    // beginning.
    Emulator emulator;
    emulator.feed(bytes);
    return emulator.screen();
}

// Cells are checked first, row by row, so a cursor difference is reported only when the cells look
// the same. Rows and columns count from 0. The position counts even for a hidden cursor, while the
// pen and the wrap mode are not compared.
std::optional<std::string> first_difference(const Screen& got, const Screen& wanted) {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (!looks_same(got.at(row, column), wanted.at(row, column))) {
                return "row " + std::to_string(row) + ", column " + std::to_string(column) +
                       " differs";
            }
        }
    }
    if (got.cursor_visible != wanted.cursor_visible) {
        return std::string("the cursor's visibility differs");
    }
    if (got.cursor_row != wanted.cursor_row || got.cursor_column != wanted.cursor_column) {
        return "the cursor is at row " + std::to_string(got.cursor_row) + ", column " +
               std::to_string(got.cursor_column) + ", not at row " +
               std::to_string(wanted.cursor_row) + ", column " +
               std::to_string(wanted.cursor_column);
    }
    return std::nullopt;
}

}  // namespace bench
