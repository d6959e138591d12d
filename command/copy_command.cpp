/*
 * Copies one file to another file, into a folder or to the NUL or CON device; NUL as the source
 * counts as an empty file. The arguments are first sorted into switches and paths, then the source
 * is located and opened before the destination is looked up. Bytes travel in blocks through a
 * sink, either to the command's output or to a replacing file that is committed last. Host errors
 * arrive as RunError and end in a message followed by the zero count, while a malformed command
 * line gets its message alone.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/host_io.h"
#include "base/unique_fd.h"
#include "command/commands.h"
#include "dos/host_errors.h"
#include "dos/host_text_files.h"
#include "dos/replacing_file.h"
#include "dos/run_error.h"

namespace command {
namespace {

using Location = dos::HostDos::Location;
using Kind = Location::Kind;

constexpr std::string_view kOneCopied = "        1 file(s) copied";
constexpr std::string_view kNoneCopied = "        0 file(s) copied";

bool is_switch(const std::string& word) {
    return word.starts_with('/');
}

bool known_switch(std::string_view word) {
    // /A (text) is taken as /B: a single file is always copied whole.
    for (std::string_view known : {"/A", "/B", "/V", "/Y", "/-Y"}) {
        // Clearing bit 0x20 folds letter case: 'y' (0x79) and 'Y' (0x59) both give 0x59. The sizes
        // are compared first because std::equal reads as many characters from known as word has.
        if (word.size() == known.size() &&
            std::equal(word.begin(), word.end(), known.begin(),
                       [](char a, char b) { return (a & ~0x20) == (b & ~0x20); })) {
            return true;
        }
    }
    return false;
}

bool ends_in_separator(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// A bare drive gets no separator, since "C:" and "A.TXT" must give "C:A.TXT", in that drive's
// current directory; "C:\A.TXT" would name the root instead. "SUB" gives "SUB\A.TXT".
std::string join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    bool bare_drive = path.size() == 2 && path[1] == ':';
    if (!path.empty() && !ends_in_separator(path) && !bare_drive) {
        path += '\\';
    }
    return path + std::string(name);
}

// Reads the whole source into the destination, binary, never stopping at Ctrl-Z.
template <class Sink>
void copy_bytes(int source, Sink&& sink) {
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = base::read_some(source, buffer, sizeof buffer);
        if (n < 0) {
            dos::throw_host_error(errno, dos::HostOperation::Transfer);
        }
        if (n == 0) {
            return;
        }
        // The view points into buffer, which the next read overwrites, so the sink has to use the
        // bytes before it returns.
        sink(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

// Compares device and inode rather than names, so one file reached by two different paths is still
// recognised. A missing destination never matches.
bool same_file(const struct stat& source, const Location& destination) {
    struct stat info {};
    return destination.kind == Kind::File && destination.entry.stat(info) &&
           info.st_dev == source.st_dev && info.st_ino == source.st_ino;
}

// Failures to find the source that are told as themselves, not as a missing
// file: the drive's, and no file handle left.
bool tells_itself(int number) {
    return number == dos::err::kDeviceUnavailable || number == dos::err::kDiskNotReady ||
           number == dos::err::kTooManyFiles;
}

bool fail(ConsoleOutput& out, std::string_view message) {
    out.line(message);
    out.line(kNoneCopied);
    return false;
}

}  // namespace

bool copy_command(dos::HostDos& dos, const CommandLine& line, ConsoleOutput& out) {
    std::vector<std::string> paths;
    // Switches may stand anywhere among the paths. Known ones are dropped here and change nothing
    // later; an unknown one ends the command before any file is looked up.
    for (const auto& word : line.arguments) {
        if (!is_switch(word)) {
            paths.push_back(word);
        } else if (!known_switch(word)) {
            out.line("Invalid switch - " + word);
            return false;
        }
    }
    if (paths.empty()) {
        out.line("Required parameter missing");
        return false;
    }
    if (paths.size() > 2) {
        out.line("Too many parameters - " + paths[2]);
        return false;
    }
    const std::string& source_name = paths[0];

    Location source;
    try {
        source = dos.locate(source_name);
    } catch (const dos::RunError& e) {
        if (tells_itself(e.number())) {
            return fail(out, failure_message(e.number()));
        }
        return fail(out, "File not found - " + source_name);
    }
    bool source_is_nul = source.kind == Kind::Device && source.name == "NUL";
    if (source.kind != Kind::File && !source_is_nul) {
        return fail(out, "File not found - " + source_name);
    }

    try {
        // The source is opened once; what is copied is what was found.
        base::UniqueFd source_file;
        struct stat source_info {};
        if (!source_is_nul) {
            try {
                source_file =
                    dos::open_host_file(source.entry, dos::HostOperation::OpenFile, &source_info);
            } catch (const dos::RunError& e) {
                if (e.number() == dos::err::kTooManyFiles) {
                    return fail(out, failure_message(e.number()));
                }
                return fail(out, "File not found - " + source_name);
            }
        }
        // No destination: the current directory of the current drive.
        std::string destination_name = paths.size() > 1 ? paths[1] : std::string(".");
        Location destination = dos.locate(destination_name);
        if (destination.kind == Kind::Directory) {
            // The folder is looked up again with the source's name added, so A.TXT copied to SUB
            // becomes SUB\A.TXT. If that is a directory too, the switch below refuses it.
            destination = dos.locate(join(destination_name, source.name));
        } else if (ends_in_separator(destination_name)) {
            return fail(out, "Path not found");
        }
        if (!source_is_nul && same_file(source_info, destination)) {
            return fail(out, "File cannot be copied onto itself");
        }
        switch (destination.kind) {
            case Kind::Device:
                if (destination.name == "NUL") {
                    break;
                }
                if (destination.name == "CON") {
                    if (!source_is_nul) {
                        // This goes through out, so it follows a redirection of the command. A
                        // failed write does not throw here; out keeps the failure until finish().
                        copy_bytes(source_file.get(), [&](std::string_view b) { out.write(b); });
                    }
                    break;
                }
                return fail(out, failure_message(dos::err::kDeviceUnavailable));
            case Kind::Directory:
            case Kind::Other:
                return fail(out, "Access denied");
            case Kind::File:
            case Kind::Missing: {
                dos::ReplacingFile file(destination.entry);
                if (!source_is_nul) {
                    copy_bytes(source_file.get(), [&](std::string_view b) { file.write(b); });
                    // As DOS's COPY does, the copy carries the source's date and time.
                    file.keep_times(source_info);
                }
                // Reached only when the whole source was read and written, as an exception on the
                // way skips it. With NUL as the source nothing was written before it.
                file.commit();
                break;
            }
        }
    } catch (const dos::RunError& e) {
        return fail(out, failure_message(e.number()));
    }
    out.line(kOneCopied);
    return true;
}

}  // namespace command
