#pragma once

#include <string_view>

// The benchmark's own vocabulary: the keys it types as a terminal sends
// them, and the introducers it builds its control strings on where the
// writer's vocabulary (terminal/control_sequences.h) has no sequence of its
// own. The escape byte is spelled here only.

namespace bench::sequences {

// ESC [ (CSI), ESC [ ? (a DEC private mode), ESC O (SS3, application cursor
// keys), ESC c (full reset).
inline constexpr std::string_view kCsi = "\x1b[";
inline constexpr std::string_view kPrivateMode = "\x1b[?";
inline constexpr std::string_view kSs3 = "\x1bO";
inline constexpr std::string_view kFullReset =
    "\x1b"
    "c";
// The DEC line-drawing set as G0 (ESC ( 0), and ASCII back (ESC ( B); the
// set as G1 (ESC ) 0), which shift out (SO) takes and shift in (SI) leaves.
inline constexpr std::string_view kLineDrawingSet = "\x1b(0";
inline constexpr std::string_view kAsciiSet = "\x1b(B";
inline constexpr std::string_view kLineDrawingAsG1 = "\x1b)0";
inline constexpr std::string_view kShiftOut = "\x0e";
inline constexpr std::string_view kShiftIn = "\x0f";

// A terminal left in disorder: glyphs and colours about, a pen of every
// attribute, the cursor hidden in the middle.
inline constexpr std::string_view kDisorder =
    "\x1b[1;3;4;5;7;9;31;42mdisorder\x1b[12;30Hmore of it\x1b[25;70Hend\x1b[?25l\x1b[8;8H";

}  // namespace bench::sequences

// The keys as a terminal sends them.
namespace bench::keys {
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kPageDown = "\x1b[6~";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kPasteStart = "\x1b[200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";
}  // namespace bench::keys
