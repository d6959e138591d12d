#include "command/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "base/unique_fd.h"
#include "command/commands.h"
#include "command/console_output.h"
#include "dos/replacing_file.h"
#include "dos/run_error.h"

namespace command {
namespace {

using Kind = dos::HostDos::Location::Kind;

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// ">>" to an existing file: it is written in place, so only a file of one
// name that may be written; anything else is refused as DOS refuses a
// read-only file.
std::optional<ConsoleOutput> appended(const dos::HostEntry& file) {
    base::UniqueFd fd = file.open(O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK);
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        (info.st_mode & kAnyWrite) == 0) {
        return std::nullopt;
    }
    ::fcntl(fd.get(), F_SETFL, O_APPEND);
    return ConsoleOutput::appending(std::move(fd));
}

// A missing file whose name is taken by a link: one that leaves the drive.
bool names_a_link(const dos::HostEntry& entry) {
    struct stat info {};
    return entry.stat(info) && S_ISLNK(info.st_mode);
}

// The output a redirection names; nullopt when it cannot be made, which is
// reported (the command then writes to NUL).
std::optional<ConsoleOutput> redirected(dos::HostDos& dos, const Redirection& redirection) {
    std::string_view failure = "File creation error";
    try {
        auto location = dos.locate(redirection.target);
        if (location.kind == Kind::Device) {
            if (location.name == "NUL") {
                return ConsoleOutput::nowhere();
            }
            if (location.name == "CON") {
                return ConsoleOutput::standard_output();
            }
        } else if (location.kind == Kind::File && redirection.append) {
            if (auto out = appended(location.entry)) {
                return std::move(*out);
            }
            failure = failure_message(dos::err::kPathFileAccessError);
        } else if (location.kind == Kind::File ||
                   (location.kind == Kind::Missing && !names_a_link(location.entry))) {
            return ConsoleOutput::replacing(std::make_unique<dos::ReplacingFile>(location.entry));
        }
    } catch (const dos::RunError& e) {
        if (e.number() == dos::err::kPathFileAccessError) {
            failure = failure_message(e.number());
        }
    }
    report(failure);
    return std::nullopt;
}

}  // namespace

int run(dos::HostDos& dos, const CommandLine& line) {
    if (line.error) {
        report(*line.error);
        return 1;
    }
    if (line.name.empty()) {
        return 0;
    }
    std::optional<ConsoleOutput> made =
        line.output ? redirected(dos, *line.output) : ConsoleOutput::standard_output();
    // A command whose output could not be written has failed, whatever it did.
    const bool output_made = made.has_value();
    ConsoleOutput out = output_made ? std::move(*made) : ConsoleOutput::nowhere();
    bool ok = false;
    const auto* command =
        std::find_if(kCommands.begin(), kCommands.end(),
                     [&](const Command& known) { return known.name == line.name; });
    if (command != kCommands.end()) {
        ok = command->run(dos, line, out);
    } else {
        report("Bad command or file name");
    }
    if (auto failure = out.finish()) {
        report(failure_message(*failure));
        ok = false;
    }
    return ok && output_made ? 0 : 1;
}

}  // namespace command
