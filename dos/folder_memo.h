#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "dos/folder_names.h"
#include "dos/folder_stamp.h"

namespace dos {

// The last reads of a few folders, the one cache of folder reads: while a
// later stamp of the same folder shows that a read still holds, a name
// looked up there and not found needs no new read, and its subfolders are
// that same read, shared with whoever holds it: opening the record file in a
// folder of many entries and then listing that folder, or listing it again
// and again, read it once and copy nothing. A few folders are kept, since a
// path's lookup reads the folders on its way where their host names are in
// small letters; the one used longest ago goes first.
class FolderMemo {
  public:
    // The read of the folder `now` stamps, under a stamp that still holds;
    // nullptr when there is none.
    std::shared_ptr<const FolderNames> read(const FolderStamp& now) {
        for (Folder& folder : folders_) {
            if (folder.names && still_holds(folder.names->stamp(), now)) {
                folder.used = ++uses_;
                return folder.names;
            }
        }
        return nullptr;
    }
    // Keeps a read in place of what was kept of its folder, or of the folder
    // used longest ago.
    void keep(std::shared_ptr<const FolderNames> names) {
        const FolderStamp& stamp = names->stamp();
        auto* same = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& folder) {
            return folder.names && folder.names->stamp().device == stamp.device &&
                   folder.names->stamp().inode == stamp.inode;
        });
        Folder& slot = same != folders_.end()
                           ? *same
                           : *std::min_element(
                                 folders_.begin(), folders_.end(),
                                 [](const Folder& a, const Folder& b) { return a.used < b.used; });
        slot.names = std::move(names);
        slot.used = ++uses_;
    }

  private:
    struct Folder {
        std::shared_ptr<const FolderNames> names;
        std::uint64_t used = 0;  // when it was last kept or found
    };
    std::array<Folder, 4> folders_;
    std::uint64_t uses_ = 0;
};

}  // namespace dos
