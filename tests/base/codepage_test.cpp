#include "base/codepage.h"

#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <set>
#include <string>

#include "base/iconv_converter.h"

namespace {

TEST(Codepage, KnownCharactersBothWays) {
    struct Case {
        std::uint8_t byte;
        char32_t ch;
    };
    const Case cases[] = {
        {0x00, U'\u0000'}, {0x0D, U'\r'},     {0x41, U'A'},      {0x7E, U'~'},
        {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x9A, U'\u00DC'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xD5, U'\u0131'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::cp850_to_unicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(base::unicode_to_cp850(c.ch), c.byte) << int(c.byte);
    }
}

TEST(Codepage, EveryByteMapsToADistinctCharacterAndBack) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        char32_t ch = base::cp850_to_unicode(static_cast<std::uint8_t>(b));
        EXPECT_NE(ch, U'\uFFFD') << b;
        EXPECT_TRUE(seen.insert(ch).second) << b;
        EXPECT_EQ(base::unicode_to_cp850(ch), b);
    }
}

TEST(Codepage, TheTableIsTheSystemConverters) {
    base::IconvConverter to_ucs4be("UCS-4BE", "CP850");
    for (int b = 0x20; b < 256; ++b) {
        auto out = to_ucs4be.convert(std::string(1, static_cast<char>(b)));
        ASSERT_TRUE(out.has_value()) << b;
        ASSERT_EQ(out->size(), 4U) << b;
        char32_t ch = 0;
        for (const char byte : *out) {
            ch = (ch << 8) | static_cast<unsigned char>(byte);
        }
        EXPECT_EQ(base::cp850_to_unicode(static_cast<std::uint8_t>(b)), ch) << b;
    }
}

TEST(Codepage, CharactersOutsideTheCodePage) {
    for (char32_t ch : {U'\u20AC', U'\u4E2D', U'\U0001F600', U'\uFFFD'}) {
        EXPECT_FALSE(base::unicode_to_cp850(ch).has_value()) << std::hex << std::uint32_t(ch);
    }
}

TEST(Codepage, Utf8RoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    auto utf8 = base::cp850_to_utf8(all);
    EXPECT_EQ(base::utf8_to_cp850(utf8), all);
    EXPECT_EQ(base::cp850_to_utf8("M\x81nchen"), "M\xC3\xBCnchen");
    EXPECT_EQ(base::cp850_to_utf8(""), "");
}

TEST(Codepage, MalformedOrForeignUtf8IsRefused) {
    const std::string cases[] = {
        "\xC3",              // cut short
        "\x80",              // stray continuation byte
        "\xC0\xAF",          // overlong "/"
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",
        "\xE2\x82\xAC",  // the euro sign, not in code page 850
        "ok\xC3(",
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(base::utf8_to_cp850(text).has_value()) << text;
    }
}

// The capital of a letter is Unicode's (as the C library's UTF-8 locale has
// it) where the code page holds it, and the letter itself where it holds none,
// apart from DOS's own choices: the letters with no capital here that DOS
// writes as the plain capital, and the two it leaves as they are.
TEST(Codepage, UpperCasing) {
    const std::locale utf8("C.UTF-8");
    const std::pair<std::uint8_t, std::uint8_t> dos_own[] = {
        {0x98, 'Y'},   // y with diaeresis: its capital is not in the code page
        {0xA6, 'A'},   // feminine ordinal
        {0xA7, 'O'},   // masculine ordinal
        {0xD0, 0xD0},  // small eth stays
        {0xD5, 0xD5},  // dotless i stays
    };
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const char32_t letter = base::cp850_to_unicode(byte);
        const auto capital =
            static_cast<char32_t>(std::toupper(static_cast<wchar_t>(letter), utf8));
        const std::optional<std::uint8_t> in_code_page = base::unicode_to_cp850(capital);
        std::uint8_t expected = capital != letter && in_code_page ? *in_code_page : byte;
        for (const auto& [small, dos_capital] : dos_own) {
            if (small == byte) {
                expected = dos_capital;
            }
        }
        EXPECT_EQ(int(base::to_upper(byte)), int(expected)) << b;
    }
    EXPECT_EQ(base::to_upper("c:\\sentrivo\\m\x81nchen 1,\"x\""),
              "C:\\SENTRIVO\\M\x9ANCHEN 1,\"X\"");
    EXPECT_EQ(base::to_upper(std::string_view("a\0b", 3)), std::string("A\0B", 3));
}

}  // namespace
