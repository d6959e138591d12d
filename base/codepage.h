#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Code page 850, the character set of every DOS string, against Unicode. The
// table is data compiled in, the same as the system's converter (iconv)
// gives, so that no program opens the converter's files at start-up. Bytes
// 0x00-0x1F map to the control characters U+0000-U+001F here; their screen
// glyphs are the display's business.
char32_t cp850_to_unicode(std::uint8_t byte);
// The byte of a character, or nullopt when code page 850 lacks it.
std::optional<std::uint8_t> unicode_to_cp850(char32_t ch);

// The UTF-8 bytes of one character added to out.
void append_utf8(std::string& out, char32_t ch);

std::string cp850_to_utf8(std::string_view cp850);
// nullopt when the text is not valid UTF-8 or holds a character the code page lacks.
std::optional<std::string> utf8_to_cp850(std::string_view utf8);

// Upper-casing byte by byte: a-z and the 32 letter pairs of code page 850.
std::uint8_t to_upper(std::uint8_t byte);
std::string to_upper(std::string_view text);

}  // namespace base
