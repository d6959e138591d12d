#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// What each code-page 850 byte looks like on the user's terminal: one
// character cell's worth of output bytes per code-page byte.
class DisplayCharset {
  public:
    enum class Encoding { Utf8, Ascii };

    explicit DisplayCharset(Encoding encoding);
    // UTF-8 when the locale (LC_ALL, else LC_CTYPE, else LANG) names it.
    static DisplayCharset from_environment();

    Encoding encoding() const { return encoding_; }
    // The bytes that show the code-page byte in one cell.
    std::string_view glyph(std::uint8_t byte) const { return glyphs_[byte]; }

  private:
    Encoding encoding_;
    std::array<std::string, 256> glyphs_;
};

// True when the locale that the first non-empty of these variables names
// uses UTF-8. Null pointers count as unset.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The character a code-page byte shows on the screen: for 0x20-0xFF the
// code page's own, for the control bytes the glyphs of the PC's character
// generator, blank for 0.
char32_t screen_character(std::uint8_t byte);

}  // namespace runtime
