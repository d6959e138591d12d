#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Whether a canonical host path is the root or lies below it.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// The host entry a DOS name stands for in a host folder (canonical, below the
// canonical root): the entry of exactly that name, else the one whose name,
// taken as a DOS name, is the same whatever its case. A symbolic link counts
// only when its target lies below the root, and is then replaced by that
// target. nullopt when there is none; a RunError when the host cannot look
// (no handle left, an I/O error).
std::optional<std::filesystem::path> find_entry(const std::filesystem::path& folder,
                                                std::string_view dos_name,
                                                const std::filesystem::path& root);

// The DOS names of the entries of a host folder that are folders below the root.
// Throws the host errno as std::filesystem::filesystem_error.
std::vector<std::string> subfolder_names(const std::filesystem::path& folder,
                                         const std::filesystem::path& root);

}  // namespace dos
