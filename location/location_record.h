#pragma once

#include <string>
#include <string_view>

namespace location {

// The location record DIR.DAT in the current directory: three lines, the
// source path, the target directory and the network drive.
inline constexpr std::string_view kRecordFile = "DIR.DAT";

// The three answers of the location screen.
struct Answers {
    std::string source;
    std::string target;
    std::string network_drive;
    bool operator==(const Answers&) const = default;
};

// The answers used when the record cannot be read or applied.
Answers default_answers();

// Line 1 of the record: the source path with "\" appended unless it already
// ends in one ("" becomes "\").
std::string recorded_source(std::string_view dir_path);

// Where the commit copies the record: target_as_typed + "\DIR.DAT".
std::string record_copy_destination(std::string_view target_as_typed);

// The command line that copies the record into the target directory, its
// output thrown away.
std::string record_copy_command(std::string_view destination);

// Whether the command interpreter reads the target as the path layer does, so
// that the directory made, the copy of the record and the marker all land in
// one place: the copy command line fits the interpreter and parses back to the
// copy of DIR.DAT to exactly the target's destination, its output to NUL. A
// blank (which the path layer trims and the interpreter splits at), a "/" (a
// separator to one, a switch to the other), another delimiter or a
// redirection character anywhere in the target fails this.
bool interpreter_reads_target_alike(std::string_view target_as_typed);

// The install marker in the (upper-cased) target directory, and its two lines.
std::string marker_path(std::string_view target);
inline constexpr std::string_view kMarkerLine1 = "YES";
inline constexpr std::string_view kMarkerLine2 = "0";

}  // namespace location
