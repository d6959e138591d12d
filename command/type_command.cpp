/*
 * Implements TYPE: the name is located on the DOS drives, its host file is opened through the DOS
 * layer, and the bytes go to the output block by block. Errors are caught at two levels, since a
 * failed open is worded differently from a failed lookup.
 */
#include "base/host_io.h"
#include "base/unique_fd.h"
#include "command/commands.h"
#include "dos/host_text_files.h"
#include "dos/run_error.h"

namespace command {
namespace {

using Kind = dos::HostDos::Location::Kind;

constexpr char kCtrlZ = 0x1A;

}  // namespace

// Shows a text file up to its first Ctrl-Z.
bool type_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out) {
    if (!check_one_argument(line, out)) {
        return false;
    }
    const std::string& name = line.arguments[0];
    try {
        auto location = dos.locate(name);
        // NUL has nothing to show, which is a success.
        if (location.kind == Kind::Device && location.name == "NUL") {
            return true;
        }
        if (location.kind != Kind::File) {
            out.line(location.kind == Kind::Directory ? "Access denied"
                                                      : "File not found - " + name);
            return false;
        }
        base::UniqueFd fd;
        try {
            fd = dos::open_host_file(location.entry, dos::HostOperation::OpenFile);
        } catch (const dos::RunError& e) {
            // Running out of file handles says nothing about this file, so it keeps its own
            // message; other failures to open are reported as denied.
            out.line(e.number() == dos::err::kTooManyFiles ? failure_message(e.number())
                                                           : "Access denied");
            return false;
        }
        char buffer[64 * 1024];
        while (true) {
            ssize_t n = base::read_some(fd.get(), buffer, sizeof buffer);
            // The end of the file gives true, a read error false.
            if (n <= 0) {
                return n == 0;
            }
            std::string_view bytes(buffer, static_cast<std::size_t>(n));
            auto end = bytes.find(kCtrlZ);
            // Ctrl-Z itself is not written, and what follows it in the block is dropped; with no
            // Ctrl-Z, substr takes the whole block.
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

}  // namespace command
