#pragma once

#include <memory>

#include "dos/host_errors.h"
#include "dos/host_lookup.h"
#include "dos/services.h"
#include "dos/unique_fd.h"

namespace dos {

// Opens a regular host file for reading, close-on-exec: 75 for anything else
// (a FIFO is refused without waiting for a writer), the mapped errno when it
// cannot be opened.
UniqueFd open_host_file(const HostEntry& file, HostOperation operation);

// A host file opened for reading (53, 75 or the mapped errno when it cannot be).
std::unique_ptr<TextReader> open_host_text(const HostEntry& file);
// A host file to be created or replaced when the writer is closed; where its
// folder refuses new entries, an existing file is rewritten in place.
std::unique_ptr<TextWriter> create_host_text(const HostEntry& file);

// The NUL device: reads as an empty file, swallows what is written.
std::unique_ptr<TextReader> open_nul_text();
std::unique_ptr<TextWriter> create_nul_text();

}  // namespace dos
