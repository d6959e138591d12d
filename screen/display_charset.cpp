#include "screen/display_charset.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/codepage.h"
#include "base/iconv_converter.h"

namespace runtime {
namespace {

// The PC character generator's glyphs for the control bytes 0x01-0x1F. This
// is the one hand-written table: no converter knows them, since code page 850
// proper has control characters there.
constexpr std::array<char32_t, 31> kControlGlyphs = {
    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022', U'\u25D8',
    U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C', U'\u25BA',
    U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191',
    U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr char32_t kHouse = U'\u2302';  // what the PC shows for 0x7F

std::string utf8(char32_t ch) {
    std::string out;
    base::append_utf8(out, ch);
    return out;
}

// Lines, blocks and arrows drawn with the ASCII characters that look most
// like them, or nothing for other characters.
char ascii_shape(char32_t ch) {
    switch (ch) {
        case U'\u2500':  // ─ ━ ═ and the dashed ones
        case U'\u2501':
        case U'\u2504':
        case U'\u2505':
        case U'\u2508':
        case U'\u2509':
        case U'\u254C':
        case U'\u254D':
        case U'\u2550':
        case U'\u2194':  // ↔
        case U'\u25AC':  // ▬
            return '-';
        case U'\u2502':  // │ ┃ ║ and the dashed ones
        case U'\u2503':
        case U'\u2506':
        case U'\u2507':
        case U'\u250A':
        case U'\u250B':
        case U'\u254E':
        case U'\u254F':
        case U'\u2551':
        case U'\u2195':  // ↕ ↨
        case U'\u21A8':
            return '|';
        case U'\u2191':  // ↑ ▲
        case U'\u25B2':
            return '^';
        case U'\u2193':  // ↓ ▼
        case U'\u25BC':
            return 'v';
        case U'\u2192':  // → ►
        case U'\u25BA':
            return '>';
        case U'\u2190':  // ← ◄
        case U'\u25C4':
            return '<';
        case U'\u00A0':  // no-break space
            return ' ';
        case U'\u2591':  // shades, unlike the blocks: a scroll bar's track
        case U'\u2592':  // and its thumb stay apart
        case U'\u2593':
            return ':';
        default:
            break;
    }
    if (ch >= U'\u2500' && ch <= U'\u257F') {
        return '+';  // corners, tees and crosses
    }
    if ((ch >= U'\u2580' && ch <= U'\u259F') || ch == U'\u25A0') {
        return '#';  // blocks, the small square
    }
    return 0;
}

// The VT100 graphic character that draws ch, or 0. Double lines are drawn
// single: the set has no others.
char vt100_graphic(char32_t ch) {
    switch (ch) {
        case U'\u2500':  // ─ ═
        case U'\u2550':
            return 'q';
        case U'\u2502':  // │ ║
        case U'\u2551':
            return 'x';
        case U'\u250C':  // ┌ ╔
        case U'\u2554':
            return 'l';
        case U'\u2510':  // ┐ ╗
        case U'\u2557':
            return 'k';
        case U'\u2514':  // └ ╚
        case U'\u255A':
            return 'm';
        case U'\u2518':  // ┘ ╝
        case U'\u255D':
            return 'j';
        case U'\u251C':  // ├ ╠
        case U'\u2560':
            return 't';
        case U'\u2524':  // ┤ ╣
        case U'\u2563':
            return 'u';
        case U'\u252C':  // ┬ ╦
        case U'\u2566':
            return 'w';
        case U'\u2534':  // ┴ ╩
        case U'\u2569':
            return 'v';
        case U'\u253C':  // ┼ ╬
        case U'\u256C':
            return 'n';
        case U'\u2591':  // ░ ▒ ▓: the checkerboard
        case U'\u2592':
        case U'\u2593':
            return 'a';
        case U'\u2588':  // █
            return '0';
        case U'\u2191':  // ↑ ▲
        case U'\u25B2':
            return '-';
        case U'\u2193':  // ↓ ▼
        case U'\u25BC':
            return '.';
        case U'\u2190':  // ← ◄
        case U'\u25C4':
            return ',';
        case U'\u2192':  // → ►
        case U'\u25BA':
            return '+';
        case U'\u2666':  // ♦
            return '`';
        case U'\u00B0':  // °
            return 'f';
        case U'\u00B1':  // ±
            return 'g';
        case U'\u00B7':  // ·
            return '~';
        case U'\u00A3':  // £
            return '}';
        default:
            return 0;
    }
}

// acsc as a table from VT100 graphic character to the printable character
// that shows it; 0 where the terminal has none.
std::array<char, 128> line_drawing_table(std::string_view set) {
    std::array<char, 128> table{};
    for (std::size_t i = 0; i + 1 < set.size(); i += 2) {
        const auto graphic = static_cast<unsigned char>(set[i]);
        const auto shown = static_cast<unsigned char>(set[i + 1]);
        if (graphic < table.size() && shown >= 0x20 && shown < 0x7F) {
            table[graphic] = static_cast<char>(shown);
        }
    }
    return table;
}

// Spells characters in ASCII as best the system's converter can; spells
// nothing where the system has no such converter.
class Transliterator {
  public:
    Transliterator() {
        try {
            to_ascii_.emplace("ASCII//TRANSLIT", "UTF-8");
        } catch (const std::runtime_error&) {
        }
    }

    // The one printable ASCII character for ch, or 0.
    char one_character(char32_t ch) {
        if (!to_ascii_) {
            return 0;
        }
        auto out = to_ascii_->convert(utf8(ch));
        if (!out || out->size() != 1 || (*out)[0] < 0x20 || (*out)[0] > 0x7E) {
            return 0;
        }
        return (*out)[0];
    }

  private:
    std::optional<base::IconvConverter> to_ascii_;
};

// glibc transliterates by the thread's locale; C.UTF-8 knows the accented
// letters even when the user's locale is plain C. Restores the thread's
// locale on the way out.
class ThreadLocale {
  public:
    explicit ThreadLocale(const char* name) : locale_(newlocale(LC_CTYPE_MASK, name, nullptr)) {
        if (locale_ != nullptr) {
            previous_ = uselocale(locale_);
        }
    }
    ~ThreadLocale() {
        if (locale_ != nullptr) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

bool names_utf8(std::string_view locale) {
    constexpr std::array<std::string_view, 4> kSpellings{"UTF-8", "utf-8", "UTF8", "utf8"};
    return std::ranges::any_of(kSpellings, [locale](std::string_view spelling) {
        return locale.find(spelling) != std::string_view::npos;
    });
}

}  // namespace

char32_t screen_character(std::uint8_t byte) {
    if (byte == 0) {
        return U' ';
    }
    if (byte < 0x20) {
        return kControlGlyphs[byte - 1];
    }
    if (byte == 0x7F) {
        return kHouse;
    }
    return base::cp850_to_unicode(byte);
}

DisplayCharset::DisplayCharset(Encoding encoding, std::string_view line_drawing_set)
    : encoding_(encoding) {
    if (encoding == Encoding::Utf8) {
        for (int b = 0; b < 256; ++b) {
            glyphs_[b] = utf8(screen_character(static_cast<std::uint8_t>(b)));
        }
        return;
    }
    ThreadLocale c_utf8("C.UTF-8");
    Transliterator transliterator;
    const std::array<char, 128> drawn = line_drawing_table(line_drawing_set);
    for (int b = 0; b < 256; ++b) {
        char32_t ch = screen_character(static_cast<std::uint8_t>(b));
        const char graphic = vt100_graphic(ch);
        if (graphic != 0 && drawn[static_cast<unsigned char>(graphic)] != 0) {
            glyphs_[b] = std::string(1, drawn[static_cast<unsigned char>(graphic)]);
            line_drawing_[b] = true;
            continue;
        }
        char shown = ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : ascii_shape(ch);
        if (shown == 0) {
            shown = transliterator.one_character(ch);
        }
        glyphs_[b] = std::string(1, shown == 0 ? '?' : shown);
    }
}

DisplayCharset DisplayCharset::from_environment(std::string_view line_drawing_set) {
    return DisplayCharset(
        locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))
            ? Encoding::Utf8
            : Encoding::Ascii,
        line_drawing_set);
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    for (const char* variable : {lc_all, lc_ctype, lang}) {
        if (variable != nullptr && *variable != '\0') {
            return names_utf8(variable);
        }
    }
    return false;
}

}  // namespace runtime
