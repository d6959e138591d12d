/*
 * Carries out TYPE, ECHO and MD on a line that is already taken apart. TYPE and MD first insist on
 * exactly one argument and then go through HostDos, whose RunError they catch and turn into a
 * message. The commands write to the ConsoleOutput they are given, and their bool tells the caller
 * whether the command succeeded.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "command/commands.h"
#include "dos/codepage.h"
#include "dos/run_error.h"
#include "dos/unique_fd.h"

namespace command {
namespace {

using Kind = dos::HostDos::Location::Kind;

constexpr char kCtrlZ = 0x1A;

// Writes the complaint itself, so a caller just returns false. For "A B C" it names "B", the first
// argument too many.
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

}  // namespace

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
        case dos::err::kPermissionDenied:
        case dos::err::kPathFileAccessError:
            return "Access denied";
        case dos::err::kTooManyFiles:
            return "Too many open files";
        default:
            return dos::error_message(number);
    }
}

bool type_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out) {
    if (!check_one_argument(line, out)) {
        return false;
    }
    const std::string& name = line.arguments[0];
    try {
        auto location = dos.locate(name);
        // The NUL device reads as an empty file: success without output.
        if (location.kind == Kind::Device && location.name == "NUL") {
            return true;
        }
        if (location.kind != Kind::File) {
            // A directory does exist, so it is denied rather than reported as not found; devices
            // other than NUL get the second message.
            out.line(location.kind == Kind::Directory ? "Access denied"
                                                      : "File not found - " + name);
            return false;
        }
        // O_NOCTTY keeps a terminal behind the path from becoming the controlling terminal of this
        // process.
        dos::UniqueFd fd(::open(location.host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (!fd) {
            out.line("Access denied");
            return false;
        }
        char buffer[64 * 1024];
        while (true) {
            ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            // A signal arrived before any byte was read, so the read is simply repeated.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // Zero is the end of a file without Ctrl-Z and counts as success; a negative
                // result is a read error.
                return n == 0;
            }
            std::string_view bytes(buffer, static_cast<std::size_t>(n));
            auto end = bytes.find(kCtrlZ);
            // Without a Ctrl-Z, end is npos and the whole block is written. "AB", Ctrl-Z, "CD"
            // writes "AB" and stops there.
            out.write(bytes.substr(0, end));
            if (end != std::string_view::npos) {
                return true;
            }
        }
    } catch (const dos::RunError& e) {
        out.line(failure_message(e.number()));
        return false;
    }
}

bool echo_command(const CommandLine& line, ConsoleOutput& out) {
    // The parser has upper-cased the name, so "echo." lands here too.
    if (line.name == "ECHO.") {
        out.line("");
        return true;
    }
    // The capitals serve the comparison alone; the text is written as it was typed.
    std::string word = dos::to_upper(line.text);
    if (line.text.empty()) {
        out.line("ECHO is on");
    } else if (word != "ON" && word != "OFF") {
        out.line(line.text);
    }
    return true;
}

bool make_directory_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out) {
    if (!check_one_argument(line, out)) {
        return false;
    }
    try {
        dos.make_directory(line.arguments[0]);
        return true;
    } catch (const dos::RunError&) {
        out.line("Unable to create directory");
        return false;
    }
}

}  // namespace command
