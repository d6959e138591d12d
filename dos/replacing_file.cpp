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

// The temporary's name begins with a dot, which is no DOS name, so it never
// shows in a listing while it exists.
std::filesystem::path temporary_beside(const std::filesystem::path& target, unsigned number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", number);
    return target.parent_path() / ("." + target.filename().string() + suffix);
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    struct stat existing {};
    // A link here points outside the drive (links inside were resolved before):
    // it is replaced, never followed.
    bool exists = ::lstat(target_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
    if (exists && !S_ISREG(existing.st_mode)) {
        throw RunError(err::kPathFileAccessError);
    }
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        throw_host_error(errno, HostOperation::CreateFile);
    }
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts && !fd_; ++attempt) {
        temporary_ = temporary_beside(target_, random());
        fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd_ && errno != EEXIST) {
            throw_host_error(errno, HostOperation::CreateFile);
        }
    }
    if (!fd_) {
        throw RunError(err::kTooManyFiles);
    }
    if (exists) {
        // The new file keeps the old one's owner and permissions where the
        // host lets it (only root may give a file away).
        if (::fchown(fd_.get(), existing.st_uid, existing.st_gid) != 0) {
            // Stays the writer's own file.
        }
        ::fchmod(fd_.get(), existing.st_mode & 07777);
    }
}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::discard() {
    if (fd_) {
        fd_.reset();
        ::unlink(temporary_.c_str());
    }
    pending_.clear();
}

void ReplacingFile::write(std::string_view bytes) {
    if (!fd_) {
        throw RunError(err::kBadFileNameOrNumber);
    }
    pending_.append(bytes);
    if (pending_.size() >= kFlushSize) {
        flush();
    }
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
    if (::fdatasync(fd_.get()) != 0 && errno != EINVAL) {
        error = errno;
    }
    if (error == 0 && fd_.reset() != 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        discard();
        ::unlink(temporary_.c_str());
        throw_host_error(error, HostOperation::Transfer);
    }
}

}  // namespace dos
