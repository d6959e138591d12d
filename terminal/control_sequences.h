#pragma once

#include <string>
#include <string_view>

namespace runtime::terminal::control {

// Every control string the run time sends to the terminal is built here:
// the ECMA-48 and xterm sequences below, and the strings of the terminfo
// entry (alternate screen, cursor, line drawing) where the entry has them.
// Elsewhere only the results are written.

// The introducers the sequences start with: a control sequence's (ESC [) and
// a DEC private mode's (ESC [ ?); named for code that builds a sequence of
// its own or reads what is written, as the benchmark's model of a terminal
// does. And a terminal's full reset (RIS), which the run time never sends.
inline constexpr std::string_view kControlSequenceIntroducer = "\x1b[";
inline constexpr std::string_view kPrivateModeIntroducer = "\x1b[?";
inline constexpr std::string_view kFullReset =
    "\x1b"
    "c";

// The defaults where the entry has no string of its own.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
// DECTCEM alone, which every entry's civis and cnorm contain: a frame shows
// and hides the cursor by it and leaves the cursor's shape, set once by the
// entry's strings, alone.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

// The terminfo forms of ECH and REP that the writer's erase_characters()
// and repeat_last() send.
inline constexpr std::string_view kEraseCharactersEntry = "\x1b[%p1%dX";
inline constexpr std::string_view kRepeatLastEntry = "%p1%c\x1b[%p2%{1}%-%db";

// The terminfo form of SU (indn) that the writer's scroll_up() sends.
inline constexpr std::string_view kScrollUpEntry = "\x1b[%p1%dS";

// The terminfo forms of CHA, VPA and SGR 7 that the writer's
// cursor_to_column(), cursor_to_row_keeping_column() and reverse video send.
inline constexpr std::string_view kColumnEntry = "\x1b[%i%p1%dG";
inline constexpr std::string_view kRowEntry = "\x1b[%i%p1%dd";
inline constexpr std::string_view kReverseVideoEntry = "\x1b[7m";

// The one byte of a control sequence's 8-bit introducer, which some entries'
// strings use.
inline constexpr std::string_view kControlSequenceIntroducer8Bit = "\x9b";

// How an entry's kmous starts where the terminal reports the mouse in the
// SGR form that mouse_reports() asks for.
inline constexpr std::string_view kSgrMouseEntryStart = "\x1b[<";

// Default colours and attributes (SGR 0).
inline constexpr std::string_view kResetColours = "\x1b[0m";
// The whole screen erased in the current background (ED 2); the cursor stays.
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// The screen erased from the cursor on, in the current background (ED 0);
// the cursor stays.
inline constexpr std::string_view kEraseBelow = "\x1b[J";
// The cursor to the first column (CR), and one row down (LF).
inline constexpr std::string_view kCarriageReturn = "\r";
inline constexpr char kLineFeed = '\n';
// The cursor to the top-left cell.
inline constexpr std::string_view kHome = "\x1b[H";

// The cursor to column x, row y (from 0) by CUP, the parts the terminal
// takes as 1 left out (ESC [ H, ESC [ r H, ESC [ ; c H).
std::string cursor_position(int x, int y);
// The same with both parts written out.
std::string cursor_position_in_full(int x, int y);
// The cursor to the first column of row y (from 0), the row written out.
std::string cursor_to_row(int y);
// The cursor to column x (from 0) of its row (CHA), and to row y (from 0)
// in its column (VPA), a part of 1 left out.
std::string cursor_to_column(int x);
std::string cursor_to_row_keeping_column(int y);
// The cursor `n` cells right (CUF), left (CUB), down (CUD), up (CUU), a
// count of 1 left out.
std::string cursor_forward(int n);
std::string cursor_back(int n);
std::string cursor_down(int n);
std::string cursor_up(int n);
// The lines of the scrolling region `n` rows up (SU), a count of 1 left
// out; the cursor stays.
std::string scroll_up(int n);
// `n` cells from the cursor on erased in the background colour (ECH).
std::string erase_characters(int n);
// The last character written `n` times more (REP).
std::string repeat_last(int n);
// Select graphic rendition with `parameters` ("0;1;37;40").
std::string graphic_rendition(std::string_view parameters);

// The modes of a session. Line wrap at the last column (DECAWM).
std::string_view auto_wrap(bool on);
// `sequences` with every run of DEC private mode sets (ESC [ ? n h) and every
// run of resets (ESC [ ? n l) that follow each other joined into one
// sequence of their parameters, in their order; everything else as it was.
std::string joined_private_modes(std::string_view sequences);
// Mouse reports of presses and of drags (1002), in the SGR form (1006) when
// `sgr`; off in the reverse order. Without the SGR form presses are asked for
// by 1000 as well, for the terminals that know no drags; every terminal with
// the SGR form knows 1002, which reports the presses too.
std::string mouse_reports(bool on, bool sgr);
// Pasted text between markers (2004).
std::string_view bracketed_paste(bool on);

}  // namespace runtime::terminal::control
