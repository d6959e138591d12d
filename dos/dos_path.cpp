/*
 * Takes a path apart from the left, each step removing from the view what it has read; the names
 * themselves are not checked.
 */
#include "dos/dos_path.h"

namespace dos {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<DosPath> split_dos_path(std::string_view text) {
    DosPath path;
    if (text.size() >= 2 && text[1] == ':') {
        if (!is_ascii_letter(text[0])) {
            return std::nullopt;
        }
        // Clearing bit 0x20 upper-cases an ASCII letter: 'c' (0x63) becomes 'C' (0x43).
        path.drive = static_cast<char>(text[0] & ~0x20);
        text.remove_prefix(2);
    }
    if (!text.empty() && is_separator(text.front())) {
        path.absolute = true;
        text.remove_prefix(1);
    }
    // "C:" and "C:\" end here, without parts and with trailing_separator still false.
    if (text.empty()) {
        return path;
    }
    if (is_separator(text.back())) {
        path.trailing_separator = true;
        text.remove_suffix(1);
    }
    while (true) {
        std::size_t end = 0;
        while (end < text.size() && !is_separator(text[end])) {
            ++end;
        }
        // "A//B" leaves "/B" after the first name, so the next name is empty.
        if (end == 0) {
            return std::nullopt;
        }
        path.parts.emplace_back(text.substr(0, end));
        if (end == text.size()) {
            return path;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace dos
