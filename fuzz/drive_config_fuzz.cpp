// The DOS_DRIVES parser: any text as the variable.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dos/host_dos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto drives = dos::parse_drive_config(text);
        for (std::size_t i = 0; i < drives.size(); ++i) {
            const auto& drive = drives[i];
            // The letter comparison is strict, so C then D passes, while C twice or D then C
            // aborts. A label may have 11 characters, not 12.
            if (drive.letter < 'A' || drive.letter > 'Z' ||
                (i > 0 && drives[i - 1].letter >= drive.letter) || drive.host_root.empty() ||
                drive.label.size() > 11) {
                std::abort();
            }
            dos::drive_list_entry(drive);
        }
    } catch (const dos::ConfigError& e) {
        // One line of plain text, for stderr.
        std::string message = e.what();
        // Without the cast a byte such as 0x82 would be negative where char is signed, count as
        // below 0x20 and abort.
        if (std::any_of(message.begin(), message.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            std::abort();
        }
    }
    return 0;
}
