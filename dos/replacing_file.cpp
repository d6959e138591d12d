#include "dos/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "dos/host_errors.h"
#include "dos/host_io.h"
#include "dos/run_error.h"

namespace dos {
namespace {

constexpr std::size_t kFlushSize = std::size_t{64} * 1024;
constexpr int kAttempts = 100;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// The temporary's name begins with a dot, which is no DOS name, so it never
// shows in a listing while it exists.
std::string temporary_name(const std::string& target, unsigned number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", number);
    return "." + target + suffix;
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
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary_ = temporary_name(target_.name, random());
        fd_.reset(::openat(target_.folder->get(), temporary_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd_) {
            return true;
        }
        if (errno != EEXIST) {
            temporary_.clear();
            return false;
        }
    }
    temporary_.clear();
    errno = EMFILE;
    return false;
}

bool ReplacingFile::open_in_place(const struct stat& existing) {
    if (existing.st_nlink != 1) {
        return false;
    }
    UniqueFd fd = target_.open(O_WRONLY | O_NOCTTY | O_NONBLOCK);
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
        if (!temporary_.empty()) {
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
    if (pending_.size() >= kFlushSize && !temporary_.empty()) {
        flush();
    }
}

void ReplacingFile::keep_times(const struct stat& source) {
    times_ = std::array<timespec, 2>{source.st_atim, source.st_mtim};
}

void ReplacingFile::flush() {
    if (!write_all(fd_.get(), pending_)) {
        int error = errno;
        discard();
        throw_host_error(error, HostOperation::Transfer);
    }
    pending_.clear();
}

void ReplacingFile::commit() {
    if (!fd_) {
        throw RunError(err::kBadFileNameOrNumber);
    }
    flush();
    int error = 0;
    if (temporary_.empty()) {
        off_t length = ::lseek(fd_.get(), 0, SEEK_CUR);
        if (length < 0 || ::ftruncate(fd_.get(), length) != 0) {
            error = errno;
        }
    }
    if (error == 0 && times_ && ::futimens(fd_.get(), times_->data()) != 0) {
        error = errno;
    }
    if (error == 0 && ::fdatasync(fd_.get()) != 0 && errno != EINVAL) {
        error = errno;
    }
    if (error == 0 && fd_.reset() != 0) {
        error = errno;
    }
    if (error == 0 && !temporary_.empty() &&
        ::renameat(target_.folder->get(), temporary_.c_str(), target_.folder->get(),
                   target_.name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        if (!temporary_.empty()) {
            ::unlinkat(target_.folder->get(), temporary_.c_str(), 0);
        }
        discard();
        throw_host_error(error, HostOperation::Transfer);
    }
    temporary_.clear();
}

}  // namespace dos
