#include "dos/host_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include "base/codepage.h"
#include "dos/beneath.h"
#include "dos/dos_name.h"
#include "dos/host_errors.h"

namespace fs = std::filesystem;

namespace dos {
namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

// Errors that say the entry is not there (or not reachable, which DOS cannot
// tell apart), as opposed to the host being unable to look.
bool means_missing(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == EACCES ||
           error == EXDEV || error == ENAMETOOLONG;
}

std::string joined(std::string_view below_root, std::string_view name) {
    if (below_root.empty()) {
        return std::string(name);
    }
    return std::string(below_root) + "/" + std::string(name);
}

std::optional<std::string> dos_name_of(const char* host_name) {
    auto cp850 = base::utf8_to_cp850(host_name);
    if (!cp850) {
        return std::nullopt;
    }
    return host_entry_name(*cp850);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The clock is read first: a change after that moment carries its time or a
// later one, cut to the file system's granularity, and vouches() tells
// whether that time must differ from the times read.
FolderStamp stamp_of(int folder, const FolderClock& clock) {
    FolderStamp stamp;
    stamp.looked_at_ns = clock();
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        throw_host_error(errno, HostOperation::Directory);
    }
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modified_ns = nanoseconds(info.st_mtim);
    stamp.status_changed_ns = nanoseconds(info.st_ctim);
    return stamp;
}

// What an entry is, from the type the listing gives where it gives one.
FolderMemo::Kind kind_of(int folder, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return FolderMemo::Kind::Other;
        }
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    switch (type) {
        case DT_DIR:
            return FolderMemo::Kind::Folder;
        case DT_LNK:
            return FolderMemo::Kind::Link;
        default:
            return FolderMemo::Kind::Other;
    }
}

void sorted_once(NameList& names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.shrink_to_fit();
}

// The subfolders as the memo knows them, when it holds the folder and no
// link, whose target would need a look.
std::optional<NameList> subfolders_known(const FolderMemo& memo, const FolderStamp& now) {
    const auto* known = memo.entries(now);
    if (known == nullptr || std::any_of(known->begin(), known->end(), [](const auto& entry) {
            return entry.kind == FolderMemo::Kind::Link;
        })) {
        return std::nullopt;
    }
    const auto is_folder = [](const FolderMemo::Entry& entry) {
        return entry.kind == FolderMemo::Kind::Folder;
    };
    NameList names;
    names.reserve(static_cast<std::size_t>(std::count_if(known->begin(), known->end(), is_folder)));
    for (const FolderMemo::Entry& entry : *known) {
        if (is_folder(entry)) {
            names.push_back(entry.name);
        }
    }
    sorted_once(names);
    return names;
}

// Opens a folder handle for reading its entries.
DirHandle list_folder(int folder) {
    base::UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return nullptr;
    }
    DirHandle dir(::fdopendir(fd.get()));
    if (dir) {
        fd.release();
    }
    return dir;
}

// The next entry, nullptr at the end, with errno 0, or on a failure.
const dirent* next_entry(const DirHandle& dir) {
    errno = 0;
    return ::readdir(dir.get());
}

std::optional<std::string> read_link(int folder, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (n < 0) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// What a link names, taken as a path below the root; nullopt outside the drive.
std::optional<fs::path> link_target_below_root(const DriveRoot& root, std::string_view folder,
                                               const std::string& target) {
    fs::path below;
    if (fs::path(target).is_absolute()) {
        fs::path normal = fs::path(target).lexically_normal();
        if (!is_within(normal, root.path)) {
            return std::nullopt;
        }
        below = normal.lexically_relative(root.path);
    } else {
        below = (fs::path(folder) / target).lexically_normal();
    }
    if (!below.empty() && *below.begin() == "..") {
        return std::nullopt;
    }
    if (below == ".") {
        below.clear();
    }
    return below;
}

// Follows a link, and the links it names, to an entry inside the drive. The
// kernel confines each step to the root handle, whatever the text says.
std::optional<FoundEntry> follow_link(const DriveRoot& root, SharedFd folder,
                                      std::string below_folder, std::string name) {
    for (int links = 0; links < kMaxLinks; ++links) {
        auto target = read_link(folder->get(), name);
        if (!target) {
            return std::nullopt;
        }
        auto below = link_target_below_root(root, below_folder, *target);
        if (!below) {
            return std::nullopt;
        }
        FoundEntry found;
        if (below->empty()) {
            found.entry = root_entry(root);
            if (::fstat(root.fd->get(), &found.info) != 0) {
                return std::nullopt;
            }
            return found;
        }
        std::string parent = below->parent_path().string();
        std::string leaf = below->filename().string();
        auto parent_fd = std::make_shared<const base::UniqueFd>(
            open_beneath(root.fd->get(), parent.empty() ? "." : parent, O_PATH | O_DIRECTORY));
        if (!*parent_fd) {
            if (means_missing(errno)) {
                return std::nullopt;
            }
            throw_host_error(errno, HostOperation::Directory);
        }
        if (::fstatat(parent_fd->get(), leaf.c_str(), &found.info, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        if (!S_ISLNK(found.info.st_mode)) {
            found.entry = HostEntry{parent_fd, leaf, below->string()};
            return found;
        }
        folder = std::move(parent_fd);
        below_folder = std::move(parent);
        name = std::move(leaf);
    }
    return std::nullopt;
}

}  // namespace

base::UniqueFd HostEntry::open(int flags, mode_t mode) const {
    return base::UniqueFd(
        ::openat(folder->get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

bool HostEntry::stat(struct stat& info) const {
    return ::fstatat(folder->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool is_within(const fs::path& path, const fs::path& root) {
    auto root_end = std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first;
    // A root given with a trailing slash ends in an empty element.
    return root_end == root.end() || (std::next(root_end) == root.end() && root_end->empty());
}

std::optional<DriveRoot> open_drive_root(const fs::path& resolved) {
    auto fd =
        std::make_shared<const base::UniqueFd>(open_without_links(resolved, O_PATH | O_DIRECTORY));
    if (!*fd) {
        return std::nullopt;
    }
    return DriveRoot{std::move(fd), resolved};
}

HostEntry entry_in(const HostFolder& folder, std::string host_name) {
    std::string below_root = joined(folder.below_root, host_name);
    return HostEntry{folder.fd, std::move(host_name), std::move(below_root)};
}

HostEntry root_entry(const DriveRoot& root) {
    return HostEntry{root.fd, ".", ""};
}

HostFolder root_folder(const DriveRoot& root) {
    return HostFolder{root.fd, ""};
}

std::optional<FoundEntry> find_entry(const DriveRoot& root, const HostFolder& folder,
                                     std::string_view dos_name, FolderMemo& memo,
                                     const FolderClock& clock) {
    std::string host_name = base::cp850_to_utf8(dos_name);
    FoundEntry found;
    if (::fstatat(folder.fd->get(), host_name.c_str(), &found.info, AT_SYMLINK_NOFOLLOW) != 0) {
        // No entry of exactly that name: one whose DOS name matches, the
        // first in byte order when several do.
        const FolderStamp stamp = stamp_of(folder.fd->get(), clock);
        if (const auto* known = memo.entries(stamp);
            known != nullptr && !FolderMemo::holds_name(*known, dos_name)) {
            return std::nullopt;
        }
        DirHandle dir = list_folder(folder.fd->get());
        if (!dir) {
            if (means_missing(errno)) {
                return std::nullopt;
            }
            throw_host_error(errno, HostOperation::Directory);
        }
        std::optional<std::string> match;
        std::vector<FolderMemo::Entry> entries;
        while (const dirent* entry = next_entry(dir)) {
            auto name = dos_name_of(entry->d_name);
            if (!name) {
                continue;
            }
            if (*name == dos_name && (!match || entry->d_name < *match)) {
                match = entry->d_name;
            }
            entries.push_back({ShortName(*name), kind_of(folder.fd->get(), *entry)});
        }
        if (errno != 0) {
            throw_host_error(errno, HostOperation::Directory);
        }
        memo.keep(stamp, std::move(entries));
        if (!match ||
            ::fstatat(folder.fd->get(), match->c_str(), &found.info, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        host_name = std::move(*match);
    }
    if (S_ISLNK(found.info.st_mode)) {
        return follow_link(root, folder.fd, folder.below_root, host_name);
    }
    found.entry = entry_in(folder, std::move(host_name));
    return found;
}

std::optional<HostFolder> open_folder(const HostEntry& entry) {
    auto fd = std::make_shared<const base::UniqueFd>(entry.open(O_PATH | O_DIRECTORY));
    if (!*fd) {
        if (means_missing(errno)) {
            return std::nullopt;
        }
        throw_host_error(errno, HostOperation::Directory);
    }
    return HostFolder{std::move(fd), entry.below_root};
}

FolderStamp folder_stamp_of(const HostFolder& folder, const FolderClock& clock) {
    return stamp_of(folder.fd->get(), clock);
}

Subdirectories subfolder_names(const DriveRoot& root, const HostFolder& folder,
                               const FolderMemo& memo, const FolderClock& clock) {
    Subdirectories listing{stamp_of(folder.fd->get(), clock), {}};
    if (auto names = subfolders_known(memo, listing.stamp)) {
        listing.names = std::move(*names);
        return listing;
    }
    DirHandle dir = list_folder(folder.fd->get());
    if (!dir) {
        throw_host_error(errno, HostOperation::Directory);
    }
    NameList& names = listing.names;
    while (const dirent* entry = next_entry(dir)) {
        // The entry's type comes with the listing; only links cost a look.
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder.fd->get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        if (type != DT_DIR && type != DT_LNK) {
            continue;
        }
        auto name = dos_name_of(entry->d_name);
        if (!name) {
            continue;
        }
        if (type == DT_LNK) {
            auto target = follow_link(root, folder.fd, folder.below_root, entry->d_name);
            if (!target || !S_ISDIR(target->info.st_mode)) {
                continue;
            }
        }
        names.emplace_back(*name);
    }
    if (errno != 0) {
        throw_host_error(errno, HostOperation::Directory);
    }
    sorted_once(names);
    return listing;
}

}  // namespace dos
