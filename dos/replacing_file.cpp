#include "dos/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "base/host_io.h"
#include "dos/folder_entries.h"
#include "dos/host_errors.h"
#include "dos/run_error.h"

namespace dos {
namespace {

constexpr std::size_t kFlushSize = std::size_t{64} * 1024;
constexpr int kAttempts = 100;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr std::size_t kNumberDigits = 8;

// The temporary's name begins with a dot, which is no DOS name, so it never
// shows in a listing while it exists.
std::string temporary_name(const std::string& target, unsigned number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", number);
    return "." + target + suffix;
}

bool is_temporary_name(std::string_view name, std::string_view target) {
    if (name.size() != target.size() + 2 + kNumberDigits || !name.starts_with('.') ||
        name.substr(1, target.size()) != target || name[target.size() + 1] != '.') {
        return false;
    }
    return std::ranges::all_of(name.substr(target.size() + 2), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// A writer holds a lock on its temporary for as long as it may still rename
// it, and the lock goes with the writer however it ends.
void lock_as_in_use(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Where the file system has no locks, no temporary is ever swept.
    }
}

// Removes the temporary of the target left by a writer that was killed
// between naming it and the rename: a regular file of that name whose lock
// nobody holds.
void remove_if_left(int folder, const char* name) {
    base::UniqueFd fd(
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
        return;
    }
    ::unlinkat(folder, name, 0);
}

// Enough for the folder that holds a record at one call.
constexpr std::size_t kSweepBuffer = std::size_t{32} * 1024;

// Every temporary of the target that its writer left in the folder.
void sweep_left_temporaries(int folder, const std::string& target) {
    std::vector<std::string> left;
    for_each_entry(folder, kSweepBuffer, [&](const char* name, unsigned char /*type*/) {
        if (is_temporary_name(name, target)) {
            left.emplace_back(name);
        }
    });
    for (const auto& name : left) {
        remove_if_left(folder, name.c_str());
    }
}

// Blocks every signal that can be blocked for as long as it lives; those
// that come meanwhile are delivered at its end.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};

// Makes room on the disk for the file's first length bytes, where its
// contents grow and where its old contents have holes; false with errno set
// when the disk has none. A file system that cannot reserve room passes: what
// grows is then written beyond the old end first.
bool reserve_room(int fd, off_t length) {
    if (length == 0) {
        return true;
    }
    int result = 0;
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

bool write_all_at(int fd, std::string_view bytes, off_t offset) {
    return bytes.empty() || (::lseek(fd, offset, SEEK_SET) == offset && base::write_all(fd, bytes));
}

}  // namespace

ReplacingFile::ReplacingFile(HostEntry target, Fallback fallback) : target_(std::move(target)) {
    struct stat existing {};
    // A link here points outside the drive (links inside were resolved before):
    // it is replaced, never followed.
    bool exists = target_.stat(existing) && !S_ISLNK(existing.st_mode);
    if (exists && (!S_ISREG(existing.st_mode) || (existing.st_mode & kAnyWrite) == 0)) {
        throw RunError(err::kPathFileAccessError);
    }
    if (exists &&
        ::faccessat(target_.folder->get(), target_.name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        throw_host_error(errno, HostOperation::CreateFile);
    }
    replaces_ = exists;
    if (create_temporary()) {
        if (exists) {
            // The new file keeps the old one's owner and permissions where the
            // host lets it (only root may give a file away).
            if (::fchown(fd_.get(), existing.st_uid, existing.st_gid) != 0) {
                // Stays the writer's own file.
            }
            ::fchmod(fd_.get(), existing.st_mode & 07777);
        }
        return;
    }
    int error = errno;
    bool folder_refuses = error == EACCES || error == EPERM;
    if (!(fallback == Fallback::RewriteInPlace && exists && folder_refuses &&
          open_in_place(existing))) {
        throw_host_error(error, HostOperation::CreateFile);
    }
}

bool ReplacingFile::create_temporary() {
    // Readable too, so that its contents can still go to a named temporary
    // where the host refuses to give it a name.
    fd_.reset(::openat(target_.folder->get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (fd_) {
        lock_as_in_use(fd_.get());
        unnamed_ = true;
        return true;
    }
    // Not on this file system: a temporary with a name from the start, whose
    // own failure tells what the folder allows.
    return create_named_temporary();
}

bool ReplacingFile::create_named_temporary() {
    std::random_device random;
    const int folder = target_.folder->get();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary_ = temporary_name(target_.name, random());
        fd_.reset(::openat(folder, temporary_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd_) {
            if (errno != EEXIST) {
                temporary_.clear();
                return false;
            }
            continue;
        }
        lock_as_in_use(fd_.get());
        // Until the lock was taken, another writer could take the name for a
        // leftover and remove it: then another name.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd_.get(), &opened) == 0 &&
            ::fstatat(folder, temporary_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            return true;
        }
        fd_.reset();
    }
    temporary_.clear();
    errno = EMFILE;
    return false;
}

bool ReplacingFile::link_unnamed(const std::string& name) const {
    const int folder = target_.folder->get();
    // By the descriptor itself where the process may (CAP_DAC_READ_SEARCH),
    // else by its name in /proc.
    if (::linkat(fd_.get(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    const std::string by_proc = "/proc/self/fd/" + std::to_string(fd_.get());
    return ::linkat(AT_FDCWD, by_proc.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool ReplacingFile::name_temporary() {
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary_ = temporary_name(target_.name, random());
        if (link_unnamed(temporary_)) {
            unnamed_ = false;
            return true;
        }
        if (errno != EEXIST) {
            // Neither by its descriptor nor through /proc (older kernels allow
            // the first only with a capability): its contents go to a
            // temporary with a name.
            temporary_.clear();
            return copy_to_named_temporary();
        }
    }
    temporary_.clear();
    errno = EMFILE;
    return false;
}

bool ReplacingFile::copy_to_named_temporary() {
    base::UniqueFd unnamed = std::move(fd_);
    unnamed_ = false;
    struct stat info {};
    if (::fstat(unnamed.get(), &info) != 0 || !create_named_temporary()) {
        return false;
    }
    if (::fchown(fd_.get(), info.st_uid, info.st_gid) != 0) {
        // Stays the writer's own file.
    }
    ::fchmod(fd_.get(), info.st_mode & 07777);
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t n = base::read_some_at(unnamed.get(), buffer, sizeof buffer, offset);
        if (n < 0 ||
            (n > 0 &&
             !base::write_all(fd_.get(), std::string_view(buffer, static_cast<std::size_t>(n))))) {
            return false;
        }
        if (n == 0) {
            break;
        }
        offset += n;
    }
    return !times_ || ::futimens(fd_.get(), times_->data()) == 0;
}

bool ReplacingFile::open_in_place(const struct stat& existing) {
    if (existing.st_nlink != 1) {
        return false;
    }
    base::UniqueFd fd = target_.open(O_WRONLY | O_NOCTTY | O_NONBLOCK);
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || opened.st_ino != existing.st_ino ||
        opened.st_dev != existing.st_dev || opened.st_nlink != 1) {
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::discard() {
    if (fd_) {
        fd_.reset();
        if (!temporary_.empty() && !unnamed_) {
            ::unlinkat(target_.folder->get(), temporary_.c_str(), 0);
        }
    }
    pending_.clear();
}

void ReplacingFile::write(std::string_view bytes) {
    if (!fd_) {
        throw RunError(err::kBadFileNameOrNumber);
    }
    pending_.append(bytes);
    // In place, nothing is written before commit(): the old contents stay
    // until then.
    if (pending_.size() >= kFlushSize && !in_place()) {
        flush();
    }
}

void ReplacingFile::keep_times(const struct stat& source) {
    times_ = std::array<timespec, 2>{source.st_atim, source.st_mtim};
}

void ReplacingFile::flush() {
    if (!base::write_all(fd_.get(), pending_)) {
        fail_transfer(errno);
    }
    pending_.clear();
}

void ReplacingFile::rewrite_in_place() {
    const int fd = fd_.get();
    struct stat old {};
    if (::fstat(fd, &old) != 0) {
        fail_transfer(errno);
    }
    const off_t old_length = old.st_size;
    const auto new_length = static_cast<off_t>(pending_.size());
    const std::string_view contents = pending_;
    const off_t kept = std::min(old_length, new_length);
    // Neither the room nor the part beyond the old end costs a byte of the
    // old contents; their failure cuts the file back to its old length, which
    // also gives back what was reserved beyond it.
    if (!reserve_room(fd, new_length) ||
        (new_length > old_length && !write_all_at(fd, contents.substr(kept), old_length))) {
        const int error = errno;
        if (::ftruncate(fd, old_length) != 0) {
            // The old length is still the file's: only room may stay reserved.
        }
        fail_transfer(error);
    }
    if (!write_all_at(fd, contents.substr(0, kept), 0) || ::ftruncate(fd, new_length) != 0) {
        fail_transfer(errno);
    }
    pending_.clear();
}

void ReplacingFile::fail_transfer(int error) {
    discard();
    throw_host_error(error, HostOperation::Transfer);
}

void ReplacingFile::commit() {
    if (!fd_) {
        throw RunError(err::kBadFileNameOrNumber);
    }
    if (in_place()) {
        rewrite_in_place();
    } else {
        flush();
    }
    int error = 0;
    if (times_ && ::futimens(fd_.get(), times_->data()) != 0) {
        error = errno;
    }
    if (error == 0 && unnamed_ && !replaces_) {
        // Nothing had the name: the file takes it at once, whole, and needs no
        // temporary name.
        if (link_unnamed(target_.name)) {
            close_named_target();
            sweep_left_temporaries(target_.folder->get(), target_.name);
            return;
        }
        // Something took the name meanwhile, and is replaced below; or the
        // host refuses to name the file, which then goes through a named
        // temporary.
    }
    // From naming the temporary to the rename no signal may end the program,
    // so that the name is never left behind; a kill can still come, and what
    // it leaves is removed at the next write of the target.
    const SignalsHeld held;
    if (error == 0 && unnamed_ && !name_temporary()) {
        error = errno;
    }
    // Holds the temporary's lock from its close to the rename.
    base::UniqueFd lock_holder;
    if (error == 0 && !in_place()) {
        lock_holder.reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    }
    if (error == 0 && fd_.reset() != 0) {
        error = errno;
    }
    if (error == 0 && !in_place() &&
        ::renameat(target_.folder->get(), temporary_.c_str(), target_.folder->get(),
                   target_.name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        if (!temporary_.empty() && !unnamed_) {
            ::unlinkat(target_.folder->get(), temporary_.c_str(), 0);
        }
        discard();
        throw_host_error(error, HostOperation::Transfer);
    }
    lock_holder.reset();
    if (!in_place()) {
        sweep_left_temporaries(target_.folder->get(), target_.name);
    }
    temporary_.clear();
}

void ReplacingFile::close_named_target() {
    unnamed_ = false;
    if (fd_.reset() != 0) {
        // The contents may not have reached the file: the name goes again,
        // as nothing had it before.
        const int error = errno;
        ::unlinkat(target_.folder->get(), target_.name.c_str(), 0);
        throw_host_error(error, HostOperation::Transfer);
    }
}

}  // namespace dos
