#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bench/repertoire.h"
#include "bench/screen_cells.h"

namespace bench {

// The smallest byte strings the benchmark finds that paint a screen with
// what a program may send on a terminal (its Repertoire). A search by
// dynamic programming over the cells in reading order, whose state is the
// pen (SGR parameters combined; a pen of swapped colours with reverse video
// where the repertoire has it), the G0 character set (the DEC line-drawing
// set for the box glyphs where the repertoire has it), what an erase left
// ahead in the row and below (EL, ED; ECH over a run of blanks), the
// cursor's place and whether REP may repeat the glyph just written; a move
// is the cheapest of CUP with its parameters left out where they are 1,
// CHA, VPA, the relative moves with counts, CR, LF and BS. The search only
// moves forward, so it may miss a shorter string; it never counts one that
// paints a different screen, since each string is replayed and checked
// cell by cell.

// The G0 character set a terminal is in.
enum class CharacterSet { ascii, line_drawing };

// The set after these bytes, from a terminal in ASCII, as the
// repertoire's strings enter and leave it.
CharacterSet character_set_after(std::string_view bytes, const Repertoire& repertoire);

// Paints `wanted` whatever the terminal showed before and whatever its pen
// and cursor were: cells, the cursor's visibility and its place, shown or
// not. The terminal is taken to be in the ASCII set, as every program
// takes it.
std::string paint_screen(const Screen& wanted, const Repertoire& repertoire);

// Turns the screen `before` (with its pen, cursor and character set) into
// `wanted`; with the line-drawing set where it is available (made so by the
// bytes before, where the repertoire needs a string for it).
std::string paint_change(const Screen& before, CharacterSet set, bool line_drawing_available,
                         const Screen& wanted, const Repertoire& repertoire);

// The size of paint_screen for the screen these bytes leave on a fresh
// terminal, after proving that it paints the same screen both on a fresh
// terminal and on one left in disorder; throws std::runtime_error when not.
std::size_t proven_screen_bytes(std::string_view program_bytes, const Repertoire& repertoire);

// The size of paint_change from the screen `before` leaves to the one
// `before` + `after` leaves, after proving it by replay the same way.
std::size_t proven_change_bytes(std::string_view before, std::string_view after,
                                const Repertoire& repertoire);

}  // namespace bench
