#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "dos/child_watch.h"
#include "dos/handed_drives.h"
#include "dos/services.h"
#include "dos/start_up_signals.h"

namespace dos {

// Starts the open program file as a child process with the one argument,
// handing on the drive handles and giving the signals back their start-up
// actions, waits for it and returns its exit code (128 + the signal when a
// signal ended it). host_path is the program's name for it. The watch, if
// any, is told of the child while it runs.
int run_program(int fd, const std::filesystem::path& host_path, std::string argument,
                const DriveHandles& drives, const StartUpSignals& signals,
                ChildWatch* watch = nullptr);

// The first bytes of the open program file, up to kProgramHeadSize
// (form_program_note.h), in one read: what the checks of chaining look at.
std::string read_program_head(int fd);

// The header check of chaining, on the open file and its head: an ELF binary
// or a "#!" script the host may execute. 54 for anything else, the host's
// refusal for a file that may not be executed, 53 for a script its
// interpreter could not read by its descriptor's name.
void check_program(int fd, std::string_view head);

// Second half of chaining: closes every open file and replaces the process by
// the program, with the same current directory and environment and an empty
// command tail. Returns only by throwing RunError when the exec itself fails.
[[noreturn]] void replace_process(const ProgramFile& program);

}  // namespace dos
