#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "screen/event.h"
#include "terminal/control_sequences.h"

// The benchmark's own vocabulary: the keys it types as a terminal sends
// them, and the control strings it builds where the writer's vocabulary
// (terminal/control_sequences.h) has no sequence of its own. Each is joined
// at compile time from the escape byte of the Esc key's definition and the
// writer's introducers, so that the byte is spelled nowhere here.

namespace bench::sequences {

// A control string joined at compile time, of at most 96 bytes.
struct Joined {
    std::array<char, 96> text{};
    std::size_t size = 0;
    [[nodiscard]] constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr Joined joined(std::initializer_list<std::string_view> parts) {
    Joined sequence;
    for (const std::string_view part : parts) {
        for (const char c : part) {
            sequence.text.at(sequence.size++) = c;
        }
    }
    return sequence;
}

inline constexpr char kEscapeCharacter = static_cast<char>(runtime::kEscapeByte);
inline constexpr std::string_view kEscape{&kEscapeCharacter, 1};

// ESC [ (CSI), ESC [ ? (a DEC private mode), ESC O (SS3, application cursor
// keys), ESC c (full reset).
inline constexpr std::string_view kCsi = runtime::terminal::control::kControlSequenceIntroducer;
inline constexpr std::string_view kPrivateMode = runtime::terminal::control::kPrivateModeIntroducer;
inline constexpr std::string_view kFullReset = runtime::terminal::control::kFullReset;
inline constexpr Joined kSs3Joined = joined({kEscape, "O"});
inline constexpr std::string_view kSs3 = kSs3Joined.view();
// The DEC line-drawing set as G0 (ESC ( 0), and ASCII back (ESC ( B); the
// set as G1 (ESC ) 0), which shift out (SO) takes and shift in (SI) leaves.
inline constexpr Joined kLineDrawingSetJoined = joined({kEscape, "(0"});
inline constexpr std::string_view kLineDrawingSet = kLineDrawingSetJoined.view();
inline constexpr Joined kAsciiSetJoined = joined({kEscape, "(B"});
inline constexpr std::string_view kAsciiSet = kAsciiSetJoined.view();
inline constexpr Joined kLineDrawingAsG1Joined = joined({kEscape, ")0"});
inline constexpr std::string_view kLineDrawingAsG1 = kLineDrawingAsG1Joined.view();
inline constexpr std::string_view kShiftOut = "\x0e";
inline constexpr std::string_view kShiftIn = "\x0f";

// A terminal left in disorder: glyphs and colours about, a pen of every
// attribute, the cursor hidden in the middle.
inline constexpr Joined kDisorderJoined =
    joined({kCsi, "1;3;4;5;7;9;31;42mdisorder", kCsi, "12;30Hmore of it", kCsi, "25;70Hend",
            runtime::terminal::control::kHideCursor, kCsi, "8;8H"});
inline constexpr std::string_view kDisorder = kDisorderJoined.view();

}  // namespace bench::sequences

// The keys as a terminal sends them.
namespace bench::keys {
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr sequences::Joined kDownJoined = sequences::joined({sequences::kCsi, "B"});
inline constexpr std::string_view kDown = kDownJoined.view();
inline constexpr sequences::Joined kPageDownJoined = sequences::joined({sequences::kCsi, "6~"});
inline constexpr std::string_view kPageDown = kPageDownJoined.view();
inline constexpr sequences::Joined kEndJoined = sequences::joined({sequences::kCsi, "F"});
inline constexpr std::string_view kEnd = kEndJoined.view();
inline constexpr sequences::Joined kHomeJoined = sequences::joined({sequences::kCsi, "H"});
inline constexpr std::string_view kHome = kHomeJoined.view();
inline constexpr sequences::Joined kPasteStartJoined = sequences::joined({sequences::kCsi, "200~"});
inline constexpr std::string_view kPasteStart = kPasteStartJoined.view();
inline constexpr sequences::Joined kPasteEndJoined = sequences::joined({sequences::kCsi, "201~"});
inline constexpr std::string_view kPasteEnd = kPasteEndJoined.view();
}  // namespace bench::keys
