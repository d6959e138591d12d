#pragma once

#include <optional>
#include <string>

namespace runtime {

// What the user's terminal can do and how it is told, from terminfo, with
// xterm's sequences where terminfo has no entry.
struct TerminalCapabilities {
    // 16 for a terminal that takes the bright colour codes, whatever its
    // entry counts.
    int colours = 8;
    // Switching to the alternate screen and back; empty where there is none
    // (the Linux console), and then the screen is cleared on the way out.
    std::string enter_alternate_screen = "\x1b[?1049h";
    std::string leave_alternate_screen = "\x1b[?1049l";
    std::string hide_cursor = "\x1b[?25l";
    std::string show_cursor = "\x1b[?25h";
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
    // The decisions that do not need terminfo, from what it said.
    static TerminalCapabilities from_entries(const char* term, int colours, const char* smcup,
                                             const char* rmcup, const char* civis,
                                             const char* cnorm, const char* kmous,
                                             bool inside_tmux);
};

}  // namespace runtime
