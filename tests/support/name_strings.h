#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dos/folder_names.h"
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

// The subfolders of a read, in their order, as strings.
inline std::vector<std::string> strings_of(const dos::FolderNames& names) {
    std::vector<std::string> strings;
    strings.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        strings.push_back(names[i].str());
    }
    return strings;
}

}  // namespace testing_support
