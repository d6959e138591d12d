#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/control_sequences.h"

namespace runtime::terminal {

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

// The terminal behind TERM, as far as the environment names it. A
// multiplexer is the terminal the program talks to, whatever the variables
// of the emulator outside it that it passed on say.
enum class Emulator : std::uint8_t {
    Unknown,          // nothing but TERM: any program that claims that type
    Tmux,             // TMUX set, or TERM of the tmux family
    GnuScreen,        // STY set
    TmuxOrScreen,     // TMUX and STY both set, or TERM of the screen family alone
    Xterm,            // XTERM_VERSION
    Vte,              // VTE_VERSION
    Kitty,            // KITTY_WINDOW_ID
    Konsole,          // KONSOLE_VERSION
    WindowsTerminal,  // WT_SESSION
    ITerm2,           // TERM_PROGRAM=iTerm.app
    AppleTerminal,    // TERM_PROGRAM=Apple_Terminal
    WezTerm,          // TERM_PROGRAM=WezTerm
};

// What the environment says of the terminal: TERM and the variables that
// multiplexers and emulators set. A null pointer is an unset variable.
struct TerminalEnvironment {
    const char* term = nullptr;
    const char* tmux = nullptr;               // TMUX
    const char* sty = nullptr;                // STY
    const char* term_program = nullptr;       // TERM_PROGRAM
    const char* vte_version = nullptr;        // VTE_VERSION
    const char* xterm_version = nullptr;      // XTERM_VERSION
    const char* kitty_window_id = nullptr;    // KITTY_WINDOW_ID
    const char* konsole_version = nullptr;    // KONSOLE_VERSION
    const char* wt_session = nullptr;         // WT_SESSION
    const char* colorterm = nullptr;          // COLORTERM
    const char* requested_colours = nullptr;  // INSTALLER_COLOURS

    // This process's environment, with `term` for TERM where given.
    static TerminalEnvironment of_process(const char* term = nullptr);
};

// What the terminfo entry of TERM claims about writing the screen.
struct EntryClaims {
    int colours = 8;
    // bce, with ech in the ECMA-48 form (ESC [ n X).
    bool erases_in_colour = false;
    // rep in the ECMA-48 form (ESC [ n b).
    bool repeats = false;
    // Direct colour: ncurses' RGB or tmux's Tc.
    bool direct_colour = false;
    // indn in the form of SU (ESC [ n S).
    bool scrolls_up = false;
};

// What the writer sends beyond the VT100 / ECMA-48 core of cursor moves,
// plain erases in the terminal's own colours and the sixteen colour codes.
// An entry promises what xterm does, and many programs claim xterm's entries
// (tmux and GNU screen told xterm-256color, emulators without REP), so each
// is used only where the entry claims it and the emulator behind it is known
// from the environment to do it; the terminal is never asked.
struct Repertoire {
    // The last character repeated (REP, ESC [ n b), after a character of one
    // byte only: tmux 3.3a repeats no character of more bytes. Xterm only.
    bool repeats_single_bytes = false;
    // Erases (ECH, ED) that fill the cells in the current background colour
    // (bce). Not GNU screen (defbce off), nor tmux, whose entry has none.
    bool erases_in_colour = false;
    // Several DEC private modes in one sequence (ESC [ ? 1002;1006;2004 h):
    // wherever the terminal is known, tmux and GNU screen included.
    bool joins_private_modes = false;
    // The whole screen scrolled up by SU (ESC [ n S), with no scrolling
    // margins set, sends the lines that leave its top into the scrollback,
    // in their colours, as line feeds on the last row do: at the hand-over
    // the shell's lines go up by one sequence rather than a move to the last
    // row and a line feed for each. Xterm only, where the entry has indn as
    // SU: xterm was seen to keep the same lines either way; what another
    // terminal keeps of an SU is not known, and there the line feeds go.
    bool scroll_up_keeps_lines = false;
    // How the sixteen colours are named: direct colour where the entry or
    // COLORTERM claims it and GNU screen cannot be the terminal; the fixed
    // part of the 256-colour palette where the entry counts 256; else, and
    // wherever the user sets INSTALLER_COLOURS=16, the theme's.
    Palette palette = Palette::Theme;
};

// What the user's terminal can do and how it is told, from terminfo, with
// xterm's sequences where terminfo has no entry.
struct TerminalCapabilities {
    // 16 for a terminal that takes the bright colour codes, whatever its
    // entry counts.
    int colours = 8;
    // The terminal behind TERM, and what the writer sends beyond the core.
    Emulator emulator = Emulator::Unknown;
    Repertoire repertoire;
    // Switching to the alternate screen and back; empty where there is none
    // (the Linux console), and then the screen is cleared on the way out.
    std::string enter_alternate_screen{control::kEnterAlternateScreen};
    std::string leave_alternate_screen{control::kLeaveAlternateScreen};
    // civis, and what undoes it: cnorm, or only the part of it that shows
    // the cursor where civis does no more than hide it.
    std::string hide_cursor{control::kHideCursor};
    std::string show_cursor{control::kShowCursor};
    // Mouse reports in the SGR form (1006), which knows every column and
    // which button was released; without it the terminal sends X10 reports.
    bool sgr_mouse = false;
    // Why the forms cannot be shown on this terminal, when they cannot: TERM
    // unset, "dumb", or an entry without cursor addressing. A TERM without an
    // entry is taken to be xterm-like.
    std::optional<std::string> unusable;

    // Whether an erased end of a row is kept as the row's cells: not in
    // tmux, which leaves it out of what it captures of a pane (as after ECH),
    // so there a row's last cell is written rather than erased.
    bool keeps_erased_row_ends = true;
    // Cursor moves beyond CUP and the relative ones: to a column (CHA, ESC
    // [ n G) and to a row (VPA, ESC [ n d), where the entry has them in that
    // form (its hpa and vpa).
    bool moves_to_column_and_row = true;
    // Reverse video (SGR 7, off by SGR 27), where the entry's rev is SGR 7:
    // a cell of two colours may be drawn with the pen of the colours
    // swapped, reversed.
    bool reverse_video = true;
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
    // an entry for it and its cursor addressing expanded for a cell
    // (`cursor_addressing`, null where the entry has none): it must be
    // ECMA-48's, CUP or HVP, as the program sends it.
    static std::optional<std::string> unusable_terminal(const char* term, bool has_entry,
                                                        const char* cursor_addressing);
    // Whether `expanded` is a cursor position in ECMA-48's form: CSI (ESC [
    // or its one byte), two numbers, H or f.
    static bool ecma48_cursor_position(std::string_view expanded);
    // The emulator the environment names.
    static Emulator emulator_of(const TerminalEnvironment& environment);
    // What is sent beyond the core, from what the entry claims and what the
    // environment makes known.
    static Repertoire choose_repertoire(const TerminalEnvironment& environment,
                                        const EntryClaims& entry);
    // The palette, direct colour only where `takes_direct_colour`.
    static Palette choose_palette(const TerminalEnvironment& environment, const EntryClaims& entry,
                                  bool takes_direct_colour);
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

}  // namespace runtime::terminal
