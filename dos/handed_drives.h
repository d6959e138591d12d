#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/unique_fd.h"

namespace dos {

// A program hands the root handles of its drives to the program it starts
// (the command interpreter, the next program of the chain), so that both
// work on the very folders the first one opened, whatever is renamed or
// relinked meanwhile: inherited descriptors, named in the environment
// variable DOS_DRIVE_HANDLES as "C=5;D=6".
inline constexpr const char* kDriveHandlesVariable = "DOS_DRIVE_HANDLES";

using DriveHandles = std::vector<std::pair<char, std::shared_ptr<const UniqueFd>>>;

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
    std::vector<UniqueFd> copies_;
    std::vector<std::string> environment_;
    std::vector<char*> pointers_;
};

// The drive handles this program was handed, each checked to be an open
// folder and made close-on-exec; the variable is removed, so that it never
// reaches a program that does not hand on the same descriptors.
std::vector<std::pair<char, int>> take_handed_drives();

}  // namespace dos
