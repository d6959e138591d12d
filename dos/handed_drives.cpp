#include "dos/handed_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace dos {
namespace {

constexpr int kFirstHandle = 3;

}  // namespace

HandedOnDrives::HandedOnDrives(const DriveHandles& roots) {
    std::string value;
    for (const auto& [letter, fd] : roots) {
        // A copy without close-on-exec.
        UniqueFd copy(::fcntl(fd->get(), F_DUPFD, kFirstHandle));
        if (!copy) {
            continue;  // the program started then opens that root itself
        }
        value += std::string(value.empty() ? "" : ";") + letter + "=" + std::to_string(copy.get());
        copies_.push_back(std::move(copy));
    }
    const std::string_view prefix(kDriveHandlesVariable);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        if (!(text.starts_with(prefix) && text.size() > prefix.size() &&
              text[prefix.size()] == '=')) {
            environment_.emplace_back(text);
        }
    }
    if (!value.empty()) {
        environment_.push_back(std::string(kDriveHandlesVariable) + "=" + value);
    }
    for (auto& entry : environment_) {
        pointers_.push_back(entry.data());
    }
    pointers_.push_back(nullptr);
}

void HandedOnDrives::keep_open_across_exec() const {
    for (const auto& copy : copies_) {
        ::fcntl(copy.get(), F_SETFD, 0);
    }
}

std::vector<std::pair<char, int>> take_handed_drives() {
    std::vector<std::pair<char, int>> handed;
    const char* variable = std::getenv(kDriveHandlesVariable);
    std::string_view text = variable != nullptr ? variable : "";
    while (!text.empty()) {
        auto end = text.find(';');
        std::string_view entry = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        int fd = -1;
        const char* end_of_number = entry.data() + entry.size();
        if (entry.size() < 3 || entry[1] != '=') {
            continue;
        }
        auto parsed = std::from_chars(entry.data() + 2, end_of_number, fd);
        if (parsed.ec != std::errc{} || parsed.ptr != end_of_number || fd < kFirstHandle) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
            continue;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        handed.emplace_back(entry[0], fd);
    }
    ::unsetenv(kDriveHandlesVariable);
    return handed;
}

}  // namespace dos
