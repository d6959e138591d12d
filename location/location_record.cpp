/*
 * Builds the strings of the location record, its copy command and the marker's path, with no file
 * access of its own. The check of a target parses the same command that commit() later runs, so
 * both must go on using the same builders.
 */
#include "location/location_record.h"

#include <vector>

#include "dos/command_line.h"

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

bool interpreter_reads_target_alike(std::string_view target_as_typed) {
    const std::string destination = record_copy_destination(target_as_typed);
    const std::string line = record_copy_command(destination);
    if (!dos::fits_command_tail(line)) {
        return false;
    }
    const dos::CommandLine parsed = dos::parse_command_line(line);
    // For the target "C:\A B" the arguments come out as DIR.DAT, C:\A and B\DIR.DAT instead of the
    // expected two, so it is refused.
    return !parsed.error && parsed.name == "COPY" &&
           parsed.arguments == std::vector<std::string>{std::string(kRecordFile), destination} &&
           !parsed.input && parsed.output && parsed.output->append &&
           parsed.output->target == "NUL:";
}

std::string marker_path(std::string_view target) {
    return std::string(target) + "\\INSTALL.DAT";
}

}  // namespace location
