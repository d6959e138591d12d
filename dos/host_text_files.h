#pragma once

#include <filesystem>
#include <memory>

#include "dos/services.h"

namespace dos {

// A host file opened for reading (53, 75 or the mapped errno when it cannot be).
std::unique_ptr<TextReader> open_host_text(const std::filesystem::path& file);
// A host file to be created or replaced when the writer is closed.
std::unique_ptr<TextWriter> create_host_text(const std::filesystem::path& file);

// The NUL device: reads as an empty file, swallows what is written.
std::unique_ptr<TextReader> open_nul_text();
std::unique_ptr<TextWriter> create_nul_text();

}  // namespace dos
