#pragma once

// File systems that keep times to the second or coarser, each made in an
// image file and mounted through a loop device for one test.

#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dos/folder_stamp.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

struct CoarseFileSystem {
    std::string type;               // as the kernel and mount name it
    std::vector<std::string> make;  // the program that makes it, with its options
    std::int64_t granularity_ns;    // of the times it keeps
};

inline void PrintTo(const CoarseFileSystem& kind, std::ostream* out) {
    *out << kind.type;
}

// ext4 with inodes of 128 bytes keeps whole seconds, FAT two seconds.
inline std::vector<CoarseFileSystem> coarse_file_systems() {
    constexpr std::int64_t kSecond = 1'000'000'000;
    return {{"ext4", {"mkfs.ext4", "-q", "-I", "128"}, kSecond},
            {"vfat", {"mkfs.vfat"}, 2 * kSecond}};
}

// A program by name in the folders of PATH and the system's own; empty when
// there is none.
inline std::filesystem::path program_named(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// Whether the running kernel knows the file system.
inline bool kernel_has(std::string_view type) {
    std::ifstream known("/proc/filesystems");
    for (std::string line; std::getline(known, line);) {
        if (line.substr(line.find_last_of(" \t") + 1) == type) {
            return true;
        }
    }
    return false;
}

// A fresh file system of the kind, mounted at path() while this lives. Where
// it cannot be had (not root, no such file system in the kernel, no program
// to make it, no loop device) nothing is mounted and why() says what failed.
class CoarseDisk {
  public:
    explicit CoarseDisk(const CoarseFileSystem& kind) : mount_point_(folder_ / "disk") {
        namespace fs = std::filesystem;
        if (::geteuid() != 0) {
            why_ = "mounting needs root";
            return;
        }
        if (!kernel_has(kind.type)) {
            why_ = "the kernel has no " + kind.type;
            return;
        }
        const fs::path maker = program_named(kind.make.front());
        const fs::path mount = program_named("mount");
        if (maker.empty() || mount.empty()) {
            why_ = "no " + (maker.empty() ? kind.make.front() : std::string("mount"));
            return;
        }
        const fs::path image = folder_ / "disk.img";
        std::ofstream(image).close();
        fs::resize_file(image, std::uintmax_t{8} << 20U);
        fs::create_directory(mount_point_);
        std::vector<std::string> make = kind.make;
        make.front() = maker.string();
        make.push_back(image.string());
        if (const ChildResult made = run_child(make, folder_.path(), {}); made.exit_code != 0) {
            why_ = kind.make.front() + " failed: " + made.err;
            return;
        }
        const ChildResult mounted =
            run_child({mount.string(), "-o", "loop", image.string(), mount_point_.string()},
                      folder_.path(), {});
        if (mounted.exit_code != 0) {
            why_ = "mount -o loop failed: " + mounted.err;
            return;
        }
        mounted_ = true;
    }
    ~CoarseDisk() {
        if (mounted_) {
            ::umount2(mount_point_.c_str(), MNT_DETACH);
        }
    }
    CoarseDisk(const CoarseDisk&) = delete;
    CoarseDisk& operator=(const CoarseDisk&) = delete;

    explicit operator bool() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return mount_point_; }

  private:
    TempFolder folder_;
    std::filesystem::path mount_point_;
    bool mounted_ = false;
    std::string why_;
};

// Sleeps until the clock the file system takes its times from shows the moment.
inline void wait_until(std::int64_t moment_ns) {
    const std::int64_t now = dos::coarse_real_time_ns();
    if (moment_ns > now) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(moment_ns - now));
    }
    while (dos::coarse_real_time_ns() < moment_ns) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Sleeps until a new period of the granularity has just begun, by that clock,
// and returns its start.
inline std::int64_t wait_for_new_period(std::int64_t granularity_ns) {
    const std::int64_t now = dos::coarse_real_time_ns();
    const std::int64_t start = now - (now % granularity_ns) + granularity_ns;
    wait_until(start + 5'000'000);
    return start;
}

}  // namespace testing_support
