#include "dos/folder_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace dos {
namespace {

// At least this many more rows are put in order at a time: a list's page,
// with room to scroll.
constexpr std::size_t kOrderStep = 64;
// Up to this many a partial sort, which looks at each other name once.
constexpr std::size_t kPartialSortLimit = 1024;

bool by_name(const FolderNames::Entry& a, const FolderNames::Entry& b) {
    return a.name < b.name;
}

}  // namespace

FolderNames::FolderNames(const FolderStamp& stamp, std::vector<Entry> entries, bool had_links)
    : stamp_(stamp), entries_(std::move(entries)), had_links_(had_links) {
    const auto is_folder = [](const Entry& entry) { return entry.kind == Kind::Folder; };
    auto folders_end = std::partition(entries_.begin(), entries_.end(), is_folder);
    // Two folders share a DOS name only where one of them was renamed; the
    // renamed ones are sorted, and each kept folder is looked up among them.
    const auto renamed_begin = std::partition(entries_.begin(), folders_end,
                                              [](const Entry& entry) { return !entry.renamed; });
    if (renamed_begin != folders_end) {
        std::sort(renamed_begin, folders_end, by_name);
        for (auto it = std::next(renamed_begin); it != folders_end; ++it) {
            if (it->name == std::prev(it)->name) {
                it->kind = Kind::Other;
            }
        }
        for (auto it = entries_.begin(); it != renamed_begin; ++it) {
            if (std::binary_search(renamed_begin, folders_end, *it, by_name)) {
                it->kind = Kind::Other;
            }
        }
        folders_end = std::partition(entries_.begin(), folders_end, is_folder);
    }
    folders_ = static_cast<std::size_t>(std::distance(entries_.begin(), folders_end));
}

const ShortName& FolderNames::operator[](std::size_t index) const {
    order_through(index);
    return entries_[index].name;
}

void FolderNames::order_through(std::size_t index) const {
    if (index < ordered_ || index >= folders_) {
        return;
    }
    const std::size_t target =
        std::min(folders_, std::max({index + 1, ordered_ * 2, ordered_ + kOrderStep}));
    const auto from = entries_.begin() + static_cast<std::ptrdiff_t>(ordered_);
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(target);
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(folders_);
    if (target - ordered_ <= kPartialSortLimit) {
        std::partial_sort(from, middle, end, by_name);
    } else {
        if (middle != end) {
            std::nth_element(from, middle, end, by_name);
        }
        std::sort(from, middle, by_name);
    }
    ordered_ = target;
}

bool FolderNames::holds(const ShortName& name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.name == name; });
}

}  // namespace dos
