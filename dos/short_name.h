#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A DOS name of at most 8 + 1 + 3 bytes kept in place, padded with NUL bytes.
// A list of them is one block of memory, and since a name holds no NUL byte,
// comparing the whole padded bytes orders names byte by byte on unsigned
// values, a shorter name before its longer continuations.
class ShortName {
  public:
    static constexpr std::size_t kMaxLength = 12;

    ShortName() = default;
    // The name is cut at kMaxLength bytes; a DOS name never is longer.
    explicit ShortName(std::string_view name) {
        if (!name.empty()) {
            std::memcpy(bytes_.data(), name.data(), std::min(name.size(), kMaxLength));
        }
    }

    std::string_view view() const {
        const auto* end = static_cast<const char*>(std::memchr(bytes_.data(), '\0', kMaxLength));
        return {bytes_.data(),
                end != nullptr ? static_cast<std::size_t>(end - bytes_.data()) : kMaxLength};
    }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const ShortName& a, const ShortName& b) {
        return std::memcmp(a.bytes_.data(), b.bytes_.data(), kMaxLength) == 0;
    }
    // Byte by byte on unsigned values, as memcmp: the first eight bytes and
    // the last four each read as one big-endian number.
    friend bool operator<(const ShortName& a, const ShortName& b) {
        const auto a_head = a.big_endian<std::uint64_t>(0);
        const auto b_head = b.big_endian<std::uint64_t>(0);
        if (a_head != b_head) {
            return a_head < b_head;
        }
        return a.big_endian<std::uint32_t>(8) < b.big_endian<std::uint32_t>(8);
    }

  private:
    template <typename Number>
    Number big_endian(std::size_t at) const {
        Number number = 0;
        std::memcpy(&number, bytes_.data() + at, sizeof number);
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (sizeof number == 8) {
                number = __builtin_bswap64(number);
            } else {
                number = __builtin_bswap32(number);
            }
        }
        return number;
    }

    std::array<char, kMaxLength> bytes_{};
};

using NameList = std::vector<ShortName>;

}  // namespace dos
