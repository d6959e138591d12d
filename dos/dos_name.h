#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dos {

// One name of a DOS path (code page 850) as DOS stores it: upper-cased, the
// base cut to 8 and the extension to 3 characters, trailing blanks of either
// part and a trailing dot dropped ("readme.document" -> "README.DOC").
// nullopt for an empty base, two dots, an inner blank, a control character or
// one of " [ ] : | < > + = ; , * ? / \, and for "." and "..".
std::optional<std::string> normalize_name(std::string_view given);

// The DOS name of a host entry whose name is already in code page 850: its
// upper-cased name when it is a valid DOS name as it stands (nothing to cut or
// drop) and not a device; otherwise nullopt, and the entry does not exist for
// DOS.
std::optional<std::string> host_entry_name(std::string_view cp850);

// The device a normalized name stands for, extension ignored ("NUL" for
// "NUL.LST"); nullopt for an ordinary name.
std::optional<std::string> device_name(std::string_view normalized);

// Whether a normalized name has an extension.
bool has_extension(std::string_view normalized);

}  // namespace dos
