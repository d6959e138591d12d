#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A DOS path taken apart, nothing looked up yet: "C:\A\B" or "a/b\" or "X:".
struct DosPath {
    std::optional<char> drive;        // the letter, upper-cased, when one is given
    bool absolute = false;            // starts at the root of its drive
    std::vector<std::string> parts;   // the names as written, "." and ".." included
    bool trailing_separator = false;  // a "\" or "/" after the last name
};

// nullopt for a doubled separator (an empty name: "\\", "A//B", "C:\\") or a
// drive that is not a letter ("1:").
std::optional<DosPath> split_dos_path(std::string_view text);

}  // namespace dos
