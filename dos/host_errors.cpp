/*
 * Translates a host errno into a DOS run-time error number through a table with one row per errno
 * and one column per kind of operation. An errno without a row gets a fallback that depends only
 * on whether a directory was being made. The throwing function wraps the same lookup in a
 * RunError, and both take the errno as an argument, so a caller must pass it before another call
 * overwrites it.
 */
#include "dos/host_errors.h"

#include <array>
#include <cerrno>

#include "dos/run_error.h"

namespace dos {
namespace {

// One row per host errno: the run-time error number for each kind of
// operation, in the order of HostOperation. Creating a directory knows only
// two answers: 75 where DOS says access denied, 76 for every other refusal.
struct Row {
    int host_errno;
    // Indexed by the numeric value of HostOperation with no range check. A new operation needs a
    // larger array and a number in each row; a row left short would compile and be filled with
    // zeros.
    std::array<int, 6> numbers;  // open, create, mkdir, directory, transfer, program
};

using namespace err;
// The operation can matter as much as the errno: EACCES gives kPathFileAccessError when opening,
// kPermissionDenied when creating and kPathNotFound when walking folders. In the mkdir column the
// rows for an absent device or medium hold kDiskNotReady, which HostDos::make_directory() lets
// through; it turns the kDiskMediaError of EMEDIUMTYPE into kPathNotFound. The array's size
// follows from the rows, so a row can be added without changing a count.
constexpr std::array kTable{
    Row{ENOENT,
        {kFileNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kDeviceIoError,
         kFileNotFound}},
    Row{ENOTDIR,
        {kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kDeviceIoError,
         kPathNotFound}},
    Row{ELOOP,
        {kFileNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kDeviceIoError,
         kFileNotFound}},
    Row{ENAMETOOLONG,
        {kBadFileName, kBadFileName, kPathNotFound, kPathNotFound, kDeviceIoError, kBadFileName}},
    Row{EACCES,
        {kPathFileAccessError, kPermissionDenied, kPathFileAccessError, kPathNotFound,
         kPermissionDenied, kPathFileAccessError}},
    Row{EPERM,
        {kPathFileAccessError, kPermissionDenied, kPathFileAccessError, kPathNotFound,
         kPermissionDenied, kPathFileAccessError}},
    Row{EROFS,
        {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied,
         kPermissionDenied, kPermissionDenied}},
    Row{ETXTBSY,
        {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied,
         kPermissionDenied, kPermissionDenied}},
    Row{EBUSY,
        {kPermissionDenied, kPermissionDenied, kPathNotFound, kPermissionDenied, kPermissionDenied,
         kPermissionDenied}},
    Row{EISDIR,
        {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
         kPathFileAccessError, kPathFileAccessError}},
    Row{EEXIST,
        {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
         kPathFileAccessError, kPathFileAccessError}},
    Row{ENOTEMPTY,
        {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
         kPathFileAccessError, kPathFileAccessError}},
    Row{ENOSPC, {kDiskFull, kDiskFull, kPathNotFound, kDiskFull, kDiskFull, kDiskFull}},
    Row{EDQUOT, {kDiskFull, kDiskFull, kPathNotFound, kDiskFull, kDiskFull, kDiskFull}},
    Row{EFBIG, {kDiskFull, kDiskFull, kPathNotFound, kDiskFull, kDiskFull, kDiskFull}},
    Row{EMLINK,
        {kTooManyFiles, kTooManyFiles, kPathNotFound, kTooManyFiles, kTooManyFiles, kTooManyFiles}},
    Row{EMFILE,
        {kTooManyFiles, kTooManyFiles, kPathNotFound, kTooManyFiles, kTooManyFiles, kTooManyFiles}},
    Row{ENFILE,
        {kTooManyFiles, kTooManyFiles, kPathNotFound, kTooManyFiles, kTooManyFiles, kTooManyFiles}},
    Row{EIO,
        {kDeviceIoError, kDeviceIoError, kPathNotFound, kDeviceIoError, kDeviceIoError,
         kDeviceIoError}},
    Row{ENXIO,
        {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady}},
    Row{ENODEV,
        {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady}},
    Row{ENOMEDIUM,
        {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady}},
    Row{EMEDIUMTYPE,
        {kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError,
         kDiskMediaError}},
    Row{ENOMEM,
        {kOutOfMemory, kOutOfMemory, kPathNotFound, kOutOfMemory, kOutOfMemory, kOutOfMemory}},
    Row{E2BIG,
        {kOutOfMemory, kOutOfMemory, kPathNotFound, kOutOfMemory, kOutOfMemory, kOutOfMemory}},
    Row{ENOEXEC,
        {kBadFileMode, kBadFileMode, kPathNotFound, kBadFileMode, kBadFileMode, kBadFileMode}},
    Row{EBADF,
        {kBadFileNameOrNumber, kBadFileNameOrNumber, kPathNotFound, kBadFileNameOrNumber,
         kBadFileNameOrNumber, kBadFileNameOrNumber}},
    Row{ETIMEDOUT,
        {kDeviceTimeout, kDeviceTimeout, kPathNotFound, kDeviceTimeout, kDeviceTimeout,
         kDeviceTimeout}},
};

}  // namespace

int run_error_number(int host_errno, HostOperation operation) {
    auto column = static_cast<std::size_t>(operation);
    // The first matching row wins, so a second row for the same errno would have no effect.
    for (const auto& row : kTable) {
        if (row.host_errno == host_errno) {
            return row.numbers[column];
        }
    }
    // EINVAL, for instance, has no row: it becomes kPathNotFound when making a directory and
    // kDeviceIoError otherwise.
    return operation == HostOperation::MakeDirectory ? kPathNotFound : kDeviceIoError;
}

// Does not return, so callers need no value or exit path after it.
void throw_host_error(int host_errno, HostOperation operation) {
    throw RunError(run_error_number(host_errno, operation));
}

}  // namespace dos
