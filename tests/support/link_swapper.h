#pragma once

// An attacker who may write one folder of a drive: a child process that, as
// fast as it can, exchanges an entry of that folder (a folder or a file) with
// a symbolic link to one outside the drive (renameat2 with RENAME_EXCHANGE),
// so that the entry's name names the one or the other at any instant.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace testing_support {

class LinkSwapper {
  public:
    // Makes the link beside the entry and starts exchanging the two.
    LinkSwapper(const std::filesystem::path& entry, const std::filesystem::path& outside)
        : entry_(entry), link_(entry.parent_path() / ".swap-link") {
        std::filesystem::create_symlink(outside, link_);
        child_ = ::fork();
        if (child_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            while (true) {
                ::renameat2(AT_FDCWD, entry_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
            }
        }
    }
    // Stops the exchanges and leaves the entry under its own name.
    ~LinkSwapper() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (std::filesystem::is_symlink(entry_)) {
            ::renameat2(AT_FDCWD, entry_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
        }
        std::filesystem::remove(link_);
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    bool running() const { return child_ > 0; }

  private:
    std::filesystem::path entry_;
    std::filesystem::path link_;
    pid_t child_ = -1;
};

// Everything below a folder, each entry with its contents (files), "<dir>"
// or its link target: what a test compares to see that nothing changed.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "<dir>";
        } else {
            entries[name] = read_file(entry.path());
        }
    }
    return entries;
}

}  // namespace testing_support
