#pragma once

#include <vterm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// The pen a terminal draws with: colours and attributes.
struct Pen {
    VTermColor fg{};
    VTermColor bg{};
    bool bold = false;
    int underline = 0;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    bool strike = false;
};

// One cell as the terminal shows it: its glyph (code points, empty for a
// blank), its width and the pen it was drawn with.
struct Cell {
    std::u32string glyph;
    int width = 1;
    Pen pen;

    // Nothing on it but its background: no glyph, no line through or under.
    bool blank() const;
    // The colours as they show, the reverse attribute applied.
    const VTermColor& shown_fg() const { return pen.reverse ? pen.bg : pen.fg; }
    const VTermColor& shown_bg() const { return pen.reverse ? pen.fg : pen.bg; }
};

bool same_colour(const VTermColor& a, const VTermColor& b);
// The two cells look the same: the same glyph in the same shown colours and
// attributes; of a blank only its shown background counts.
bool looks_same(const Cell& a, const Cell& b);

// What an 80 x 25 terminal shows: its cells, its cursor, and the pen it
// would draw the next glyph with.
struct Screen {
    std::vector<Cell> cells = std::vector<Cell>(static_cast<std::size_t>(kRows * kColumns));
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
    // Whether a glyph in the last column wraps the next one to the next row
    // (DECAWM, mode 7).
    bool autowrap = true;
    Pen pen;

    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)];
    }
};

// The DEC private modes of line wrap and of bracketed paste.
inline constexpr int kAutoWrapMode = 7;
inline constexpr int kBracketedPasteMode = 2004;

// Whether the last switch of the DEC private mode `mode` in `bytes` set it,
// in a sequence of its own or among others (ESC [ ? 25;7 h); none where
// nothing switches it.
std::optional<bool> last_private_mode(std::string_view bytes, int mode);

// A terminal emulator (libvterm with its screen, the alternate screen
// included) that takes bytes and shows the cells.
class Emulator {
  public:
    Emulator();
    void feed(std::string_view bytes);
    Screen screen() const;

  private:
    static int set_property(VTermProp property, VTermValue* value, void* user);

    std::unique_ptr<VTerm, void (*)(VTerm*)> terminal_;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
};

// The screen a fresh terminal shows after these bytes.
Screen screen_after(std::string_view bytes);

// Where the two screens differ ("row 3, column 12: ..."), or nothing.
std::optional<std::string> first_difference(const Screen& got, const Screen& wanted);

}  // namespace bench
