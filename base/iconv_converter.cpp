/*
 * Converts text through one iconv descriptor, opened by the constructor and closed by the
 * destructor. Each conversion resets the descriptor's state first, so calls follow one another
 * freely, but two must not run at once on the same object.
 */
#include "base/iconv_converter.h"

#include <array>
#include <cerrno>
#include <stdexcept>

namespace base {

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's failure value is (iconv_t)-1
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        // A constructor that throws gets no destructor call, so iconv_close never sees the failure
        // value.
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
}

IconvConverter::~IconvConverter() {
    iconv_close(cd_);
}

std::optional<std::string> IconvConverter::convert(std::string_view text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(text);  // iconv's input is not const
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    std::string out;
    std::array<char, 64> chunk;
    // After the text, a call without input ends any shift state.
    bool ending = false;
    for (;;) {
        char* out_ptr = chunk.data();
        std::size_t out_left = chunk.size();
        std::size_t result = ending ? iconv(cd_, nullptr, nullptr, &out_ptr, &out_left)
                                    : iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
        // Taken before the result is checked, because a full chunk (E2BIG) also holds converted
        // bytes; iconv has moved in_ptr past the input it used, so the next round resumes there.
        out.append(chunk.data(), chunk.size() - out_left);
        if (result == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            return std::nullopt;
        }
        if (ending) {
            return out;
        }
        ending = true;
    }
}

}  // namespace base
