#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "dos/folder_memo.h"
#include "dos/services.h"

namespace dos {

// Every lookup on a drive starts at a handle of its root and goes on from
// handles of the folders on the way, so that what was looked up is what is
// used, whatever is renamed or relinked meanwhile, and nothing outside the
// drive is ever reached.

using SharedFd = std::shared_ptr<const base::UniqueFd>;

// The root of a drive as the lookups use it.
struct DriveRoot {
    SharedFd fd;                 // the folder itself (O_PATH)
    std::filesystem::path path;  // canonical when it was opened: reads absolute links, names files
};

// An open folder of a drive.
struct HostFolder {
    SharedFd fd;             // O_PATH
    std::string below_root;  // its host path below the root, "/"-separated; empty for the root
};

// One entry of an open folder, by its host name: what a file operation acts
// on. Never a link: opened with O_NOFOLLOW, so that an entry swapped for a
// link meanwhile fails instead of being followed.
struct HostEntry {
    SharedFd folder;
    std::string name;        // "." for the folder itself
    std::string below_root;  // the entry's host path below the root

    // openat with O_NOFOLLOW and O_CLOEXEC added; -1 with errno set.
    base::UniqueFd open(int flags, mode_t mode = 0) const;
    // fstatat without following a link; false with errno set.
    bool stat(struct stat& info) const;
};

// An entry found for a DOS name, with what it was when it was found.
struct FoundEntry {
    HostEntry entry;
    struct stat info {};
};

// Whether a canonical host path is the root or lies below it.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// Opens a root of a drive by its path as resolved at start-up (absolute,
// without links), following no link: nullopt with errno set when it is not a
// folder or a link is on the way now.
std::optional<DriveRoot> open_drive_root(const std::filesystem::path& resolved);

// The entry of a host name in an open folder, whether it exists or not.
HostEntry entry_in(const HostFolder& folder, std::string host_name);

// The drive's root as an entry and as a folder.
HostEntry root_entry(const DriveRoot& root);
HostFolder root_folder(const DriveRoot& root);

// The host entry a DOS name stands for in a folder: the entry of exactly that
// name, else the one whose name, taken as a DOS name, is the same whatever its
// case. A symbolic link counts only when what it names lies inside the drive,
// and is then replaced by that. nullopt when there is none; a RunError when
// the host cannot look (no handle left, an I/O error). A read of the whole
// folder is kept in the memo, and a name the memo lacks is not looked for.
// The folder is looked at by the clock.
std::optional<FoundEntry> find_entry(const DriveRoot& root, const HostFolder& folder,
                                     std::string_view dos_name, FolderMemo& memo,
                                     const FolderClock& clock);

// Opens a found folder entry; nullopt when it is gone or no longer a folder,
// a RunError when the host cannot open it.
std::optional<HostFolder> open_folder(const HostEntry& entry);

// The subfolders of a host folder, links that name a folder inside the drive
// among them: the memo's read of it while that holds and the folder has no
// links, else one read of the folder, kept in the memo; only links cost a look.
Subdirectories subfolder_names(const DriveRoot& root, const HostFolder& folder, FolderMemo& memo,
                               const FolderClock& clock);

// The stamp of an open folder, looked at by the clock; a RunError when the
// host cannot look at it.
FolderStamp folder_stamp_of(const HostFolder& folder, const FolderClock& clock);

}  // namespace dos
