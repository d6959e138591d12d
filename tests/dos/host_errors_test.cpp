/*
 * Checks the translation of host errno values into run-time error numbers as one full table, errno
 * by kind of operation. A list of operations fixes the columns, each row holds one errno with its
 * expected numbers, and a double loop passes every pair to dos::run_error_number and compares the
 * result. The two sides are tied only by position, so the operation list and the rows must change
 * together. No file is touched and no host call is made to fail: the errno goes in as a plain
 * argument, so no case depends on the machine's state.
 */
#include "dos/host_errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "dos/run_error.h"

namespace {

using dos::HostOperation;
using namespace dos::err;

// The position here is the column index in every row below, so reordering or inserting an
// operation shifts the meaning of all the expected numbers. The array's size is deduced from the
// list and sets the width of each row.
constexpr std::array kOperations{HostOperation::OpenFile,      HostOperation::CreateFile,
                                 HostOperation::MakeDirectory, HostOperation::Directory,
                                 HostOperation::Transfer,      HostOperation::Program};

// The run-time error number of every host error the services tell apart, and
// of one they do not, for every kind of operation: the same errno means
// different DOS conditions for different services.
TEST(HostErrors, EveryOperationMapsEveryHostError) {
    // A row with more numbers than there are operations does not compile, but one with fewer does:
    // the missing places at the end become 0. After adding an operation, extend every row, or its
    // last column is compared with 0.
    struct Row {
        int host_errno;
        std::array<int, kOperations.size()> numbers;  // in the order of kOperations
    };
    // The third column, MakeDirectory, departs from its neighbours most often: ENOSPC is kDiskFull
    // for the other five operations but kPathNotFound there. Don't fill a row by copying one
    // number across.
    const Row rows[] = {
        {ENOENT,
         {kFileNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kDeviceIoError,
          kFileNotFound}},
        {ENOTDIR,
         {kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kDeviceIoError,
          kPathNotFound}},
        {ELOOP,
         {kFileNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kDeviceIoError,
          kFileNotFound}},
        {ENAMETOOLONG,
         {kBadFileName, kBadFileName, kPathNotFound, kPathNotFound, kDeviceIoError, kBadFileName}},
        {EACCES,
         {kPathFileAccessError, kPermissionDenied, kPathFileAccessError, kPathNotFound,
          kPermissionDenied, kPathFileAccessError}},
        {EPERM,
         {kPathFileAccessError, kPermissionDenied, kPathFileAccessError, kPathNotFound,
          kPermissionDenied, kPathFileAccessError}},
        {EROFS,
         {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied,
          kPermissionDenied, kPermissionDenied}},
        {ETXTBSY,
         {kPermissionDenied, kPermissionDenied, kPathFileAccessError, kPermissionDenied,
          kPermissionDenied, kPermissionDenied}},
        {EBUSY,
         {kPermissionDenied, kPermissionDenied, kPathNotFound, kPermissionDenied, kPermissionDenied,
          kPermissionDenied}},
        {EISDIR,
         {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
          kPathFileAccessError, kPathFileAccessError}},
        {EEXIST,
         {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
          kPathFileAccessError, kPathFileAccessError}},
        {ENOTEMPTY,
         {kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
          kPathFileAccessError, kPathFileAccessError}},
        {ENOSPC, {kDiskFull, kDiskFull, kPathNotFound, kDiskFull, kDiskFull, kDiskFull}},
        {EDQUOT, {kDiskFull, kDiskFull, kPathNotFound, kDiskFull, kDiskFull, kDiskFull}},
        {EFBIG, {kDiskFull, kDiskFull, kPathNotFound, kDiskFull, kDiskFull, kDiskFull}},
        {EMLINK,
         {kTooManyFiles, kTooManyFiles, kPathNotFound, kTooManyFiles, kTooManyFiles,
          kTooManyFiles}},
        {EMFILE,
         {kTooManyFiles, kTooManyFiles, kPathNotFound, kTooManyFiles, kTooManyFiles,
          kTooManyFiles}},
        {ENFILE,
         {kTooManyFiles, kTooManyFiles, kPathNotFound, kTooManyFiles, kTooManyFiles,
          kTooManyFiles}},
        {EIO,
         {kDeviceIoError, kDeviceIoError, kPathNotFound, kDeviceIoError, kDeviceIoError,
          kDeviceIoError}},
        {ENXIO,
         {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady,
          kDiskNotReady}},
        {ENODEV,
         {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady,
          kDiskNotReady}},
        {ENOMEDIUM,
         {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady,
          kDiskNotReady}},
        {EMEDIUMTYPE,
         {kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError,
          kDiskMediaError}},
        {ENOMEM,
         {kOutOfMemory, kOutOfMemory, kPathNotFound, kOutOfMemory, kOutOfMemory, kOutOfMemory}},
        {E2BIG,
         {kOutOfMemory, kOutOfMemory, kPathNotFound, kOutOfMemory, kOutOfMemory, kOutOfMemory}},
        {ENOEXEC,
         {kBadFileMode, kBadFileMode, kPathNotFound, kBadFileMode, kBadFileMode, kBadFileMode}},
        {EBADF,
         {kBadFileNameOrNumber, kBadFileNameOrNumber, kPathNotFound, kBadFileNameOrNumber,
          kBadFileNameOrNumber, kBadFileNameOrNumber}},
        {ETIMEDOUT,
         {kDeviceTimeout, kDeviceTimeout, kPathNotFound, kDeviceTimeout, kDeviceTimeout,
          kDeviceTimeout}},
        // An errno the services do not tell apart.
        {EPIPE,
         {kDeviceIoError, kDeviceIoError, kPathNotFound, kDeviceIoError, kDeviceIoError,
          kDeviceIoError}},
    };
    // EXPECT_EQ rather than ASSERT_EQ lets the loops go on after a mismatch, so one run reports
    // every wrong cell of the table.
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < kOperations.size(); ++i) {
            // For EACCES, i = 0 asks for OpenFile and expects kPathFileAccessError, while i = 3
            // asks for Directory and expects kPathNotFound. The message gives the operation as its
            // index, to be looked up in kOperations: 4 is Transfer.
            EXPECT_EQ(dos::run_error_number(row.host_errno, kOperations[i]), row.numbers[i])
                << std::strerror(row.host_errno) << ", operation " << i;
        }
    }
}

}  // namespace
