// The DOS path and name rules: any text as a path.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dos/dos_name.h"
#include "dos/dos_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto path = dos::split_dos_path(text);
    if (!path) {
        return 0;
    }
    if (path->drive && (*path->drive < 'A' || *path->drive > 'Z')) {
        std::abort();
    }
    for (const auto& part : path->parts) {
        if (part.empty() || part.find_first_of("\\/") != std::string::npos) {
            std::abort();
        }
        auto name = dos::normalize_name(part);
        if (!name) {
            continue;
        }
        // A stored name is at most 8.3, stable, and a host entry of its own.
        if (name->size() > 12 || dos::normalize_name(*name) != name) {
            std::abort();
        }
        if (!dos::device_name(*name) && dos::host_entry_name(*name) != name) {
            std::abort();
        }
    }
    dos::host_entry_name(text);
    return 0;
}
