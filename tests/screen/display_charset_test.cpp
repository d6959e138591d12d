/*
 * Checks which text stands for each screen byte in UTF-8 and in plain ASCII, and how a terminal's
 * line-drawing set changes the ASCII result. A DisplayCharset is built from an encoding and an
 * optional set; glyph() then gives the text, and line_drawing() tells whether that text belongs to
 * the set. A table pins chosen bytes, a loop checks rules for all 256, and the last test covers
 * the choice of encoding from locale variables.
 */
#include "screen/display_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime {
namespace {

struct GlyphCase {
    std::uint8_t byte;
    const char* utf8;
    const char* ascii;
};

// Each GlyphCase in the table below runs as a test of its own.
class Glyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, InBothEncodings) {
    const auto& c = GetParam();
    // The temporary charset lives until the end of the full expression, so its glyph can be
    // compared here without a named object.
    EXPECT_EQ(DisplayCharset(DisplayCharset::Encoding::Utf8).glyph(c.byte), c.utf8);
    EXPECT_EQ(DisplayCharset(DisplayCharset::Encoding::Ascii).glyph(c.byte), c.ascii);
}

// The ASCII column keeps the rough shape: an accented letter loses its accent, single and double
// lines share "-", corners and crossings become "+", and a glyph with no near match becomes "?".
INSTANTIATE_TEST_SUITE_P(
    Cp850, Glyphs,
    testing::Values(GlyphCase{0x00, " ", " "},       // blank
                    GlyphCase{0x01, "\u263A", "?"},  // first of the PC glyphs
                    GlyphCase{0x18, "\u2191", "^"},  // arrows
                    GlyphCase{0x19, "\u2193", "v"}, GlyphCase{0x1A, "\u2192", ">"},
                    GlyphCase{0x1B, "\u2190", "<"}, GlyphCase{0x1E, "\u25B2", "^"},  // triangles
                    GlyphCase{0x1F, "\u25BC", "v"},  // last of the PC glyphs
                    GlyphCase{0x41, "A", "A"},       //
                    GlyphCase{0x7F, "\u2302", "?"},  // house
                    GlyphCase{0x82, "\u00E9", "e"},  // accented letters
                    GlyphCase{0x80, "\u00C7", "C"}, GlyphCase{0xB0, "\u2591", ":"},  // shades
                    GlyphCase{0xDB, "\u2588", "#"},                                  // full block
                    GlyphCase{0xB3, "\u2502", "|"},                                  // box lines
                    GlyphCase{0xC4, "\u2500", "-"}, GlyphCase{0xCD, "\u2550", "-"},
                    GlyphCase{0xDA, "\u250C", "+"}, GlyphCase{0xCE, "\u256C", "+"},
                    GlyphCase{0xFE, "\u25A0", "#"},    // small square
                    GlyphCase{0xFF, "\u00A0", " "}));  // no-break space

// Every byte must fill exactly one cell: one character, never a control
// character that would move the terminal's cursor.
TEST(DisplayCharset, EveryGlyphIsOneVisibleCharacter) {
    DisplayCharset utf8(DisplayCharset::Encoding::Utf8);
    DisplayCharset ascii(DisplayCharset::Encoding::Ascii);
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        ASSERT_EQ(ascii.glyph(byte).size(), 1u) << b;
        EXPECT_GE(ascii.glyph(byte)[0], 0x20) << b;
        EXPECT_LE(ascii.glyph(byte)[0], 0x7E) << b;
        std::string_view g = utf8.glyph(byte);
        ASSERT_FALSE(g.empty()) << b;
        auto lead = static_cast<unsigned char>(g[0]);
        // The first byte of a UTF-8 character tells its length. The line U+2500 is E2 94 80, and
        // E2 lies between E0 and F0, so 3 bytes are expected; a longer glyph would hold more than
        // one character.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        EXPECT_EQ(g.size(), length) << b;
        char32_t ch = screen_character(byte);
        // This shuts out 0x00 to 0x1F and the range 0x7F to 0x9F, which are control characters in
        // Unicode.
        EXPECT_TRUE(ch >= 0xA0 || (ch >= 0x20 && ch < 0x7F)) << b;
    }
}

// The line-drawing sets of terminfo entries: xterm's (no block, no arrows),
// screen's (both), one with only arrows and a block, shown by other
// characters, and none.
constexpr std::string_view kXtermSet = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr std::string_view kScreenSet =
    "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
// Here the two differ: "-A" sends A for the up arrow and "0E" sends E for the block. A symbol
// without a pair falls back to ASCII.
constexpr std::string_view kRemappedSet = "+C,D-A.B0E";

TEST(DisplayCharset, PlainLocalesDrawWithTheTerminalsLineDrawingSet) {
    struct Case {
        std::string_view set;
        std::uint8_t byte;
        const char* glyph;
        bool line_drawing;
    };
    for (const auto& c : {
             Case{kXtermSet, 0xC4, "q", true},   // ─
             Case{kXtermSet, 0xB3, "x", true},   // │
             Case{kXtermSet, 0xDA, "l", true},   // ┌
             Case{kXtermSet, 0xD9, "j", true},   // ┘
             Case{kXtermSet, 0xCD, "q", true},   // ═ drawn single
             Case{kXtermSet, 0xCE, "n", true},   // ╬
             Case{kXtermSet, 0xB0, "a", true},   // ░ the checkerboard
             Case{kXtermSet, 0xDB, "#", false},  // █: xterm's set has no block
             Case{kXtermSet, 0x18, "^", false},  // ↑: nor arrows
             Case{kXtermSet, 0xF8, "f", true},   // °
             Case{kXtermSet, 0x41, "A", false},    Case{kXtermSet, 0x82, "e", false},
             Case{kScreenSet, 0xDB, "0", true},    Case{kScreenSet, 0x18, "-", true},  // ↑ ↓ ▲ ▼
             Case{kScreenSet, 0x19, ".", true},    Case{kScreenSet, 0x1E, "-", true},
             Case{kScreenSet, 0x1F, ".", true},    Case{kScreenSet, 0x1A, "+", true},  // →
             Case{kRemappedSet, 0x18, "A", true},  Case{kRemappedSet, 0xDB, "E", true},
             Case{kRemappedSet, 0xC4, "-", false},  // no lines in this set: ASCII
             Case{kRemappedSet, 0xB0, ":", false}, Case{"", 0xC4, "-", false},
             Case{"", 0xB0, ":", false},           Case{"", 0xDB, "#", false},
         }) {
        DisplayCharset charset(DisplayCharset::Encoding::Ascii, c.set);
        EXPECT_EQ(charset.glyph(c.byte), c.glyph) << c.set << " " << int(c.byte);
        // The text alone is ambiguous: "A" is the plain letter for 0x41 under xterm's set, but the
        // up arrow for 0x18 under the remapped one. Only this flag tells them apart.
        EXPECT_EQ(charset.line_drawing(c.byte), c.line_drawing) << c.set << " " << int(c.byte);
    }
}

TEST(DisplayCharset, UnicodeLocalesNeverSwitchToTheLineDrawingSet) {
    // This set has lines, arrows and a block, so it is not passed over for lacking a symbol; the
    // encoding decides.
    DisplayCharset charset(DisplayCharset::Encoding::Utf8, kScreenSet);
    EXPECT_FALSE(charset.uses_line_drawing());
    EXPECT_EQ(charset.glyph(0xC4), "\u2500");
}

// Whatever the terminal offers, a scroll bar's thumb stands out of its track.
TEST(DisplayCharset, TheThumbNeverLooksLikeTheTrack) {
    for (std::string_view set : {kXtermSet, kScreenSet, kRemappedSet, std::string_view()}) {
        for (auto encoding : {DisplayCharset::Encoding::Ascii, DisplayCharset::Encoding::Utf8}) {
            DisplayCharset charset(encoding, set);
            // The look is the text together with the flag, since one letter shows differently
            // inside and outside the line-drawing set. With xterm's set in ASCII the track is "a"
            // from the set and the thumb a plain "#".
            const auto look = [&charset](std::uint8_t byte) {
                return std::pair(std::string(charset.glyph(byte)), charset.line_drawing(byte));
            };
            EXPECT_NE(look(0xB0), look(0xDB)) << set;  // the track and the thumb
        }
    }
}

TEST(DisplayCharset, LocaleDecidesTheEncoding) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    // The first variable that is set and not empty decides alone, in the order LC_ALL, LC_CTYPE,
    // LANG. "POSIX" in LC_CTYPE therefore gives false although LANG names UTF-8. With none set the
    // answer is false.
    for (const auto& c : {
             Case{nullptr, nullptr, "en_US.UTF-8", true},
             Case{nullptr, nullptr, "C.utf8", true},
             Case{nullptr, nullptr, "C", false},
             Case{nullptr, nullptr, nullptr, false},
             Case{"C", nullptr, "en_US.UTF-8", false},  // LC_ALL wins
             Case{"", "de_DE.UTF-8", "C", true},        // empty counts as unset
             Case{nullptr, "POSIX", "en_US.UTF-8", false},
             Case{nullptr, nullptr, "de_DE.ISO-8859-1", false},
         }) {
        // The message shows "-" for an unset variable, because a null char pointer must not be
        // streamed.
        EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace runtime
