#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unique_fd.h"

namespace dos {

// A program hands the root handles of its drives to the program it starts
// (the command interpreter, the next program of the chain), so that both
// work on the very folders the first one opened, whatever is renamed or
// relinked meanwhile: inherited descriptors, named in the environment
// variable DOS_DRIVE_HANDLES as "C=5;D=6".
inline constexpr const char* kDriveHandlesVariable = "DOS_DRIVE_HANDLES";

using DriveHandles = std::vector<std::pair<char, std::shared_ptr<const base::UniqueFd>>>;

// The handles prepared for handing on: copies that an exec keeps open, and
// the environment that names them.
class HandedOnDrives {
  public:
    explicit HandedOnDrives(const DriveHandles& roots);
    HandedOnDrives(const HandedOnDrives&) = delete;
    HandedOnDrives& operator=(const HandedOnDrives&) = delete;

    // The process's environment with DOS_DRIVE_HANDLES naming the copies.
    char* const* environment() const { return pointers_.data(); }
    // Clears close-on-exec on the copies again, after everything else was
    // marked for closing. Async-signal-safe.
    void keep_open_across_exec() const;

  private:
    std::vector<base::UniqueFd> copies_;
    std::vector<std::string> environment_;
    std::vector<char*> pointers_;
};

// One entry of DOS_DRIVE_HANDLES: a drive letter and a descriptor number.
struct HandedEntry {
    char letter = 0;
    int fd = -1;
    bool operator==(const HandedEntry&) const = default;
};

// The well-formed entries of a DOS_DRIVE_HANDLES value, in order: each one
// character, "=" and a decimal descriptor number of 3 or more, entries
// separated by ";". Anything else is left out; repeats are kept.
std::vector<HandedEntry> parse_drive_handles(std::string_view text);

// The drive handles this program was handed, owned from here: each
// descriptor the entries name that is an open folder, once, close-on-exec.
// Whatever no drive takes is closed when this is destroyed.
class HandedDrives {
  public:
    HandedDrives() = default;
    // Takes the descriptors the value names.
    explicit HandedDrives(std::string_view text);
    // Takes the descriptors DOS_DRIVE_HANDLES names and removes the variable,
    // so that it never reaches a program that does not hand on the same
    // descriptors.
    static HandedDrives from_environment();

    // The root handle for the drive whose folder was configured as configured
    // and resolved to resolved at start-up; none when nothing was handed for
    // the letter (an entry that repeats a letter or a descriptor of an earlier
    // entry is ignored). The handle handed when it is that folder (the same
    // device and inode); else the folder opened anew, where neither the
    // resolving nor the opening met a link; else the handle handed, which the
    // drive checks before every use and so refuses while it is not the folder.
    std::shared_ptr<const base::UniqueFd> take(char letter, const std::filesystem::path& configured,
                                               const std::filesystem::path& resolved) const;
    // The same with the status of the resolved folder as just read.
    std::shared_ptr<const base::UniqueFd> take(char letter, const std::filesystem::path& configured,
                                               const std::filesystem::path& resolved,
                                               const struct stat& named) const;

  private:
    struct Handed {
        char letter;
        std::shared_ptr<const base::UniqueFd> handle;
        // Which folder it is, read when it was taken: an open folder stays
        // the folder it is.
        dev_t device;
        ino_t inode;
    };
    // The first entry of each letter.
    std::vector<Handed> handles_;
    // Descriptors of later entries of a letter, only to be closed.
    std::vector<std::shared_ptr<const base::UniqueFd>> ignored_;
};

}  // namespace dos
