#pragma once

#include <cstdint>
#include <string_view>

#include "screen/event.h"

namespace runtime::terminal::input {

// The reader's vocabulary, beside the writer's in control_sequences.h: the
// bytes that open and mark every sequence the input decoder recognises. The
// escape byte is spelled in these two files only; the key tables of
// key_sequences.h name the final bytes that follow these introducers.

// ESC starts every sequence; alone, once its time is up, it is the Esc key.
inline constexpr std::uint8_t kEscape = kEscapeByte;
// After ESC: the control sequence introducer (ESC [) and single shift 3
// (ESC O).
inline constexpr std::uint8_t kCsi = '[';
inline constexpr std::uint8_t kSs3 = 'O';

// After ESC: the control strings a terminal sends (replies to questions,
// titles): OSC (ESC ]), DCS (ESC P), APC (ESC _), PM (ESC ^) and SOS (ESC X).
// The string terminator (ESC \) ends each, BEL an OSC as well.
inline constexpr std::uint8_t kOsc = ']';
inline constexpr std::uint8_t kDcs = 'P';
inline constexpr std::uint8_t kApc = '_';
inline constexpr std::uint8_t kPm = '^';
inline constexpr std::uint8_t kSos = 'X';
inline constexpr std::uint8_t kStringTerminator = '\\';
inline constexpr std::uint8_t kBell = 0x07;

// The C1 controls U+0080 to U+009F, as raw bytes or in UTF-8, are the
// one-byte forms of ESC followed by the byte 0x40 below them: 0x9B is ESC [,
// 0x9D ESC ], 0x9C ESC \.
inline constexpr char32_t kFirstC1 = 0x80;
inline constexpr char32_t kLastC1 = 0x9F;
inline constexpr char32_t kC1Offset = 0x40;

// The finals of the VT220 editing keys (ESC [ n ~) and of rxvt's forms of
// them with Shift ($), Ctrl (^) and both (@); Shift+Tab (ESC [ Z); the
// keypad's Enter (ESC O M).
inline constexpr std::uint8_t kEditingKey = '~';
inline constexpr std::uint8_t kRxvtShift = '$';
inline constexpr std::uint8_t kRxvtCtrl = '^';
inline constexpr std::uint8_t kRxvtShiftCtrl = '@';
inline constexpr std::uint8_t kBackTab = 'Z';
inline constexpr std::uint8_t kKeypadEnter = 'M';

// Directly after ESC [: an X10 mouse report (ESC [ M, then three raw bytes)
// and a Linux console function key (ESC [ [ and a letter).
inline constexpr std::uint8_t kX10Mouse = 'M';
inline constexpr std::uint8_t kLinuxFunctionKey = '[';

// An SGR mouse report: ESC [ < b ; x ; y, then M for a press or motion, m for
// a release.
inline constexpr char kSgrMouse = '<';
inline constexpr std::uint8_t kSgrPress = 'M';
inline constexpr std::uint8_t kSgrRelease = 'm';
// urxvt's 1015 mouse report ends a plain CSI with M: ESC [ b+32 ; x ; y M.
inline constexpr std::uint8_t kUrxvtMouse = 'M';

// A bracketed paste: ESC [ 200 ~ opens it, exactly ESC [ 201 ~ ends it.
inline constexpr int kPasteStart = 200;
inline constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace runtime::terminal::input
