#include "dos/host_errors.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "dos/run_error.h"

namespace dos {
namespace {

using namespace err;

struct HostError {
    int host_errno;
    int number;
};

// The run-time error number of each host errno the services tell apart, for
// every kind of operation but where an exception below says otherwise.
constexpr std::array kNumbers{
    HostError{ENOENT, kPathNotFound},
    HostError{ENOTDIR, kPathNotFound},
    HostError{ELOOP, kPathNotFound},
    HostError{ENAMETOOLONG, kBadFileName},
    HostError{EACCES, kPathFileAccessError},
    HostError{EPERM, kPathFileAccessError},
    HostError{EROFS, kPermissionDenied},
    HostError{ETXTBSY, kPermissionDenied},
    HostError{EBUSY, kPermissionDenied},
    HostError{EISDIR, kPathFileAccessError},
    HostError{EEXIST, kPathFileAccessError},
    HostError{ENOTEMPTY, kPathFileAccessError},
    HostError{ENOSPC, kDiskFull},
    HostError{EDQUOT, kDiskFull},
    HostError{EFBIG, kDiskFull},
    HostError{EMLINK, kTooManyFiles},
    HostError{EMFILE, kTooManyFiles},
    HostError{ENFILE, kTooManyFiles},
    HostError{EIO, kDeviceIoError},
    HostError{ENXIO, kDiskNotReady},
    HostError{ENODEV, kDiskNotReady},
    HostError{ENOMEDIUM, kDiskNotReady},
    HostError{EMEDIUMTYPE, kDiskMediaError},
    HostError{ENOMEM, kOutOfMemory},
    HostError{E2BIG, kOutOfMemory},
    HostError{ENOEXEC, kBadFileMode},
    HostError{EBADF, kBadFileNameOrNumber},
    HostError{ETIMEDOUT, kDeviceTimeout},
};

// Any other host errno.
constexpr int kOtherwise = kDeviceIoError;

struct Exception {
    HostOperation operation;
    int host_errno;
    int number;
};

// Where one kind of operation says otherwise than kNumbers.
constexpr std::array kExceptions{
    // What names a file to open or to start is the file that is not found.
    Exception{HostOperation::OpenFile, ENOENT, kFileNotFound},
    Exception{HostOperation::OpenFile, ELOOP, kFileNotFound},
    Exception{HostOperation::Program, ENOENT, kFileNotFound},
    Exception{HostOperation::Program, ELOOP, kFileNotFound},
    // Access denied to what is made or written.
    Exception{HostOperation::CreateFile, EACCES, kPermissionDenied},
    Exception{HostOperation::CreateFile, EPERM, kPermissionDenied},
    Exception{HostOperation::Transfer, EACCES, kPermissionDenied},
    Exception{HostOperation::Transfer, EPERM, kPermissionDenied},
    // An open file has no path that could be wrong.
    Exception{HostOperation::Transfer, ENOENT, kDeviceIoError},
    Exception{HostOperation::Transfer, ENOTDIR, kDeviceIoError},
    Exception{HostOperation::Transfer, ELOOP, kDeviceIoError},
    Exception{HostOperation::Transfer, ENAMETOOLONG, kDeviceIoError},
    // A directory that cannot be walked or listed is a path not found.
    Exception{HostOperation::Directory, ENAMETOOLONG, kPathNotFound},
    Exception{HostOperation::Directory, EACCES, kPathNotFound},
    Exception{HostOperation::Directory, EPERM, kPathNotFound},
    // Where the disk or the file refuses writing, so does the directory
    // created: access denied.
    Exception{HostOperation::MakeDirectory, EROFS, kPathFileAccessError},
    Exception{HostOperation::MakeDirectory, ETXTBSY, kPathFileAccessError},
};

// Creating a directory knows only two answers, 75 where DOS says access
// denied and 76 for every other refusal, besides what the drive itself says.
int make_directory_number(int number) {
    return number == kPathFileAccessError || number == kDiskNotReady || number == kDiskMediaError
               ? number
               : kPathNotFound;
}

}  // namespace

int run_error_number(int host_errno, HostOperation operation) {
    const auto* exception = std::ranges::find_if(kExceptions, [&](const Exception& e) {
        return e.operation == operation && e.host_errno == host_errno;
    });
    if (exception != kExceptions.end()) {
        return exception->number;
    }
    const auto* known = std::ranges::find(kNumbers, host_errno, &HostError::host_errno);
    const int number = known != kNumbers.end() ? known->number : kOtherwise;
    return operation == HostOperation::MakeDirectory ? make_directory_number(number) : number;
}

// Does not return, so callers need no value or exit path after it.
void throw_host_error(int host_errno, HostOperation operation) {
    throw RunError(run_error_number(host_errno, operation));
}

}  // namespace dos
