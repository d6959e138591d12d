/*
 * Opens host paths so that the lookup cannot stray: either it stays beneath a folder handle, or it
 * passes through no link. Both entry points can ask the kernel through openat2 first and turn to a
 * walk in user space when that call does not exist. The walks step from folder handle to folder
 * handle rather than by full path, so a folder renamed meanwhile does not change where the next
 * name is looked up. The handles held on the way are closed by base::UniqueFd.
 */
#include "dos/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "base/unique_fd.h"

namespace dos {
namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

int kernel_open(int folder, const std::string& path, int flags, mode_t mode, __u64 resolve) {
    open_how how{};
    how.flags = static_cast<__u64>(flags);
    // Unlike open, openat2 does not ignore a stray mode but fails with EINVAL, hence the zero when
    // none of these bits is set.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = resolve;
    long fd = 0;
    do {
        // EAGAIN means that a rename or mount raced with a ".." in the lookup and the kernel could
        // not vouch for the result, so it is asked again, as after a signal.
        fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return static_cast<int>(fd);
}

// Empty parts and "." are dropped, so "A//./B/" gives "A" and "B". ".." is kept, because the two
// walks treat it differently.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return parts;
}

int fail(int error) {
    errno = error;
    return -1;
}

// The walk: the folders passed so far are held open, ".." steps back to the
// previous one and may not step above the first; a link's target takes the
// place of its name in what is left of the path.
int walk_open_beneath(int folder, std::string_view path, int flags, mode_t mode) {
    if (path.starts_with('/')) {
        return fail(EXDEV);
    }
    std::vector<base::UniqueFd> folders;
    // The walk takes a handle of its own on the starting folder, so closing its stack leaves the
    // caller's handle open.
    folders.emplace_back(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folders.back()) {
        return -1;
    }
    std::vector<std::string> left = components(path);
    std::reverse(left.begin(), left.end());  // the next component at the back
    bool follow_last = (flags & O_NOFOLLOW) == 0;
    int links = 0;
    while (!left.empty()) {
        std::string name = std::move(left.back());
        left.pop_back();
        bool last = left.empty();
        int here = folders.back().get();
        if (name == "..") {
            if (folders.size() == 1) {
                return fail(EXDEV);
            }
            folders.pop_back();
            if (last) {
                return ::openat(folders.back().get(), ".", flags | O_CLOEXEC, mode);
            }
            continue;
        }
        struct stat info {};
        // A failed look is not yet an error: the last name may be about to be created, and
        // otherwise the open below fails and sets errno.
        bool exists = ::fstatat(here, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISLNK(info.st_mode) && (!last || follow_last)) {
            // The count runs over the whole walk, so two links that point at each other end in
            // ELOOP at the 41st step through a link.
            if (++links > kMaxLinks) {
                return fail(ELOOP);
            }
            std::string target(PATH_MAX, '\0');
            ssize_t n = ::readlinkat(here, name.c_str(), target.data(), target.size());
            if (n < 0) {
                return -1;
            }
            target.resize(static_cast<std::size_t>(n));
            if (target.starts_with('/')) {
                return fail(EXDEV);
            }
            auto parts = components(target);
            // Reversed like the rest. In "A/L/F" with L pointing to "../X", left holds F and
            // becomes F, X, "..", so ".." comes next, taken from the folder that holds L.
            left.insert(left.end(), parts.rbegin(), parts.rend());
            // A target such as "." has no components, which leaves the folder the link stands in
            // as the thing to open.
            if (parts.empty() && last) {
                return ::openat(here, ".", flags | O_CLOEXEC, mode);
            }
            continue;
        }
        if (last) {
            // When links are to be followed, one found here has taken the name's place since
            // fstatat; O_NOFOLLOW keeps the kernel from following it past the checks above.
            return ::openat(here, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
        }
        folders.emplace_back(
            ::openat(here, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folders.back()) {
            return -1;
        }
    }
    // Reached when the path had no components at all, as with "" or ".": the starting folder
    // itself is opened.
    return ::openat(folders.back().get(), ".", flags | O_CLOEXEC, mode);
}

// One step of the walk without links: the entry opened with O_NOFOLLOW. With
// O_PATH that opens a link itself (and O_DIRECTORY would call it no folder),
// so the handle is looked at instead.
int open_entry_without_link(int folder, const std::string& name, int flags) {
    if ((flags & O_PATH) == 0) {
        return ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    }
    base::UniqueFd fd(
        ::openat(folder, name.c_str(), (flags & ~O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0) {
        return -1;
    }
    if (S_ISLNK(info.st_mode)) {
        return fail(ELOOP);
    }
    // Makes up for the O_DIRECTORY that was left out of the open.
    if ((flags & O_DIRECTORY) != 0 && !S_ISDIR(info.st_mode)) {
        return fail(ENOTDIR);
    }
    return fd.release();
}

int walk_open_without_links(const std::string& absolute, int flags) {
    std::vector<std::string> names = components(absolute);
    if (std::find_if(names.begin(), names.end(),
                     [](const std::string& name) { return name == ".."; }) != names.end()) {
        return fail(EINVAL);
    }
    if (names.empty()) {
        return ::open("/", flags | O_CLOEXEC);
    }
    base::UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // For "/a/b/c" the loop passes "a" and "b", and "c" is opened below with the caller's flags.
    // The next folder is opened before the assignment closes the previous one; a failed step
    // leaves an invalid handle, which ends the loop.
    for (std::size_t i = 0; folder && i + 1 < names.size(); ++i) {
        folder =
            base::UniqueFd(open_entry_without_link(folder.get(), names[i], O_PATH | O_DIRECTORY));
    }
    if (!folder) {
        return -1;
    }
    return open_entry_without_link(folder.get(), names.back(), flags);
}

}  // namespace

int open_without_links(const std::filesystem::path& absolute, int flags, Confinement how) {
    const std::string& path = absolute.native();
    if (!path.starts_with('/')) {
        return fail(EINVAL);
    }
    if (how == Confinement::Best) {
        int fd = kernel_open(AT_FDCWD, path, flags | O_CLOEXEC, 0, RESOLVE_NO_SYMLINKS);
        // ENOSYS alone leads to the walk. Other errors are the kernel's answer about this path and
        // go back to the caller.
        if (fd >= 0 || errno != ENOSYS) {
            return fd;
        }
    }
    return walk_open_without_links(path, flags);
}

int open_beneath(int folder, std::string_view path, int flags, mode_t mode, Confinement how) {
    if (how == Confinement::Best) {
        // An empty path means the folder itself, as it does in the walk; the kernel would answer
        // it with ENOENT.
        int fd = kernel_open(folder, std::string(path.empty() ? "." : path), flags | O_CLOEXEC,
                             mode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
        if (fd >= 0 || errno != ENOSYS) {
            return fd;
        }
    }
    return walk_open_beneath(folder, path, flags, mode);
}

}  // namespace dos
