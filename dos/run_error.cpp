/*
 * Looks up the fixed text of an error number in a constant table and builds RunError, which copies
 * that text when constructed.
 */
#include "dos/run_error.h"

#include <array>
#include <utility>

namespace dos {
namespace {

// The size must match the rows: one row too few would leave an entry of 0 with empty text, one too
// many does not compile.
constexpr std::array<std::pair<int, std::string_view>, 19> kMessages{{
    {err::kIllegalFunctionCall, "Illegal function call"},
    {err::kOutOfMemory, "Out of memory"},
    {err::kDeviceTimeout, "Device timeout"},
    {err::kDeviceFault, "Device fault"},
    {err::kOutOfPaper, "Out of paper"},
    {err::kBadFileNameOrNumber, "Bad file name or number"},
    {err::kFileNotFound, "File not found"},
    {err::kBadFileMode, "Bad file mode"},
    {err::kDeviceIoError, "Device I/O error"},
    {err::kDiskFull, "Disk full"},
    {err::kInputPastEndOfFile, "Input past end of file"},
    {err::kBadFileName, "Bad file name"},
    {err::kTooManyFiles, "Too many files"},
    {err::kDeviceUnavailable, "Device unavailable"},
    {err::kPermissionDenied, "Permission denied"},
    {err::kDiskNotReady, "Disk not ready"},
    {err::kDiskMediaError, "Disk-media error"},
    {err::kPathFileAccessError, "Path/File access error"},
    {err::kPathNotFound, "Path not found"},
}};

}  // namespace

// The view points into a string literal, so it stays valid for the whole run.
std::string_view error_message(int number) {
    for (auto [n, message] : kMessages) {
        if (n == number) {
            return message;
        }
    }
    // A number without a row, such as 6, ends here.
    return "Unprintable error";
}

RunError::RunError(int number) : number_(number), message_(error_message(number)) {}

}  // namespace dos
