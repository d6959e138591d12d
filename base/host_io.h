#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace base {

// Reads and writes on a host descriptor, retried when a signal interrupts
// them. Neither throws: the caller decides what a refusal means.

// Reads up to size bytes: the count read, 0 at the end, -1 with errno set.
ssize_t read_some(int fd, void* buffer, std::size_t size);
// The same from a position of the file, which stays where it was.
ssize_t read_some_at(int fd, void* buffer, std::size_t size, off_t offset);

// Writes every byte, waiting while a non-blocking descriptor (a terminal)
// is full; false with errno set when the host refuses, a write that makes no
// progress counting as a full disk (ENOSPC).
bool write_all(int fd, std::string_view bytes);

}  // namespace base
