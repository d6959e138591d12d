#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>

#include "base/unique_fd.h"
#include "dos/host_errors.h"
#include "dos/host_lookup.h"
#include "dos/services.h"

namespace dos {

// Opens a regular host file for reading, close-on-exec: 75 for anything else
// (a FIFO is refused without waiting for a writer), the mapped errno when it
// cannot be opened.
// `opened`, where given, gets the status the check of the open file read.
base::UniqueFd open_host_file(const HostEntry& file, HostOperation operation,
                              struct stat* opened = nullptr);

// The most bytes of the file one line of a text file may hold before its end,
// dropped NUL bytes counted: the records' lines are paths and drive names.
inline constexpr std::size_t kMaxTextLineBytes = std::size_t{64} * 1024;

// A host file opened for reading (53, 75 or the mapped errno when it cannot be).
// A line over kMaxTextLineBytes is refused with 7 "Out of memory" after at
// most twice that many bytes were read, and so is every later read: a file
// with such a line cannot be read.
std::unique_ptr<TextReader> open_host_text(const HostEntry& file);
// A host file to be created or replaced when the writer is closed; where its
// folder refuses new entries, an existing file is rewritten in place.
std::unique_ptr<TextWriter> create_host_text(const HostEntry& file);

// The NUL device: reads as an empty file, swallows what is written.
std::unique_ptr<TextReader> open_nul_text();
std::unique_ptr<TextWriter> create_nul_text();

}  // namespace dos
