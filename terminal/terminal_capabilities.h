#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/control_sequences.h"

namespace runtime {

// How the sixteen colours are named to the terminal.
enum class Palette : std::uint8_t {
    // As its colours 0-15 (the ANSI colour codes), which the terminal's
    // theme gives their shades.
    Theme,
    // As the nearest colours of the fixed part of the 256-colour palette
    // (16-255), which themes leave alone.
    Fixed256,
    // As their VGA values, in direct (24-bit) colour.
    Direct,
};

// What the user's terminal can do and how it is told, from terminfo, with
// xterm's sequences where terminfo has no entry.
struct TerminalCapabilities {
    // 16 for a terminal that takes the bright colour codes, whatever its
    // entry counts.
    int colours = 8;
    // How the colours are sent: the theme's sixteen where the terminal has no
    // more or the user asks for them.
    Palette palette = Palette::Theme;
    // Switching to the alternate screen and back; empty where there is none
    // (the Linux console), and then the screen is cleared on the way out.
    std::string enter_alternate_screen{control::kEnterAlternateScreen};
    std::string leave_alternate_screen{control::kLeaveAlternateScreen};
    std::string hide_cursor{control::kHideCursor};
    std::string show_cursor{control::kShowCursor};
    // Mouse reports in the SGR form (1006), which knows every column and
    // which button was released; without it the terminal sends X10 reports.
    bool sgr_mouse = false;
    // Why the forms cannot be shown on this terminal, when they cannot: TERM
    // unset, "dumb", or an entry without cursor addressing. A TERM without an
    // entry is taken to be xterm-like.
    std::optional<std::string> unusable;

    // Writing the screen. Blanks erased in the background colour (bce, with
    // ECH as ESC [ n X); repeating the last character (rep, as ESC [ n b).
    bool erases_in_background = false;
    bool repeats_characters = false;
    // Whether an erased end of a row is kept as the row's cells: not in
    // tmux, which leaves it out of what it captures of a pane (as after ECH),
    // so there a row's last cell is written rather than erased.
    bool keeps_erased_row_ends = true;
    // Whether the switch to the alternate screen may be ignored (GNU screen
    // without altscreen): the session's screen is then cleared before it is
    // left for a next program, so that no part of a form goes up into the
    // scrollback.
    bool alternate_screen_may_be_ignored = false;
    // The line-drawing set: terminfo's acsc (pairs of a VT100 graphic
    // character and the character showing it in the set), and the strings
    // that make the set available (enacs), enter it (smacs) and leave it
    // (rmacs). Empty where the entry has none.
    std::string line_drawing_set;
    std::string enable_line_drawing;
    std::string enter_line_drawing;
    std::string leave_line_drawing;

    // From the terminfo entry of TERM (or of `term` when given). Falls back
    // to the defaults above when there is no entry.
    static TerminalCapabilities from_terminfo(int fd, const char* term = nullptr);
    // Why a terminal of type `term` cannot be used, from whether terminfo has
    // an entry for it and whether the entry can place the cursor.
    static std::optional<std::string> unusable_terminal(const char* term, bool has_entry,
                                                        bool cursor_addressing);
    // The palette of a terminal of type `term` whose entry counts `colours`
    // and whose entry has (`direct_entry`: the RGB or Tc capability) or
    // whose environment claims (`colorterm`: COLORTERM's value) direct
    // colour; `requested` is the user's INSTALLER_COLOURS, where "16" asks
    // for the theme's colours. Null pointers count as unset.
    static Palette choose_palette(const char* term, int colours, bool direct_entry,
                                  const char* colorterm, bool inside_tmux, const char* requested);
    // The part of terminfo's acsc that a terminal of type `term` is trusted
    // with: all of it, except in the screen and tmux families, whose entries
    // promise arrows and a block that the terminal outside them may not have;
    // there only the VT100 lines and the checkerboard.
    static std::string trusted_line_drawing(const char* term, std::string_view acsc);
    // The decisions that do not need terminfo, from what it said.
    static TerminalCapabilities from_entries(const char* term, int colours, const char* smcup,
                                             const char* rmcup, const char* civis,
                                             const char* cnorm, const char* kmous,
                                             bool inside_tmux);
};

}  // namespace runtime
