/*
 * Parses the drive configuration into drives sorted by letter, throwing ConfigError at the first
 * thing that does not fit. parse_drive_config splits the text at ";" and parse_entry splits each
 * entry at ",": the first field gives letter and host folder, the others are options in any order.
 * There is no escaping, so a host folder cannot contain either separator.
 */
#include <algorithm>

#include "base/codepage.h"
#include "dos/host_dos.h"

namespace dos {
namespace {

constexpr std::size_t kLabelLength = 11;

[[noreturn]] void bad_entry(std::string_view entry, std::string_view why) {
    throw ConfigError("DOS_DRIVES: bad entry \"" + std::string(entry) + "\": " + std::string(why));
}

// Returns at least one piece, even for empty text, which lets parse_entry call front() unchecked.
// Empty pieces are kept, and the views point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(at + 1);
    }
}

// A label or network name from the environment (UTF-8) as a DOS string.
std::string dos_text(std::string_view entry, std::string_view value, std::string_view what) {
    if (value.empty()) {
        bad_entry(entry, std::string(what) + " is empty");
    }
    auto text = base::utf8_to_cp850(value);
    if (!text) {
        bad_entry(entry, std::string(what) + " has characters outside code page 850");
    }
    for (char c : *text) {
        // The cast matters where char is signed: a byte of 0x80 or more would be negative there
        // and pass for a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
            bad_entry(entry, std::string(what) + " has a control character");
        }
    }
    return *text;
}

Drive parse_entry(std::string_view entry) {
    auto fields = split(entry, ',');
    std::string_view head = fields.front();
    // A size of at least 3 also makes head[2] readable below.
    if (head.size() < 3 || head[1] != '=') {
        bad_entry(entry, "expected L=HOSTDIR");
    }
    char letter = head[0];
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (letter < 'A' || letter > 'Z') {
        bad_entry(entry, "the drive must be a letter A to Z");
    }
    Drive drive;
    drive.letter = letter;
    if (head[2] != '/') {
        bad_entry(entry, "the host folder must be an absolute path");
    }
    drive.host_root = std::filesystem::path(head.substr(2));
    bool kind_given = false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        std::string_view option = fields[i];
        if (option == "removable" || option.starts_with("net=")) {
            // A flag rather than a look at the kind, so that "removable,removable" is refused as
            // well.
            if (kind_given) {
                bad_entry(entry, "more than one of removable and net=");
            }
            kind_given = true;
            if (option == "removable") {
                drive.kind = DriveKind::Removable;
            } else {
                drive.kind = DriveKind::Network;
                drive.network_name = dos_text(entry, option.substr(4), "the network name");
            }
        } else if (option.starts_with("label=")) {
            // dos_text refuses an empty value, so a label that is not empty means the option was
            // already seen.
            if (!drive.label.empty()) {
                bad_entry(entry, "more than one label=");
            }
            drive.label = base::to_upper(dos_text(entry, option.substr(6), "the label"));
            // Measured after the conversion to code page 850, so an accented letter of two UTF-8
            // bytes counts once.
            if (drive.label.size() > kLabelLength) {
                bad_entry(entry, "a volume label has at most 11 characters");
            }
        } else {
            // A trailing comma gives an empty option, which is refused here too.
            bad_entry(entry, "unknown option \"" + std::string(option) +
                                 "\" (expected label=NAME, net=NAME or removable)");
        }
    }
    // Checked after the loop because the label may come before or after the option that sets the
    // kind.
    if (!drive.label.empty() && drive.kind != DriveKind::Fixed) {
        bad_entry(entry, "only a fixed disk has a volume label");
    }
    return drive;
}

}  // namespace

std::vector<Drive> parse_drive_config(std::string_view text) {
    std::vector<Drive> drives;
    for (auto entry : split(text, ';')) {
        if (entry.empty()) {
            continue;
        }
        Drive drive = parse_entry(entry);
        for (const auto& known : drives) {
            // parse_entry has upper-cased the letters, so "c=/a;C=/b" is caught.
            if (known.letter == drive.letter) {
                bad_entry(entry, std::string("drive ") + drive.letter + ": is given twice");
            }
        }
        drives.push_back(std::move(drive));
    }
    // Reached for empty text and for text of nothing but ";".
    if (drives.empty()) {
        throw ConfigError("DOS_DRIVES: no drive is given");
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

}  // namespace dos
