#pragma once

#include <string>
#include <vector>

#include "dos/short_name.h"

namespace testing_support {

// The names of a listing as strings, to compare with a list written out.
inline std::vector<std::string> strings_of(const dos::NameList& names) {
    std::vector<std::string> strings;
    strings.reserve(names.size());
    for (const dos::ShortName& name : names) {
        strings.push_back(name.str());
    }
    return strings;
}

}  // namespace testing_support
