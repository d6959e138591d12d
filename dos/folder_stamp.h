#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace dos {

// What tells one state of a host folder from another: which folder it is
// (device and inode) and the times of its last change of contents and of
// status, to the nanosecond, with the moment it was looked at.
struct FolderStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t status_changed_ns = 0;
    // The folder clock's reading just before the times were read; a stamp
    // never looked at vouches for nothing.
    std::int64_t looked_at_ns = std::numeric_limits<std::int64_t>::min();
};

// The clock a folder is looked at by, in nanoseconds since 1970: the clock the
// file system takes the times of a change from.
using FolderClock = std::function<std::int64_t()>;

// The kernel's coarse real-time clock, which stamps the changes of a folder.
std::int64_t coarse_real_time_ns();

// How coarse the file system keeps a time, as far as the time itself shows:
// one with no part of a second comes from a file system of whole seconds, of
// two seconds (FAT's) when the second is even; any other is kept to the
// largest power of ten nanoseconds its part of a second is a multiple of.
// A fine time that happens to end in zeros is taken for coarser than it is,
// which costs a read, never a stale listing.
std::int64_t time_granularity_ns(std::int64_t time_ns);

// The one rule by which what was read of a folder is trusted: the folder was
// looked at a whole granularity after each of its times, so that any change
// after the look carries other times. A change within the granularity of the
// last one could keep the same times.
bool vouches(const FolderStamp& stamp);

// Whether what was read of a folder under `earlier` still holds when the
// folder now shows `now`.
inline bool still_holds(const FolderStamp& earlier, const FolderStamp& now) {
    return vouches(earlier) && earlier.device == now.device && earlier.inode == now.inode &&
           earlier.modified_ns == now.modified_ns &&
           earlier.status_changed_ns == now.status_changed_ns;
}

}  // namespace dos
