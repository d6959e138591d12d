#pragma once

#include <array>
#include <string>

namespace bench {

// What a terminfo entry lets the smallest frame use. A parameterized
// capability counts only in its ECMA-48 form (CSI n C, CSI n G, ...), the one
// the encoder writes.
struct TerminalEntry {
    std::string name;
    // am and xenl: a glyph in the last column leaves the cursor there, and
    // the next glyph goes to the start of the next row.
    bool wraps = false;
    bool back_colour_erase = false;  // bce: an erase paints in the pen's background
    bool repeat = false;             // rep: CSI n b repeats the glyph before it
    bool clear_to_end = false;       // el: CSI K
    bool clear_below = false;        // ed: CSI J
    bool erase_characters = false;   // ech: CSI n X
    bool reverse = false;            // rev: CSI 7 m
    bool to_column = false;          // hpa: CSI n G
    bool to_row = false;             // vpa: CSI n d
    bool right = false;              // cuf: CSI n C
    bool left = false;               // cub: CSI n D
    bool down = false;               // cud: CSI n B
    bool up = false;                 // cuu: CSI n A
    std::string left1;               // cub1
    std::string down1;               // cud1
    std::string up1;                 // cuu1
    // The line-drawing set: smacs enters it, rmacs leaves it, enacs makes it
    // available; acsc pairs each VT100 graphic character with the one the
    // entry sends for it.
    std::string enter_line_drawing;
    std::string leave_line_drawing;
    std::string enable_line_drawing;
    std::string line_drawing_pairs;
    // The SGR parameter that sets each colour (from setaf and setab), empty
    // for a colour the entry has not.
    std::array<std::string, 256> fg;
    std::array<std::string, 256> bg;
};

// The entry of that name from the terminfo database; throws
// std::runtime_error when there is none.
TerminalEntry terminal_entry(const std::string& name);

}  // namespace bench
