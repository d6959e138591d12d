#include "runtime/display_charset.h"

#include <iconv.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

#include "dos/codepage.h"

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
        default:
            break;
    }
    if (ch >= U'\u2500' && ch <= U'\u257F') {
        return '+';  // corners, tees and crosses
    }
    if ((ch >= U'\u2580' && ch <= U'\u259F') || ch == U'\u25A0') {
        return '#';  // blocks, shades, the small square
    }
    return 0;
}

// Owns an iconv descriptor that spells characters in ASCII as best it can.
class Transliterator {
  public:
    Transliterator() : cd_(iconv_open("ASCII//TRANSLIT", "UTF-8")) {}
    ~Transliterator() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Transliterator(const Transliterator&) = delete;
    Transliterator& operator=(const Transliterator&) = delete;

    // The one printable ASCII character for ch, or 0.
    char one_character(char32_t ch) {
        if (!valid()) {
            return 0;
        }
        std::string in = utf8(ch);
        char out[16] = {};
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        char* out_ptr = out;
        std::size_t out_left = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
            out_ptr - out != 1 || out[0] < 0x20 || out[0] > 0x7E) {
            return 0;
        }
        return out[0];
    }

  private:
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

// glibc transliterates by the thread's locale; C.UTF-8 knows the accented
// letters even when the user's locale is plain C. Restores the thread's
// locale on the way out.
class ThreadLocale {
  public:
    explicit ThreadLocale(const char* name)
        : locale_(newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) {
        if (locale_ != static_cast<locale_t>(0)) {
            previous_ = uselocale(locale_);
        }
    }
    ~ThreadLocale() {
        if (locale_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

bool names_utf8(std::string_view locale) {
    for (std::string_view spelling : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
        if (locale.find(spelling) != std::string_view::npos) {
            return true;
        }
    }
    return false;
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
    return dos::cp850_to_unicode(byte);
}

DisplayCharset::DisplayCharset(Encoding encoding) : encoding_(encoding) {
    if (encoding == Encoding::Utf8) {
        for (int b = 0; b < 256; ++b) {
            glyphs_[b] = utf8(screen_character(static_cast<std::uint8_t>(b)));
        }
        return;
    }
    ThreadLocale c_utf8("C.UTF-8");
    Transliterator transliterator;
    for (int b = 0; b < 256; ++b) {
        char32_t ch = screen_character(static_cast<std::uint8_t>(b));
        char shown = ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : ascii_shape(ch);
        if (shown == 0) {
            shown = transliterator.one_character(ch);
        }
        glyphs_[b] = std::string(1, shown == 0 ? '?' : shown);
    }
}

DisplayCharset DisplayCharset::from_environment() {
    return DisplayCharset(
        locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))
            ? Encoding::Utf8
            : Encoding::Ascii);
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
