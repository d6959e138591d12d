/*
 * Holds what the commands have in common: the wording of run-time errors and the test that a line
 * carries exactly one argument. A command calls the test first and returns false when it does,
 * since the message has then been written.
 */
#include "command/commands.h"
#include "dos/run_error.h"

namespace command {

std::string_view failure_message(int number) {
    switch (number) {
        case dos::err::kDeviceUnavailable:
            return "Invalid drive specification";
        case dos::err::kDiskNotReady:
            return "Drive not ready";
        case dos::err::kPathNotFound:
            return "Path not found";
        case dos::err::kBadFileName:
            return "Invalid filename";
        case dos::err::kDiskFull:
            return "Insufficient disk space";
        // Two error numbers share one wording here.
        case dos::err::kPermissionDenied:
        case dos::err::kPathFileAccessError:
            return "Access denied";
        case dos::err::kTooManyFiles:
            return "Too many open files";
        // Numbers without a wording of their own fall back on the DOS layer's general text.
        default:
            return dos::error_message(number);
    }
}

bool check_one_argument(const CommandLine& line, ConsoleOutput& out) {
    if (line.arguments.empty()) {
        out.line("Required parameter missing");
        return false;
    }
    if (line.arguments.size() > 1) {
        out.line("Too many parameters - " + line.arguments[1]);
        return false;
    }
    return true;
}

}  // namespace command
