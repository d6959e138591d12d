#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "bench/terminal_entry.h"

namespace bench {

// What a program may send on a terminal: the ways of writing a screen the
// smallest string may use there. Built from the terminal's entry, less what
// the programs leave out on it.
struct Repertoire {
    std::string name;
    // am and xenl: the next glyph after one in the last column goes to the
    // start of the next row.
    bool wraps = false;
    // An erase (ED, EL, ECH) paints in the pen's background; without it only
    // an erase in the default background looks the same everywhere.
    bool back_colour_erase = false;
    // CSI n b repeats the single-byte glyph just written.
    bool repeat = false;
    bool erase_characters = false;  // ECH: CSI n X
    bool clear_to_end = false;      // EL: CSI K
    bool clear_below = false;       // ED: CSI J
    // CSI 7 m: reverse video, so that a pen of swapped colours draws as its mirror.
    bool reverse = false;
    bool to_column = false;  // CHA/HPA: CSI n G
    bool to_row = false;     // VPA: CSI n d
    bool right = false;      // CUF: CSI n C
    bool left = false;       // CUB: CSI n D
    bool down = false;       // CUD: CSI n B
    bool up = false;         // CUU: CSI n A
    bool backspace = false;  // BS one cell left
    bool line_feed = false;  // LF one row down, the column kept
    // The glyphs the DEC line-drawing set shows, each with the byte that
    // shows it there; empty where the set may not be used. It is entered
    // and left by designating it as G0 (ESC ( 0, ESC ( B), or by SO and SI
    // once `enable_line_drawing` has made it G1.
    std::map<char32_t, char> line_drawing;
    std::string enter_line_drawing;
    std::string leave_line_drawing;
    std::string enable_line_drawing;
    // The SGR parameter of each colour (the entry's setaf/setab form),
    // empty for one the entry has not.
    std::array<std::string, 256> fg;
    std::array<std::string, 256> bg;
};

// Which of the entry's optional ways the programs take on the terminal.
struct Sends {
    bool repeat = true;
    bool back_colour_erase = true;
    bool erase_characters = true;
    // Colours 8-15 by the bright codes (SGR 90-97, 100-107) where the entry
    // counts fewer.
    bool bright_colours = false;
    // The pairs of the entry's acsc the programs draw with; none: the
    // entry's own.
    std::optional<std::string> line_drawing_pairs;
};

// Everything the entry offers, less what `sends` leaves out.
Repertoire repertoire_of(const TerminalEntry& entry, const Sends& sends = {});

// What the programs send on a terminal of this type known by nothing else
// (no multiplexer or emulator named in the environment): the run time's own
// decision for it.
Sends program_sends(const std::string& type);

// What the programs may send on a terminal of this type: its terminfo entry
// less what program_sends leaves out. Throws std::runtime_error where there
// is no entry.
Repertoire program_repertoire(const std::string& type);

}  // namespace bench
