#include <string>

#include "dos/host_dos.h"

namespace dos {
namespace {

// C0 controls, DEL, and the C1 controls as UTF-8 encodes them (U+0080 to
// U+009F), which some terminals obey as escape sequences.
std::string one_plain_line(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) {
            ++i;
        }
        shown += byte < 0x20 || byte == 0x7F || c1 ? '?' : text[i];
    }
    return shown;
}

}  // namespace

ConfigError::ConfigError(std::string_view text) : std::runtime_error(one_plain_line(text)) {}

}  // namespace dos
