#include "location/location_record.h"

namespace location {

Answers default_answers() {
    return {.source = "C:\\", .target = "C:\\SENTRIVO", .network_drive = "F:\\"};
}

std::string recorded_source(std::string_view dir_path) {
    std::string line(dir_path);
    if (!line.ends_with('\\')) {
        line += '\\';
    }
    return line;
}

std::string record_copy_destination(std::string_view target_as_typed) {
    return std::string(target_as_typed) + "\\DIR.DAT";
}

std::string record_copy_command(std::string_view destination) {
    return "COPY DIR.DAT " + std::string(destination) + " >>NUL:";
}

std::string marker_path(std::string_view target) {
    return std::string(target) + "\\INSTALL.DAT";
}

}  // namespace location
