#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace dos {

// How open_beneath keeps a path inside its folder.
enum class Confinement {
    Best,  // the kernel's own where it has it, else the walk
    Walk,  // always the walk (for the tests of older kernels)
};

// Opens a relative host path ("A/B.TXT", links and ".." allowed) beneath the
// folder handle, never leaving that folder however the path or its links
// read, not even while another process renames or relinks entries on the
// way. The kernel confines the lookup (openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_MAGICLINKS); a kernel without it (ENOSYS) gets a walk of one
// component at a time with O_NOFOLLOW, which reads each link itself. A path
// that would leave the folder, an absolute path and an absolute link fail
// with EXDEV. Returns the descriptor (close-on-exec), or -1 with errno set.
int open_beneath(int folder, std::string_view path, int flags, mode_t mode = 0,
                 Confinement how = Confinement::Best);

// Opens an absolute host path made of names only (no "." or "..") without
// following a link anywhere on the way or at its end: openat2 with
// RESOLVE_NO_SYMLINKS, or where the kernel lacks it a walk from "/" with
// O_NOFOLLOW. A link fails with ELOOP. Returns the descriptor
// (close-on-exec), or -1 with errno set.
int open_without_links(const std::filesystem::path& absolute, int flags,
                       Confinement how = Confinement::Best);

}  // namespace dos
