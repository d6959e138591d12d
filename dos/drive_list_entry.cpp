/*
 * Formats a drive for display, as in "C: [DATA]"; a removable drive or an empty name gives just
 * "C:".
 */
#include "dos/services.h"

namespace dos {

std::string drive_list_entry(const Drive& drive) {
    std::string entry{drive.letter, ':'};
    const std::string& suffix = drive.kind == DriveKind::Network ? drive.network_name : drive.label;
    if (drive.kind != DriveKind::Removable && !suffix.empty()) {
        entry += " [" + suffix + "]";
    }
    return entry;
}

}  // namespace dos
