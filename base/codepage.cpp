/*
 * Converts text between code page 850 and UTF-8 and upper-cases code page bytes, by lookup in
 * tables computed at compile time. One table goes from byte to character; a second, built from it
 * and sorted by character, is searched for the way back; a third holds the capitals. Whole texts
 * go through these lookups one character at a time. The tables are constant, so the functions
 * share no changing state and need no order of calls.
 */
#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace base {
namespace {

// The characters of the bytes 0x80-0xFF, as the system's converter gives them
// (the tests compare the two); below 0x80 code page 850 is ASCII, and the
// bytes 0x00-0x1F are the control characters here.
constexpr std::array<char32_t, 128> kUpperHalf = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u00D7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u00AE', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u00C1', U'\u00C2', U'\u00C0',
    U'\u00A9', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u00A2', U'\u00A5', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u00E3', U'\u00C3',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u00A4',
    U'\u00F0', U'\u00D0', U'\u00CA', U'\u00CB', U'\u00C8', U'\u0131', U'\u00CD', U'\u00CE',
    U'\u00CF', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u00A6', U'\u00CC', U'\u2580',
    U'\u00D3', U'\u00DF', U'\u00D4', U'\u00D2', U'\u00F5', U'\u00D5', U'\u00B5', U'\u00FE',
    U'\u00DE', U'\u00DA', U'\u00DB', U'\u00D9', U'\u00FD', U'\u00DD', U'\u00AF', U'\u00B4',
    U'\u00AD', U'\u00B1', U'\u2017', U'\u00BE', U'\u00B6', U'\u00A7', U'\u00F7', U'\u00B8',
    U'\u00B0', U'\u00A8', U'\u00B7', U'\u00B9', U'\u00B3', U'\u00B2', U'\u25A0', U'\u00A0',
};

constexpr std::array<char32_t, 256> make_to_unicode() {
    std::array<char32_t, 256> table{};
    for (std::size_t b = 0; b < 0x80; ++b) {
        table[b] = static_cast<char32_t>(b);
    }
    for (std::size_t b = 0x80; b < 0x100; ++b) {
        table[b] = kUpperHalf[b - 0x80];
    }
    return table;
}

// The 256 characters are all different, so each byte survives the trip to Unicode and back.
constexpr std::array<char32_t, 256> kToUnicode = make_to_unicode();

// (character, byte) sorted by character, for the way back.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 256> make_from_unicode() {
    std::array<std::pair<char32_t, std::uint8_t>, 256> table{};
    for (std::size_t b = 0; b < 0x100; ++b) {
        table[b] = {kToUnicode[b], static_cast<std::uint8_t>(b)};
    }
    // Pairs compare by character first, which is the order the binary search in unicode_to_cp850
    // depends on.
    std::sort(table.begin(), table.end());
    return table;
}

constexpr std::array<std::pair<char32_t, std::uint8_t>, 256> kFromUnicode = make_from_unicode();

// Small letter to capital, beyond a-z.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 32> kUpperPairs{{
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED},
}};

// Starts from the identity, so a byte without a capital keeps its value: 0xE1 (U+00DF) stays 0xE1.
constexpr std::array<std::uint8_t, 256> make_upper_table() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = static_cast<std::uint8_t>(b);
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        table[b] = static_cast<std::uint8_t>(b - 'a' + 'A');
    }
    // A capital may lie in the ASCII half: 0x98 (U+00FF) becomes plain Y, 0x59, as the code page
    // has no U+0178.
    for (auto [small, capital] : kUpperPairs) {
        table[small] = capital;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kUpper = make_upper_table();

// Decodes one UTF-8 sequence at text[pos], advancing pos; nullopt when it is
// malformed, overlong, a surrogate or beyond U+10FFFF.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& pos) {
    // The caller must keep pos below text.size(). On failure pos stays at the lead byte, since it
    // moves only just before a successful return.
    auto lead = static_cast<std::uint8_t>(text[pos]);
    int extra = 0;
    char32_t ch = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // The top bits of the lead byte give the length, and least is the smallest character that
    // needs that length. A stray continuation byte (0x80-0xBF) or a lead of 0xF8 and above matches
    // no branch.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        ch = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        ch = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        ch = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The difference counts the lead byte too, so it must exceed extra: a lone 0xC3 leaves 1 with
    // extra 1 and is refused before the loop could read past the end.
    if (text.size() - pos <= static_cast<std::size_t>(extra)) {
        return std::nullopt;
    }
    for (int i = 1; i <= extra; ++i) {
        auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Six bits per continuation byte: 0xC3 0x87 starts as 0x03 and becomes 0x03 << 6 | 0x07 =
        // 0xC7.
        ch = (ch << 6) | (next & 0x3F);
    }
    // 0xC0 0x80 decodes to 0, below its least of 0x80, and so is refused as overlong.
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += extra + 1;
    return ch;
}

}  // namespace

char32_t cp850_to_unicode(std::uint8_t byte) {
    return kToUnicode[byte];
}

std::optional<std::uint8_t> unicode_to_cp850(char32_t ch) {
    if (ch < 0x80) {
        return static_cast<std::uint8_t>(ch);  // code page 850 keeps ASCII in place
    }
    // Byte 0 is the smallest second member, so the search lands on the entry of ch itself if there
    // is one, else on the next larger character: U+20AC stops at U+2500 and fails the check below.
    // Past U+25A0, the largest, it gives end().
    const auto* it = std::lower_bound(kFromUnicode.begin(), kFromUnicode.end(),
                                      std::pair<char32_t, std::uint8_t>{ch, 0});
    if (it == kFromUnicode.end() || it->first != ch) {
        return std::nullopt;
    }
    return it->second;
}

// U+2591, for example, becomes 0xE2 0x96 0x91. No character of the code page lies above U+25A0, so
// cp850_to_utf8 never reaches the four-byte branch.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string cp850_to_utf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size());
    for (char c : cp850) {
        append_utf8(out, cp850_to_unicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

// All or nothing: one bad character discards what was converted, while empty text gives an empty
// string. Each character takes at least one byte of UTF-8 and yields exactly one here, so the
// reserved size is enough.
std::optional<std::string> utf8_to_cp850(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto ch = next_utf8(utf8, pos);
        if (!ch) {
            return std::nullopt;
        }
        auto byte = unicode_to_cp850(*ch);
        if (!byte) {
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

std::uint8_t to_upper(std::uint8_t byte) {
    return kUpper[byte];
}

std::string to_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Without the inner cast a negative char would index far outside the table.
        c = static_cast<char>(kUpper[static_cast<std::uint8_t>(c)]);
    }
    return out;
}

}  // namespace base
