#include "base/codepage.h"

#include <gtest/gtest.h>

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

TEST(Codepage, UpperCasing) {
    const std::pair<std::uint8_t, std::uint8_t> pairs[] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
        {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
        {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
        {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
        {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
        {0xE7, 0xE8}, {0xEC, 0xED},
    };
    std::set<int> changed;
    for (auto [small, capital] : pairs) {
        EXPECT_EQ(base::to_upper(small), capital) << int(small);
        changed.insert(small);
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        EXPECT_EQ(base::to_upper(static_cast<std::uint8_t>(b)), b - 32);
        changed.insert(b);
    }
    // Every other byte stays, including the capitals and the lone 0xE1 (sharp s).
    for (int b = 0; b < 256; ++b) {
        if (!changed.contains(b)) {
            EXPECT_EQ(base::to_upper(static_cast<std::uint8_t>(b)), b) << b;
        }
    }
    EXPECT_EQ(base::to_upper("c:\\sentrivo\\m\x81nchen 1,\"x\""),
              "C:\\SENTRIVO\\M\x9ANCHEN 1,\"X\"");
    EXPECT_EQ(base::to_upper(std::string_view("a\0b", 3)), std::string("A\0B", 3));
}

}  // namespace
