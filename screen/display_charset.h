#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// What each code-page 850 byte looks like on the user's terminal: one
// character cell's worth of output bytes per code-page byte.
class DisplayCharset {
  public:
    enum class Encoding { Utf8, Ascii };

    // In ASCII, lines, corners, shades, the full block and arrows are drawn
    // with the terminal's line-drawing set where it has them: terminfo's
    // acsc, pairs of a VT100 graphic character and the character that shows
    // it while the terminal is in that set.
    explicit DisplayCharset(Encoding encoding, std::string_view line_drawing_set = {});
    // UTF-8 when the locale (LC_ALL, else LC_CTYPE, else LANG) names it.
    static DisplayCharset from_environment(std::string_view line_drawing_set = {});

    Encoding encoding() const { return encoding_; }
    // The bytes that show the code-page byte in one cell.
    std::string_view glyph(std::uint8_t byte) const { return glyphs_[byte]; }
    // True when glyph(byte) is to be sent in the line-drawing set.
    bool line_drawing(std::uint8_t byte) const { return line_drawing_[byte]; }
    bool uses_line_drawing() const { return line_drawing_.any(); }

  private:
    Encoding encoding_;
    std::array<std::string, 256> glyphs_;
    std::bitset<256> line_drawing_;
};

// True when the locale that the first non-empty of these variables names
// uses UTF-8. Null pointers count as unset.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The character a code-page byte shows on the screen: for 0x20-0xFF the
// code page's own, for the control bytes the glyphs of the PC's character
// generator, blank for 0.
char32_t screen_character(std::uint8_t byte);

}  // namespace runtime
