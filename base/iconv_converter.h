#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Owns one iconv conversion descriptor of the system's converter.
class IconvConverter {
  public:
    // Throws std::runtime_error when the system cannot convert between the two.
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // The whole text converted, each call from the initial state; nullopt
    // when some of it cannot be converted or it ends inside a character.
    std::optional<std::string> convert(std::string_view text);

  private:
    iconv_t cd_;
};

}  // namespace base
