/*
 * Converts text between code page 850 and UTF-8 and turns code page 850 letters into capitals. The
 * character tables come from iconv, are built once and then only read; the way to Unicode is a
 * plain index, the way back a binary search. Strings pass through one character at a time, with a
 * Unicode code point as the middle step. The capitals have a table of their own, made at compile
 * time, so they depend neither on iconv nor on the order in which the program's statics are set
 * up.
 */
#include "dos/codepage.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "dos/iconv_converter.h"

namespace dos {
namespace {

// The one UCS-4 character of a single byte, or U+FFFD when there is none.
char32_t convert_byte(IconvConverter& to_ucs4be, std::uint8_t byte) {
    auto out = to_ucs4be.convert(std::string(1, static_cast<char>(byte)));
    if (!out || out->size() != 4) {
        return U'\uFFFD';
    }
    // Without the unsigned char a byte such as 0xE9 could be sign-extended and spoil the higher
    // bits. 00 00 00 E9 gives U+00E9.
    auto at = [&](int i) { return char32_t{static_cast<unsigned char>((*out)[i])}; };
    // UCS-4BE, chosen explicitly so the byte order is known.
    return (at(0) << 24) | (at(1) << 16) | (at(2) << 8) | at(3);
}

struct Tables {
    std::array<char32_t, 256> to_unicode{};
    // (character, byte) sorted by character, for the way back.
    std::array<std::pair<char32_t, std::uint8_t>, 256> from_unicode{};
};

Tables make_tables() {
    Tables tables;
    IconvConverter to_ucs4be("UCS-4BE", "CP850");
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        // Codes below 0x20 stand for themselves without asking iconv, so CR, LF and Ctrl-Z keep
        // their values.
        char32_t ch = b < 0x20 ? char32_t(b) : convert_byte(to_ucs4be, byte);
        tables.to_unicode[b] = ch;
        tables.from_unicode[b] = {ch, byte};
    }
    // Pairs compare by character, then by byte, so among bytes with the same character the lowest
    // comes first.
    std::sort(tables.from_unicode.begin(), tables.from_unicode.end());
    return tables;
}

const Tables& tables() {
    // If make_tables throws, the static stays unmade and the next call tries again; warm_up relies
    // on this when it swallows the error.
    static const Tables made = make_tables();
    return made;
}

// Built when the program starts, not at its first use: iconv opens files of
// its own, and a first use may come when no file handle is left.
bool warm_up() {
    try {
        tables();
        return true;
    } catch (const std::runtime_error&) {
        return false;  // the first use reports it
    }
}
// Exists for the call that initialises it; its value is not needed.
[[maybe_unused]] const bool kTablesReady = warm_up();

// Small letter to capital, beyond a-z.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 32> kUpperPairs{{
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED},
}};

// Starts from a table that maps a byte to itself, then overwrites a to z and the pairs, so bytes
// that are not small letters come through unchanged.
constexpr std::array<std::uint8_t, 256> make_upper_table() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = static_cast<std::uint8_t>(b);
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        table[b] = static_cast<std::uint8_t>(b - 'a' + 'A');
    }
    for (auto [small, capital] : kUpperPairs) {
        table[small] = capital;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kUpper = make_upper_table();

// Decodes one UTF-8 sequence at text[pos], advancing pos; nullopt when it is
// malformed, overlong, a surrogate or beyond U+10FFFF.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& pos) {
    auto lead = static_cast<std::uint8_t>(text[pos]);
    int extra = 0;
    char32_t ch = 0;
    // The smallest character that needs a sequence of this length. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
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
    // The lead byte and its extra bytes must all be there: with extra 2, at least three bytes from
    // pos on.
    if (text.size() - pos <= static_cast<std::size_t>(extra)) {
        return std::nullopt;
    }
    for (int i = 1; i <= extra; ++i) {
        auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // C3 A9: the lead leaves 3, shifted to 0xC0, and 0x29 joins it to make U+00E9.
        ch = (ch << 6) | (next & 0x3F);
    }
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return std::nullopt;
    }
    // pos moves only after success; on nullopt it still points at the lead byte.
    pos += extra + 1;
    return ch;
}

}  // namespace

char32_t cp850_to_unicode(std::uint8_t byte) {
    return tables().to_unicode[byte];
}

std::optional<std::uint8_t> unicode_to_cp850(char32_t ch) {
    if (ch < 0x80) {
        return static_cast<std::uint8_t>(ch);  // code page 850 keeps ASCII in place
    }
    const auto& back = tables().from_unicode;
    // Byte 0 makes this the smallest possible pair for ch, so the search lands on the first entry
    // for that character, if there is one.
    const auto* it =
        std::lower_bound(back.begin(), back.end(), std::pair<char32_t, std::uint8_t>{ch, 0});
    // U+FFFD in the table marks bytes that have no character, so finding it there is not a real
    // match.
    if (it == back.end() || it->first != ch || ch == U'\uFFFD') {
        return std::nullopt;
    }
    return it->second;
}

// The limits match the least values in next_utf8. U+00E9 is below 0x800 and becomes 0xC0 | 3 and
// 0x80 | 0x29, that is C3 A9.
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

// Does not fail on a byte without a character: that byte comes out as U+FFFD, which utf8_to_cp850
// will not take back.
std::string cp850_to_utf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size());
    for (char c : cp850) {
        append_utf8(out, cp850_to_unicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

// All or nothing: one malformed sequence or one character outside the code page gives nullopt, not
// a shortened text.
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

// One byte becomes one byte, so length and positions stay as they were.
std::string to_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(kUpper[static_cast<std::uint8_t>(c)]);
    }
    return out;
}

}  // namespace dos
