#pragma once

// A small tmpfs mounted on a folder while it lives: a disk that is full after
// a few pages, or one that is read-only. Mounting needs CAP_SYS_ADMIN; where
// it is missing the guard is not engaged.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/unique_fd.h"

namespace testing_support {

class TmpfsMount {
  public:
    TmpfsMount(const std::filesystem::path& folder, const std::string& size)
        : folder_(folder),
          engaged_(::mount("none", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                           ("size=" + size + ",mode=0755").c_str()) == 0) {}
    ~TmpfsMount() {
        if (engaged_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool engaged() const { return engaged_; }
    // Makes the mounted file system read-only; false when the host refuses.
    bool make_read_only() const {
        return engaged_ && ::mount(nullptr, folder_.c_str(), nullptr,
                                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    // Takes every free page of the mounted disk with a file of that name, so
    // that any write that needs one more page fails with ENOSPC; false when
    // the disk could not be filled so.
    bool fill(const std::string& name = ".filler") const {
        const base::UniqueFd fd(
            ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!engaged_ || !fd) {
            return false;
        }
        const std::string page(4096, 'f');
        while (::write(fd.get(), page.data(), page.size()) > 0) {
        }
        return errno == ENOSPC;
    }

  private:
    std::filesystem::path folder_;
    bool engaged_;
};

}  // namespace testing_support
