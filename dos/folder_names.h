#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dos/folder_stamp.h"
#include "dos/short_name.h"

namespace dos {

// One read of a host folder, shared read-only by whoever asks for it while
// the folder has not changed: every entry by its DOS name and what it is,
// with the folder's stamp taken before the read. The subfolders come first,
// each once, and are put in order only as far as someone looks: drawing the
// first rows of a list of many folders sorts none of the others. Whatever is
// looked at is what a full sort would show there.
class FolderNames {
  public:
    enum class Kind : std::uint8_t { Folder, Link, Other };
    struct Entry {
        ShortName name;
        Kind kind = Kind::Other;
        // The DOS name is not the host name byte for byte: two host names
        // may then share it.
        bool renamed = false;
    };

    // A read that found nothing, under a stamp that vouches for nothing.
    FolderNames() = default;
    // A link counts as a folder only where the reader has looked at its
    // target and given it Kind::Folder; has_links() tells that it was there.
    FolderNames(const FolderStamp& stamp, std::vector<Entry> entries, bool had_links);

    const FolderStamp& stamp() const { return stamp_; }
    // Whether a link was among the entries: its target may change while the
    // folder does not.
    bool has_links() const { return had_links_; }

    // The subfolders, each name once.
    std::size_t size() const { return folders_; }
    bool empty() const { return folders_ == 0; }
    // The subfolder at that place of the sorted list.
    const ShortName& operator[](std::size_t index) const;

    // Whether any entry, folder or not, has this DOS name.
    bool holds(const ShortName& name) const;

  private:
    void order_through(std::size_t index) const;

    FolderStamp stamp_;
    // The subfolders first: [0, ordered_) in their final order and before
    // all of [ordered_, folders_), which is in no order; then the rest.
    mutable std::vector<Entry> entries_;
    std::size_t folders_ = 0;
    mutable std::size_t ordered_ = 0;
    bool had_links_ = false;
};

// The subdirectories of a folder as the services hand them out: never null.
using Subdirectories = std::shared_ptr<const FolderNames>;

}  // namespace dos
