#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/services.h"
#include "dos/short_name.h"

namespace dos {

// What the last full reads of a few folders found, by DOS name: what each
// entry is, with the folder's stamp taken before the read. While a later
// stamp of the same folder shows that it still holds, a name looked up in
// the folder and not found there needs no new read, nor do its subfolders:
// opening the record file in a folder of many entries and then listing that
// folder read it once. A few folders are kept, since a path's lookup reads
// the folders on its way where their host names are in small letters.
class FolderMemo {
  public:
    enum class Kind : std::uint8_t { Folder, Link, Other };
    struct Entry {
        ShortName name;
        Kind kind = Kind::Other;
    };

    // The entries of the folder `now` stamps, read under a stamp that still
    // holds, sorted by name; nullptr when there are none.
    const std::vector<Entry>* entries(const FolderStamp& now) const {
        for (const Folder& folder : folders_) {
            if (still_holds(folder.stamp, now)) {
                return &folder.entries;
            }
        }
        return nullptr;
    }
    // Keeps a folder's entries in place of what was kept of it, or of the
    // folder kept longest.
    void keep(const FolderStamp& stamp, std::vector<Entry> entries) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        entries.shrink_to_fit();
        auto* same = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& folder) {
            return folder.stamp.device == stamp.device && folder.stamp.inode == stamp.inode;
        });
        Folder& slot = same != folders_.end() ? *same : folders_[next_++ % folders_.size()];
        slot.stamp = stamp;
        slot.entries = std::move(entries);
    }

    static bool holds_name(const std::vector<Entry>& entries, std::string_view name) {
        const ShortName wanted(name);
        const auto it = std::lower_bound(
            entries.begin(), entries.end(), wanted,
            [](const Entry& entry, const ShortName& key) { return entry.name < key; });
        return it != entries.end() && it->name == wanted;
    }

  private:
    struct Folder {
        FolderStamp stamp;  // never looked at until something is kept
        std::vector<Entry> entries;
    };
    std::array<Folder, 4> folders_;
    std::size_t next_ = 0;
};

}  // namespace dos
