#pragma once

// Permission faults that bind the tests also when they run as root: an
// operation run in a child that has given up root, and folders made
// immutable, which stops root too.

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "tests/support/child_process.h"

namespace testing_support {

// The user a child of root becomes to meet the permission bits.
inline constexpr uid_t kNobody = 65534;

// The exit code of run_unprivileged's child when root could not become kNobody.
inline constexpr int kCannotDropPrivileges = 253;

// Whether a user without any rights of owner or group may pass through every
// folder on the way to the folder and through the folder itself.
inline bool others_can_reach(const std::filesystem::path& folder) {
    std::filesystem::path walked;
    for (const auto& part : std::filesystem::absolute(folder)) {
        walked /= part;
        struct stat info {};
        if (::stat(walked.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
            return false;
        }
    }
    return true;
}

// Where to make the temporary folders an unprivileged child must reach: the
// usual place when others may pass through it, else the first common one
// that lets them.
inline std::filesystem::path reachable_temp_directory() {
    std::error_code ec;
    std::filesystem::path usual = std::filesystem::temp_directory_path(ec);
    for (const std::filesystem::path& candidate :
         {usual, std::filesystem::path("/tmp"), std::filesystem::path("/var/tmp"),
          std::filesystem::path("/dev/shm")}) {
        if (!candidate.empty() && others_can_reach(candidate)) {
            return candidate;
        }
    }
    return usual;
}

// Lets others read and pass through a test's own temporary folder and every
// folder in it (mkdtemp makes it 0700), so that an unprivileged child meets
// only the permission bits a test sets on purpose. Returns whether others can
// now reach the folder: a child that cannot would be refused for the wrong
// reason.
[[nodiscard]] inline bool open_to_others(const std::filesystem::path& own_temp_folder) {
    namespace fs = std::filesystem;
    constexpr fs::perms kReadAndPass = fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(own_temp_folder, kReadAndPass, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(own_temp_folder)) {
        if (entry.is_directory() && !entry.is_symlink()) {
            fs::permissions(entry.path(), kReadAndPass, fs::perm_options::add);
        }
    }
    return others_can_reach(own_temp_folder);
}

// Runs the action in a forked child and returns the child's exit code: the
// action's result (0 to 252), kCannotDropPrivileges when root could not become
// kNobody, or what run_in_child returns besides. A child of root first gives up
// its groups, group and user for kNobody's, so that permission bits bind it; an
// unprivileged user runs the action as itself.
inline int run_unprivileged(const std::function<int()>& action) {
    return run_in_child([&] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0 || ::geteuid() == 0)) {
            return kCannotDropPrivileges;
        }
        return action();
    });
}

// Sets the immutable attribute of a folder while it lives: nothing can be
// made, removed or renamed in it, not even by root. Setting it needs
// CAP_LINUX_IMMUTABLE and a file system that keeps the attribute; where
// either is missing the guard is not engaged and why() says what failed.
class ImmutableFolder {
  public:
    explicit ImmutableFolder(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_) {
            why_ = "cannot open " + folder.string() + ": " + std::strerror(errno);
            return;
        }
        int flags = 0;
        if (::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) != 0) {
            why_ = std::string("cannot read the attributes: ") + std::strerror(errno);
            return;
        }
        flags |= FS_IMMUTABLE_FL;
        if (::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags) != 0) {
            why_ = std::string("cannot set the immutable attribute: ") + std::strerror(errno);
            return;
        }
        engaged_ = true;
    }
    ~ImmutableFolder() {
        int flags = 0;
        if (engaged_ && ::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags);
        }
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    explicit operator bool() const { return engaged_; }
    const std::string& why() const { return why_; }

  private:
    base::UniqueFd fd_;
    bool engaged_ = false;
    std::string why_;
};

// Makes a test's folder read-only for this process while it lives: for root,
// whom permission bits do not stop, by the immutable attribute; for anyone
// else by taking away the write permission, which is given back at the end.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
        namespace fs = std::filesystem;
        if (::geteuid() == 0) {
            immutable_.emplace(folder);
            return;
        }
        previous_ = fs::status(folder).permissions();
        fs::permissions(folder,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    ~ReadOnlyFolder() {
        if (!immutable_) {
            std::error_code ignored;
            std::filesystem::permissions(folder_, previous_, ignored);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    explicit operator bool() const { return !immutable_ || *immutable_; }
    std::string why() const { return immutable_ ? immutable_->why() : std::string(); }

  private:
    std::filesystem::path folder_;
    std::optional<ImmutableFolder> immutable_;
    std::filesystem::perms previous_ = std::filesystem::perms::none;
};

}  // namespace testing_support
