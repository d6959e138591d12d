/*
 * Both ends of handing drive roots from one program to the next. The sender duplicates its root
 * descriptors and builds an environment that names the copies; the receiver parses that value,
 * takes ownership of the descriptors that are folders, and gives them out by drive letter. The
 * sender must call keep_open_across_exec after whatever marks descriptors for closing and before
 * the exec.
 */
#include "dos/handed_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace dos {
namespace {

constexpr int kFirstHandle = 3;

}  // namespace

HandedOnDrives::HandedOnDrives(const DriveHandles& roots) {
    std::string value;
    // The lowest free number from 3 up is used, so a copy does not land on a standard stream even
    // when one is closed.
    for (const auto& [letter, fd] : roots) {
        // A copy without close-on-exec.
        base::UniqueFd copy(::fcntl(fd->get(), F_DUPFD, kFirstHandle));
        if (!copy) {
            continue;  // the program started then opens that root itself
        }
        value += std::string(value.empty() ? "" : ";") + letter + "=" + std::to_string(copy.get());
        copies_.push_back(std::move(copy));
    }
    const std::string_view prefix(kDriveHandlesVariable);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        // An inherited value is dropped, as it names descriptors of an earlier program. The check
        // for "=" keeps a longer variable name that merely starts the same.
        if (!(text.starts_with(prefix) && text.size() > prefix.size() &&
              text[prefix.size()] == '=')) {
            environment_.emplace_back(text);
        }
    }
    if (!value.empty()) {
        environment_.push_back(std::string(kDriveHandlesVariable) + "=" + value);
    }
    // Pointers are taken only once the list is complete: a growing vector moves its strings, and a
    // short string keeps its characters inside itself.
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

std::vector<HandedEntry> parse_drive_handles(std::string_view text) {
    std::vector<HandedEntry> entries;
    while (!text.empty()) {
        const auto end = text.find(';');
        const std::string_view entry = text.substr(0, end);
        // Without a further ";" the rest is the last entry. An empty entry, as in "C=5;;D=6", is
        // skipped by the length check below.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (entry.size() < 3 || entry[1] != '=') {
            continue;
        }
        int fd = -1;
        const char* end_of_number = entry.data() + entry.size();
        auto parsed = std::from_chars(entry.data() + 2, end_of_number, fd);
        // The number must reach the end of the entry, so "C=5x" is left out, as is a number too
        // large for an int.
        if (parsed.ec != std::errc{} || parsed.ptr != end_of_number || fd < kFirstHandle) {
            continue;
        }
        entries.push_back({entry[0], fd});
    }
    return entries;
}

HandedDrives::HandedDrives(std::string_view text) {
    std::vector<char> letters;
    std::vector<int> numbers;
    for (const auto& [letter, fd] : parse_drive_handles(text)) {
        // A letter counts as seen even if its descriptor proves unusable: in "C=5;C=6" with 5 not
        // open, 6 is still a repeat and goes to ignored_.
        const bool letter_seen = std::find(letters.begin(), letters.end(), letter) != letters.end();
        const bool number_seen = std::find(numbers.begin(), numbers.end(), fd) != numbers.end();
        letters.push_back(letter);
        if (number_seen) {
            continue;  // owned already, and closed once
        }
        numbers.push_back(fd);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
            continue;  // not a handle this program was given
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        auto handle = std::make_shared<const base::UniqueFd>(fd);
        if (letter_seen) {
            ignored_.push_back(std::move(handle));
        } else {
            handles_.push_back({letter, std::move(handle), info.st_dev, info.st_ino});
        }
    }
}

HandedDrives HandedDrives::from_environment() {
    const char* variable = std::getenv(kDriveHandlesVariable);
    // The value is parsed before the variable is removed, because the text from getenv may not
    // outlive that.
    HandedDrives handed(variable != nullptr ? variable : "");
    ::unsetenv(kDriveHandlesVariable);
    return handed;
}

std::shared_ptr<const base::UniqueFd> HandedDrives::take(
    char letter, const std::filesystem::path& configured,
    const std::filesystem::path& resolved) const {
    struct stat named {};
    if (::stat(resolved.c_str(), &named) != 0) {
        // A zero inode matches no handle in the overload below, so a folder that cannot be read
        // counts as another folder.
        named = {};
    }
    return take(letter, configured, resolved, named);
}

std::shared_ptr<const base::UniqueFd> HandedDrives::take(char letter,
                                                         const std::filesystem::path& configured,
                                                         const std::filesystem::path& resolved,
                                                         const struct stat& named) const {
    auto given = std::find_if(handles_.begin(), handles_.end(),
                              [&](const Handed& entry) { return entry.letter == letter; });
    if (given == handles_.end()) {
        return nullptr;
    }
    if (named.st_ino != 0 && given->device == named.st_dev && given->inode == named.st_ino) {
        return given->handle;
    }
    // Another folder. The drive's folder is opened instead, but never through
    // a link: one met while the path was resolved, or put in its place since,
    // may be an exchange under way that points elsewhere. Then the handed
    // handle stays, checked before every use as the drive's root always is.
    std::error_code ec;
    // Equal texts mean that resolving met no link: "/srv/x/../d" becomes "/srv/d" on both sides.
    // If absolute fails, it yields an empty path, which differs, and the handed handle stays.
    if (resolved != std::filesystem::absolute(configured, ec).lexically_normal()) {
        return given->handle;
    }
    auto opened = std::make_shared<const base::UniqueFd>(
        ::open(resolved.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A failed open, such as on a link put in the folder's place, falls back to the handed handle.
    return *opened ? opened : given->handle;
}

}  // namespace dos
