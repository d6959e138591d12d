#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace dos {

// The run-time error numbers the programs can meet, with their fixed messages.
namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

// The fixed message of a run-time error number ("Path not found" for 76).
std::string_view error_message(int number);

// A run-time error: what every failing statement of the programs raises.
// An error trap is a catch of this type; nothing else is ever caught as one.
class RunError : public std::exception {
  public:
    explicit RunError(int number);
    int number() const noexcept { return number_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    int number_;
    std::string message_;
};

}  // namespace dos
