/*
 * Brings names into 8.3 form and recognizes device names in that form. normalize_name splits at
 * the first dot, trims, checks and then cuts; host_entry_name accepts a name only when that
 * changed nothing but its case. device_name and has_extension expect a result of normalize_name,
 * since they compare upper-case text and trust the first dot.
 */
#include "dos/dos_name.h"

#include <algorithm>
#include <array>

#include "base/codepage.h"

namespace dos {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool valid_name_byte(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
        return false;
    }
    // The dot is refused because the split at the first one is already done: in "A.B.C" the
    // extension "B.C" fails here.
    constexpr std::string_view kRefused = "\"[]:|<>+=;,*?/\\ .";
    return kRefused.find(c) == std::string_view::npos;
}

std::string_view trim_trailing_blanks(std::string_view part) {
    while (!part.empty() && part.back() == ' ') {
        part.remove_suffix(1);
    }
    return part;
}

bool all_valid(std::string_view part) {
    return std::ranges::all_of(part, valid_name_byte);
}

constexpr std::array<std::string_view, 12> kDevices{
    "NUL", "CON", "PRN", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$",
};

}  // namespace

std::optional<std::string> normalize_name(std::string_view given) {
    auto dot = given.find('.');
    std::string_view base_name = given.substr(0, dot);
    std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : given.substr(dot + 1);
    base_name = trim_trailing_blanks(base_name);
    extension = trim_trailing_blanks(extension);
    // Checked before the cut, so a refused character beyond the eighth place still refuses the
    // whole name.
    if (base_name.empty() || !all_valid(base_name) || !all_valid(extension)) {
        return std::nullopt;
    }
    std::string name = base::to_upper(base_name.substr(0, kBaseLength));
    if (!extension.empty()) {
        name += '.';
        name += base::to_upper(extension.substr(0, kExtensionLength));
    }
    return name;
}

std::optional<std::string> host_entry_name(std::string_view cp850) {
    auto name = normalize_name(cp850);
    // "readme.document" normalizes to "README.DOC" and so differs from its own upper-cased form;
    // "A." fails likewise, as its dot is dropped.
    if (!name || *name != base::to_upper(cp850) || device_name(*name)) {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> device_name(std::string_view normalized) {
    std::string_view base = normalized.substr(0, normalized.find('.'));
    for (auto device : kDevices) {
        if (base == device) {
            return std::string(device);
        }
    }
    return std::nullopt;
}

bool has_extension(std::string_view normalized) {
    return normalized.find('.') != std::string_view::npos;
}

}  // namespace dos
