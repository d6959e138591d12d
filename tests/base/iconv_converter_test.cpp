/*
 * Checks that a conversion between two named character sets yields the whole converted text or
 * nothing. The table gives each case a fresh converter, so state carried from one call to the next
 * can show only in the test that reuses a converter.
 */
#include "base/iconv_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

TEST(IconvConverter, Conversions) {
    struct Case {
        const char* name;
        const char* to;
        const char* from;
        std::string in;
        // No value means the input is refused whole: "a\xFF" does not yield its good "a". An empty
        // string is a success.
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"empty", "UTF-8", "CP850", "", ""},
        {"one byte", "UTF-8", "CP850", "\x81", "\xC3\xBC"},
        // More output than one round of the converter's buffer takes.
        {"long", "UTF-8", "CP850", std::string(300, '\xDB'),
         [] {
             // Byte 0xDB becomes three UTF-8 bytes, so 300 bytes in give 900 out.
             std::string s;
             for (int i = 0; i < 300; ++i) {
                 s += "\xE2\x96\x88";
             }
             return s;
         }()},
        // A stateful target: the text ends back in the initial shift state.
        {"shift state closed", "ISO-2022-JP", "UTF-8", "\xE6\x97\xA5", "\x1B$BF|\x1B(B"},
        {"invalid input", "UTF-16LE", "UTF-8", "a\xFF", std::nullopt},
        {"ends inside a character", "UTF-16LE", "UTF-8", "a\xE2\x82", std::nullopt},
        {"not in the target", "ASCII", "UTF-8", "\xC3\xBC", std::nullopt},
    };
    for (const auto& c : cases) {
        base::IconvConverter converter(c.to, c.from);
        EXPECT_EQ(converter.convert(c.in), c.out) << c.name;
    }
}

TEST(IconvConverter, EachConversionStartsAfresh) {
    base::IconvConverter converter("UTF-16LE", "UTF-8");
    EXPECT_EQ(converter.convert("\xE2\x82"), std::nullopt);
    // Nothing of the cut-short character is left over.
    EXPECT_EQ(converter.convert("A"), std::string("A\0", 2));

    base::IconvConverter jis("ISO-2022-JP", "UTF-8");
    ASSERT_TRUE(jis.convert("\xE6\x97\xA5").has_value());
    // Were the double-byte state left over, an escape sequence would precede the "A".
    EXPECT_EQ(jis.convert("A"), "A");
}

TEST(IconvConverter, AnUnknownCharacterSetIsRefused) {
    EXPECT_THROW(base::IconvConverter("UTF-8", "NO-SUCH-CHARSET"), std::runtime_error);
}

}  // namespace
