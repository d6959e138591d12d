#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bench/screen_cells.h"
#include "bench/terminal_entry.h"

namespace bench {

// The smallest byte strings the benchmark finds that paint a screen on a
// terminal of an entry: the fewest SGR changes, an erase in the background
// colour where the entry has bce, REP where it has rep, the shortest cursor
// moves, glyphs as UTF-8. A greedy search, so a floor that the true minimum
// may undercut a little; never one shorter than what paints the screen,
// since each string is replayed and checked cell by cell.

// Paints `wanted` whatever the terminal showed before and whatever its pen
// and cursor were: cells, the cursor's visibility and, when it shows, its place.
std::string paint_screen(const Screen& wanted, const TerminalEntry& entry);

// Turns the screen `before` (with its pen and cursor) into `wanted`.
std::string paint_change(const Screen& before, const Screen& wanted, const TerminalEntry& entry);

// The size of paint_screen for the screen these bytes leave on a fresh
// terminal, after proving that it paints the same screen both on a fresh
// terminal and on one left in disorder; throws std::runtime_error when not.
std::size_t proven_screen_bytes(std::string_view program_bytes, const TerminalEntry& entry);

// The size of paint_change from the screen `before` leaves to the one
// `before` + `after` leaves, after proving it by replay the same way.
std::size_t proven_change_bytes(std::string_view before, std::string_view after,
                                const TerminalEntry& entry);

}  // namespace bench
