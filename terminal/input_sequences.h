#pragma once

#include <cstdint>
#include <string_view>

namespace runtime::input {

// The reader's vocabulary, beside the writer's in control_sequences.h: the
// bytes that open and mark every sequence the input decoder recognises. The
// escape byte is spelled in these two files only; the key tables of
// key_sequences.h name the final bytes that follow these introducers.

// ESC starts every sequence; alone, once its time is up, it is the Esc key.
inline constexpr std::uint8_t kEscape = 0x1B;
// After ESC: the control sequence introducer (ESC [) and single shift 3
// (ESC O).
inline constexpr std::uint8_t kCsi = '[';
inline constexpr std::uint8_t kSs3 = 'O';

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

}  // namespace runtime::input
