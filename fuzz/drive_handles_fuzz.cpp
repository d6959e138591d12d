// The DOS_DRIVE_HANDLES parser: any text as the variable.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/handed_drives.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = dos::parse_drive_handles(text);
    std::string written;
    for (const auto& entry : entries) {
        if (entry.fd < 3 || entry.letter == ';') {
            std::abort();  // never a standard descriptor, never a separator
        }
        written +=
            std::string(written.empty() ? "" : ";") + entry.letter + "=" + std::to_string(entry.fd);
    }
    // Every entry is one of the text's, and what is written as the variable
    // reads back as it was.
    if (entries.size() > static_cast<std::size_t>(std::count(text.begin(), text.end(), ';')) + 1 ||
        dos::parse_drive_handles(written) != entries) {
        std::abort();
    }
    return 0;
}
