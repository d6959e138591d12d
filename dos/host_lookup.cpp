#include "dos/host_lookup.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "dos/codepage.h"
#include "dos/dos_name.h"
#include "dos/host_errors.h"

namespace fs = std::filesystem;

namespace dos {
namespace {

// The entry itself, or the target of a link that stays below the root.
std::optional<fs::path> contained(const fs::path& entry, const fs::path& root) {
    std::error_code ec;
    auto status = fs::symlink_status(entry, ec);
    if (ec || !fs::exists(status)) {
        return std::nullopt;
    }
    if (!fs::is_symlink(status)) {
        return entry;
    }
    fs::path target = fs::canonical(entry, ec);
    if (ec || !is_within(target, root)) {
        return std::nullopt;
    }
    return target;
}

std::optional<std::string> dos_name_of(const fs::path& entry) {
    auto cp850 = utf8_to_cp850(entry.filename().native());
    if (!cp850) {
        return std::nullopt;
    }
    return host_entry_name(*cp850);
}

}  // namespace

bool is_within(const fs::path& path, const fs::path& root) {
    auto root_end = std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first;
    // A root given with a trailing slash ends in an empty element.
    return root_end == root.end() || (std::next(root_end) == root.end() && root_end->empty());
}

std::optional<fs::path> find_entry(const fs::path& folder, std::string_view dos_name,
                                   const fs::path& root) {
    fs::path exact = folder / cp850_to_utf8(dos_name);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(exact, ec))) {
        return contained(exact, root);
    }
    std::optional<fs::path> found;
    fs::directory_iterator it(folder, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        if (dos_name_of(entry) == dos_name && (!found || entry < *found)) {
            found = entry;
        }
    }
    if (ec && ec.value() != ENOENT && ec.value() != ENOTDIR && ec.value() != EACCES) {
        // Not a missing entry: the host could not look (no handle left, I/O).
        throw_host_error(ec.value(), HostOperation::Directory);
    }
    if (!found) {
        return std::nullopt;
    }
    return contained(*found, root);
}

std::vector<std::string> subfolder_names(const fs::path& folder, const fs::path& root) {
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        // The entry's type comes with the listing; only links cost a look.
        std::error_code ec;
        bool link = it->is_symlink(ec);
        if (!link && !it->is_directory(ec)) {
            continue;
        }
        auto name = dos_name_of(it->path());
        if (!name) {
            continue;
        }
        if (link) {
            auto target = contained(it->path(), root);
            if (!target || !fs::is_directory(*target, ec)) {
                continue;
            }
        }
        names.push_back(std::move(*name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace dos
