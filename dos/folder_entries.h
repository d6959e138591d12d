#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

#include "base/unique_fd.h"

namespace dos {

// Calls each(name, type) for every entry of the open folder `folder`, read by
// the kernel's own listing call in blocks of `buffer_size` bytes (a directory
// stream would first ask for the descriptor's status and flags); false with
// errno set when it cannot be opened or read. The buffer is not cleared:
// only what a listing writes into it is touched.
template <typename Each>
bool for_each_entry(int folder, std::size_t buffer_size, Each&& each) {
    const base::UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return false;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
    for (;;) {
        const ssize_t got = ::getdents64(fd.get(), buffer.get(), buffer_size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += entry->d_reclen;
            each(static_cast<const char*>(entry->d_name), entry->d_type);
        }
    }
}

}  // namespace dos
