#include "dos/host_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>

#include "base/codepage.h"
#include "dos/beneath.h"
#include "dos/dos_name.h"
#include "dos/folder_entries.h"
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

// Whether an ASCII byte may stand in a DOS name as it is.
constexpr bool plain_name_byte(unsigned char byte) {
    constexpr std::string_view kRefused = "\"[]:|<>+=;,*?/\\ .";
    return byte > 0x20 && byte < 0x80 &&
           kRefused.find(static_cast<char>(byte)) == std::string_view::npos;
}

constexpr std::array<bool, 256> kPlainNameBytes = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = plain_name_byte(static_cast<unsigned char>(byte));
    }
    return table;
}();

// Gives an entry the DOS name of a host entry, as dos_name_of gives it, and
// tells whether that differs from the host name; false when it has none.
// Most host names are plain ASCII of the 8.3 form and are taken here as they
// stand, their small letters raised.
bool give_dos_name(const char* host_name, FolderNames::Entry& entry) {
    constexpr std::size_t kBase = 8;
    constexpr std::size_t kExtension = 3;
    std::array<char, ShortName::kMaxLength> upper{};
    std::size_t length = 0;
    std::size_t dot = ShortName::kMaxLength + 1;
    bool lowered = false;
    bool plain = true;
    for (; host_name[length] != '\0'; ++length) {
        const auto byte = static_cast<unsigned char>(host_name[length]);
        if (length == ShortName::kMaxLength) {
            plain = false;
            break;
        }
        if (byte == '.' && dot > ShortName::kMaxLength) {
            dot = length;
        } else if (!kPlainNameBytes[byte]) {
            plain = false;
            break;
        }
        const bool small = byte >= 'a' && byte <= 'z';
        lowered = lowered || small;
        upper[length] = static_cast<char>(small ? byte - 'a' + 'A' : byte);
    }
    const std::size_t base = std::min(dot, length);
    const bool fits = base >= 1 && base <= kBase &&
                      (dot > length || (length - dot - 1 >= 1 && length - dot - 1 <= kExtension));
    if (plain && fits) {
        const std::string_view name(upper.data(), length);
        // The devices' names are of 3 to 6 letters and begin with one of these.
        constexpr std::string_view kDeviceInitials = "ACLNP";
        const bool may_be_device =
            base >= 3 && base <= 6 && kDeviceInitials.find(name.front()) != std::string_view::npos;
        if (may_be_device && device_name(name)) {
            return false;
        }
        entry.name = ShortName(name);
        entry.renamed = lowered;
        return true;
    }
    auto name = dos_name_of(host_name);
    if (!name) {
        return false;
    }
    entry.name = ShortName(*name);
    entry.renamed = *name != host_name;
    return true;
}

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The clock is read first: a change after that moment carries its time or a
// later one, cut to the file system's granularity, and vouches() tells
// whether that time must differ from the times read.
// `size`, where given, gets the folder's size in the same look.
FolderStamp stamp_of(int folder, const FolderClock& clock, off_t* size = nullptr) {
    FolderStamp stamp;
    stamp.looked_at_ns = clock();
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        throw_host_error(errno, HostOperation::Directory);
    }
    if (size != nullptr) {
        *size = info.st_size;
    }
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modified_ns = nanoseconds(info.st_mtim);
    stamp.status_changed_ns = nanoseconds(info.st_ctim);
    return stamp;
}

// What an entry is, from the type the listing gives where it gives one.
FolderNames::Kind kind_of(int folder, const char* name, unsigned char type) {
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return FolderNames::Kind::Other;
        }
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    switch (type) {
        case DT_DIR:
            return FolderNames::Kind::Folder;
        case DT_LNK:
            return FolderNames::Kind::Link;
        default:
            return FolderNames::Kind::Other;
    }
}

// Large enough that a folder of many thousand entries takes few calls; a
// small folder, by its size, is listed in a block of the heap at one call,
// not in one the allocator maps and unmaps for it.
constexpr std::size_t kListingBuffer = std::size_t{128} * 1024;
constexpr std::size_t kSmallListingBuffer = std::size_t{32} * 1024;

// The listing holds at most about twice the bytes the common file systems
// count for a folder of short names.
std::size_t listing_buffer(off_t folder_size) {
    constexpr off_t kListedPerCounted = 2;
    return folder_size > 0 &&
                   folder_size <= static_cast<off_t>(kSmallListingBuffer) / kListedPerCounted
               ? kSmallListingBuffer
               : kListingBuffer;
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

// One read of a whole folder under its stamp taken before, with the size it
// showed then, and the host name of the first entry in byte order whose DOS
// name is `wanted`, if one is.
// Links are followed where `root` is given, and count as folders where they
// name one inside the drive. nullopt with errno set when the folder cannot
// be read.
struct FolderRead {
    std::shared_ptr<const FolderNames> names;
    std::optional<std::string> match;
};
std::optional<FolderRead> read_folder(const DriveRoot* root, const HostFolder& folder,
                                      const FolderStamp& stamp, off_t size,
                                      const ShortName* wanted) {
    FolderRead read;
    std::vector<FolderNames::Entry> entries;
    bool links = false;
    const int fd = folder.fd->get();
    // Room for as many entries as the folder's size can hold on the common
    // file systems, so that the list is never copied while it grows; the
    // part never written costs no memory.
    if (size > 0) {
        constexpr std::size_t kSmallestEntry = 12;
        constexpr std::size_t kMostReserved = std::size_t{1} << 24;
        entries.reserve(
            std::min(static_cast<std::size_t>(size) / kSmallestEntry + 1, kMostReserved));
    }
    const bool complete =
        for_each_entry(fd, listing_buffer(size), [&](const char* host_name, unsigned char type) {
            FolderNames::Entry& entry = entries.emplace_back();
            if (!give_dos_name(host_name, entry)) {
                entries.pop_back();
                return;
            }
            if (wanted != nullptr && entry.name == *wanted &&
                (!read.match || std::string_view(host_name) < *read.match)) {
                read.match = host_name;
            }
            entry.kind = kind_of(fd, host_name, type);
            if (entry.kind == FolderNames::Kind::Link) {
                links = true;
                if (root != nullptr) {
                    auto target = follow_link(*root, folder.fd, folder.below_root, host_name);
                    entries.back().kind = target && S_ISDIR(target->info.st_mode)
                                              ? FolderNames::Kind::Folder
                                              : FolderNames::Kind::Other;
                }
            }
        });
    if (!complete) {
        return std::nullopt;
    }
    read.names = std::make_shared<const FolderNames>(stamp, std::move(entries), links);
    return read;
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
        off_t size = 0;
        const FolderStamp stamp = stamp_of(folder.fd->get(), clock, &size);
        const ShortName wanted(dos_name);
        if (const auto known = memo.read(stamp); known != nullptr && !known->holds(wanted)) {
            return std::nullopt;
        }
        auto read = read_folder(nullptr, folder, stamp, size, &wanted);
        if (!read) {
            if (means_missing(errno)) {
                return std::nullopt;
            }
            throw_host_error(errno, HostOperation::Directory);
        }
        memo.keep(std::move(read->names));
        auto& match = read->match;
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

Subdirectories subfolder_names(const DriveRoot& root, const HostFolder& folder, FolderMemo& memo,
                               const FolderClock& clock) {
    off_t size = 0;
    const FolderStamp stamp = stamp_of(folder.fd->get(), clock, &size);
    // A link's target may have changed while the folder has not.
    if (auto known = memo.read(stamp); known != nullptr && !known->has_links()) {
        return known;
    }
    auto read = read_folder(&root, folder, stamp, size, nullptr);
    if (!read) {
        throw_host_error(errno, HostOperation::Directory);
    }
    memo.keep(read->names);
    return std::move(read->names);
}

}  // namespace dos
