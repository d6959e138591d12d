#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/colour.h"
#include "screen/display_charset.h"
#include "screen/screen_buffer.h"
#include "terminal/screen_view.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_session.h"

namespace runtime::terminal {

// How a pen names its colours in SGR.
enum class PenColours : std::uint8_t {
    Codes,    // ANSI colour codes: 30-37/90-97 and 40-47/100-107
    Indexed,  // 256-colour palette indexes (38;5 and 48;5)
    Direct,   // 0xRRGGBB (38;2 and 48;2)
};

// The SGR colour state of one cell as the terminal is told it: the
// foreground and background as `kind` names them, bold, and reverse video,
// which shows the foreground as the background and the other way round.
struct Pen {
    int fore = 37;
    int back = 40;
    bool bold = false;
    PenColours kind = PenColours::Codes;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

// The pen showing DOS colours on a terminal of `colours` colours: with 16 or
// more, the bright colours by the aixterm codes; with fewer, a bright
// foreground as bold and a bright background as its dark counterpart, apart
// from the pairs that would then merge with another.
Pen pen_for(Colour fore, Colour back, int colours);
// The same with the palette's colours: the theme's as above, the nearest of
// the fixed 256-colour palette, or the VGA values in direct colour.
Pen pen_for(Colour fore, Colour back, int colours, Palette palette);

// Writes the screen to a terminal as escape sequences, sending only the
// cells that changed since the last frame, and keeps track of what the
// terminal shows, where its cursor is and which colours are set.
class TerminalOutput {
  public:
    TerminalOutput(DisplayCharset charset, const TerminalCapabilities& capabilities);
    // With no other capability than the colours, the theme's.
    TerminalOutput(DisplayCharset charset, int colours);

    // The bytes that turn what the terminal shows into the rows of `next`
    // that the view shows, where it places them: nothing when nothing
    // changed; after invalidate() or with another view, a cleared terminal
    // and every cell shown. On a terminal of `terminal`'s size that the view
    // covers whole, and that erases in the background colour, the clear is
    // in the colours of the screen's commonest blank, which then need not be
    // written; elsewhere it is in the terminal's own colours.
    std::string frame(const ScreenBuffer& next, const ScreenView& view = {},
                      TerminalSize terminal = {});
    // Forgets what the terminal shows (after a resize, a child process, a
    // notice drawn over it).
    void invalidate();
    // Like invalidate(), for the terminal's own screen with nothing of the
    // forms on it (its lines gone up into the scrollback), its colours set
    // to the terminal's own where `default_colours`: the next frame paints
    // every cell without clearing the whole screen first, which would push
    // an empty page into some terminals' scrollback.
    void invalidate_blank(bool default_colours);
    // The terminal's cursor was hidden (by the session's modes).
    void cursor_hidden();
    // The terminal's cursor shows and is left alone until the writer next
    // forgets the modes: the frames drawn meanwhile are the last before the
    // next program, which gets the cursor as it was given to a child.
    void leave_cursor_shown();
    // The bytes that put the cursor at the terminal's top-left: none where
    // the writer knows it stands there.
    std::string home();
    // Forgets the colours, the cursor's place and whether it shows, but not
    // what the cells show (after a child process that left them as they were).
    void forget_modes();

  private:
    bool view_fills(TerminalSize terminal) const;
    std::vector<Cell> erase_cells(const ScreenBuffer& next) const;
    // The frame, on a terminal erased with `erase` first where given.
    std::string draw(const ScreenBuffer& next, const std::optional<Cell>& erase);
    void erase_with(std::string& out, const Cell& cell, bool known_blank);
    // A way from the cursor to a cell: a part along the row and one across
    // the rows, or CUP.
    struct Move {
        enum class Along : std::uint8_t {
            None,
            Forward,        // CUF
            Back,           // CUB
            Backspaces,     // BS, one a cell
            Column,         // CHA
            Return,         // CR, to the first column
            ReturnForward,  // CR and CUF
        };
        enum class Across : std::uint8_t { None, LineFeeds, Down, Up, Row };
        bool position = false;  // CUP alone
        Along along = Along::None;
        Across across = Across::None;
        int cost = 0;
    };
    Move cheapest_move(Point to) const;
    void move_to(std::string& out, int x, int y, const ScreenBuffer& next);
    void go_to(std::string& out, Point to);
    // Whether the cell may be drawn with the pen of its colours swapped, in
    // reverse video.
    bool may_reverse(int x, int y, const Pen& pen) const;
    // `exact`: in the cell's own pen (or its mirror), also for a blank.
    void put_cell(std::string& out, int x, int y, const Cell& cell, bool exact = false);
    bool put_run(std::string& out, int x, int y, const Cell& cell, int count);
    bool erases_as_run(std::string_view glyph) const;
    bool repeats_as_run(const Cell& cell, std::string_view glyph) const;
    Pen pen_of(const Cell& cell) const;
    // The pen `pen`, or where `mirrored` the same colours swapped and
    // reversed, whichever is the shorter change from the terminal's pen.
    // `then`, where known, is the pen of the cell drawn next, which the
    // choice takes into account.
    // For a blank (`blank`), whose foreground does not show, any pen of its
    // background will do.
    void set_pen(std::string& out, const Pen& pen, bool mirrored = false,
                 const std::optional<Pen>& then = std::nullopt, bool blank = false,
                 bool then_blank = false);
    // The length of the change from `from` (none: the terminal's pen) to `to`.
    std::size_t pen_change_cost(const std::optional<Pen>& from, const Pen& to) const;
    std::string pen_parameters(const std::optional<Pen>& from, const Pen& pen) const;
    // The pen of the cell after (x, y) in its row, where the frame draws it,
    // and whether that cell is a blank.
    std::optional<Pen> next_pen(int x, int y, bool& blank) const;
    // Whether the cell shows no glyph, only its background.
    bool blank(const Cell& cell) const;
    // Whether (x, y) shows `cell` as the user sees it: the same cell, or for
    // a blank off the cursor's cell, a blank of the same background.
    bool shows(int x, int y, const Cell& cell) const;
    static std::size_t index(int x, int y);
    void set_line_drawing(std::string& out, bool on);
    void place_cursor(std::string& out, const std::optional<Point>& cursor,
                      const std::optional<Point>& focus_cell);

    DisplayCharset charset_;
    int colours_;
    Palette palette_;
    bool erases_in_background_;
    bool keeps_erased_row_ends_;
    bool repeats_single_bytes_;
    bool moves_to_column_and_row_;
    bool reverse_video_;
    std::string enable_line_drawing_;
    std::string enter_line_drawing_;
    std::string leave_line_drawing_;
    bool line_drawing_ = false;  // within a frame; every frame ends outside the set
    bool line_drawing_known_ = false;
    std::optional<ScreenBuffer> shown_;  // none: the terminal's content is unknown
    // The blanks of shown_ drawn with a pen of another foreground.
    std::bitset<static_cast<std::size_t>(kScreenWidth) * kScreenHeight> other_fore_;
    bool known_blank_ = false;              // ... but it is blank in its own colours
    ScreenView view_;                       // where shown_ stands on the terminal
    std::optional<Point> terminal_cursor_;  // in screen cells
    std::optional<Pen> pen_;
    bool pen_default_ = false;  // no pen_, but the terminal's own colours, no attributes
    // The cursor's row (in screen cells), also where its column is unknown
    // after the last column.
    std::optional<int> cursor_row_;
    std::optional<bool> cursor_visible_;
    // The cell the frame shows the cursor on, which is drawn in its own
    // colours, never reversed: a cursor may show its cell's colours.
    std::optional<Point> cursor_cell_;
    // Within draw(): the frame, and whether the row drawn is known.
    const ScreenBuffer* drawing_ = nullptr;
    bool row_known_ = false;
    bool cursor_left_shown_ = false;  // shown, and left alone: see leave_cursor_shown()
};

}  // namespace runtime::terminal
