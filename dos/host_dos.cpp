/*
 * Carries out DOS requests for folders, files and programs on host folders. A path is first taken
 * apart into a drive and a list of names, without looking at the disk; then the drive's root is
 * obtained and checked, and the names are walked down from it one folder at a time. File and
 * program requests go through locate, which does all this and tells what lies at the path, and
 * they choose their error by its answer. Drives must be added before the current folder can be
 * placed on one of them. Bad settings end in ConfigError, failed requests in RunError.
 */
#include "dos/host_dos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/codepage.h"
#include "dos/command_line.h"
#include "dos/dos_name.h"
#include "dos/dos_path.h"
#include "dos/form_program_note.h"
#include "dos/handed_drives.h"
#include "dos/host_errors.h"
#include "dos/host_lookup.h"
#include "dos/host_text_files.h"
#include "dos/process.h"
#include "dos/run_error.h"

namespace fs = std::filesystem;

namespace dos {
namespace {

// Turns the way from root down to folder into DOS names: "/srv/dos/A/B" below "/srv/dos" gives A
// and B. The root itself gives the single element ".", which is skipped, so an empty list stands
// for the root.
std::vector<std::string> dos_names_below(const fs::path& folder, const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& element : folder.lexically_relative(root)) {
        if (element == ".") {
            continue;
        }
        auto cp850 = base::utf8_to_cp850(element.native());
        // A name has to pass twice: it must exist in code page 850, and that form must make a DOS
        // entry name. One failing element refuses the whole folder, as a path with a gap could not
        // be walked again.
        auto name = cp850 ? host_entry_name(*cp850) : std::nullopt;
        if (!name) {
            throw ConfigError("the current folder " + folder.string() + " has no DOS path: \"" +
                              element.string() + "\" is no DOS name");
        }
        names.push_back(*name);
    }
    return names;
}

// Why the path given for a drive whose folder must exist is no folder: ec
// tells what failed on the way to it, and no error means that it exists as
// something else.
std::string no_drive_folder(const Drive& drive, const std::error_code& ec) {
    const std::string given = drive.host_root.string();
    const std::string letter{drive.letter, ':'};
    if (!ec) {
        return "DOS_DRIVES: drive " + letter + " is given " + given + ", which is not a folder";
    }
    const std::string folder = "DOS_DRIVES: the folder " + given + " of drive " + letter;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
        return folder + " does not exist";
    }
    return folder + " cannot be reached: " + ec.message();
}

// A removable drive's folder as resolved at start-up: the folders above it
// with their links resolved (as far as they exist), and its own name as
// given, since a link in the folder's place is never the disk. The folder
// itself need not exist.
fs::path resolved_removable_folder(const fs::path& configured) {
    // Normalizing keeps a trailing slash, so "/media/disk/" has no file name and its parent path
    // is "/media/disk".
    fs::path folder = configured.lexically_normal();
    if (!folder.has_filename() && folder != folder.root_path()) {
        folder = folder.parent_path();  // given with a trailing slash
    }
    // The host's root has neither a folder above it nor a name of its own to put back.
    if (folder == folder.root_path()) {
        return folder;
    }
    std::error_code ec;
    // Only the parent is resolved. If that fails, the normalized path is kept, and any trouble
    // with it shows when the drive is used.
    fs::path above = fs::weakly_canonical(folder.parent_path(), ec);
    return ec ? folder : above / folder.filename();
}

}  // namespace

HostDos::HostDos(std::vector<Drive> drives, const fs::path& host_cwd, const HandedDrives& handed,
                 FolderClock clock, CwdNaming naming)
    : clock_(std::move(clock)) {
    // Only a current folder named by the kernel may stand in for a resolved path; for any other
    // the pointer is null and add_drives resolves each fixed root itself.
    const fs::path* canonical_cwd = naming == CwdNaming::ByKernel ? &host_cwd : nullptr;
    // add_drives runs first, as an argument, so drives_ is filled when enter_current_folder reads
    // it.
    enter_current_folder(host_cwd, naming, add_drives(std::move(drives), handed, canonical_cwd));
}

std::vector<std::pair<fs::path, fs::path>> HostDos::add_drives(std::vector<Drive> drives,
                                                               const HandedDrives& handed,
                                                               const fs::path* canonical_cwd) {
    // Pairs of a fixed drive's folder as given and as resolved, which spare enter_current_folder a
    // second resolving.
    std::vector<std::pair<fs::path, fs::path>> resolved;
    // Sorting puts equal letters side by side, so comparing with the last drive added finds every
    // repeat. It also sets the order in which drives() and drive_handles() list them.
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    for (auto& drive : drives) {
        if (!drives_.empty() && drives_.back().drive.letter == drive.letter) {
            throw ConfigError(std::string("DOS_DRIVES: drive ") + drive.letter +
                              ": is given twice");
        }
        // The state holds a copy, so drive keeps the folder as given for the error texts and for
        // the comparison in take, while the copy's host_root is replaced below.
        DriveState state{drive, {}, {}, {}, {}};
        std::error_code ec;
        // A removable drive may have no disk yet, so nothing is checked or opened here. It gets no
        // handle, and host_root goes by that to tell the two kinds apart.
        if (drive.kind == DriveKind::Removable) {
            state.root = resolved_removable_folder(fs::absolute(drive.host_root, ec));
        } else {
            // The current folder as the kernel names it needs no walk of
            // its links: it has none.
            state.root = canonical_cwd != nullptr && drive.host_root == *canonical_cwd
                             ? drive.host_root
                             : fs::canonical(drive.host_root, ec);
            struct stat named {};
            // Asked only when resolving succeeded, so that ec keeps the first reason for a
            // failure. An ec still clear at the check below means that something other than a
            // folder is there.
            if (!ec && ::stat(state.root.c_str(), &named) != 0) {
                ec.assign(errno, std::generic_category());
            }
            if (ec || !S_ISDIR(named.st_mode)) {
                throw ConfigError(no_drive_folder(drive, ec));
            }
            state.drive.host_root = state.root;
            resolved.emplace_back(drive.host_root, state.root);
            auto given = handed.take(drive.letter, drive.host_root, state.root, named);
            // A handed handle comes first, so this program works on the folder its starter opened;
            // only without one is the resolved path opened.
            state.handle = given ? DriveRoot{given, state.root} : open_drive_root(state.root);
            if (!state.handle) {
                throw ConfigError("DOS_DRIVES: the folder " + drive.host_root.string() +
                                  " of drive " + drive.letter + ": cannot be opened");
            }
        }
        drives_.push_back(std::move(state));
    }
    if (drives_.empty()) {
        throw ConfigError("DOS_DRIVES: no drive is given");
    }
    return resolved;
}

void HostDos::enter_current_folder(const fs::path& host_cwd, CwdNaming naming,
                                   const std::vector<std::pair<fs::path, fs::path>>& resolved) {
    // Of the drives whose root holds the folder, the one with the deepest root.
    // The roots were resolved at start-up: a link in a removable drive's
    // place holds no current folder. A folder resolved for a drive a moment
    // ago is not resolved again.
    std::error_code ec;
    // Compared with the folder as it was given, since host_cwd is not resolved yet either.
    const auto known = std::find_if(resolved.begin(), resolved.end(),
                                    [&](const auto& folder) { return folder.first == host_cwd; });
    fs::path cwd = known != resolved.end()         ? known->second
                   : naming == CwdNaming::ByKernel ? host_cwd
                                                   : fs::canonical(host_cwd, ec);
    DriveState* holder = nullptr;
    fs::path holder_root;
    for (auto& state : drives_) {
        const fs::path& root = state.root;
        // With C on "/srv/dos" and D on "/srv/dos/data", the folder "/srv/dos/data/X" lies in
        // both. D's root has four path elements against three, so the current folder becomes D:\X.
        // For equal roots the lower letter stays, because only a deeper one replaces it.
        if (is_within(cwd, root) &&
            (holder == nullptr || std::distance(root.begin(), root.end()) >
                                      std::distance(holder_root.begin(), holder_root.end()))) {
            holder = &state;
            holder_root = root;
        }
    }
    if (holder == nullptr) {
        throw ConfigError("the current folder " + host_cwd.string() +
                          " lies on no drive of DOS_DRIVES");
    }
    // The other drives keep their empty list and so start in their root.
    holder->current = dos_names_below(cwd, holder_root);
    current_drive_ = holder->drive.letter;
}

std::unique_ptr<HostDos> HostDos::from_environment() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) {
        throw ConfigError("the current folder cannot be read: " + ec.message());
    }
    const char* config = std::getenv("DOS_DRIVES");
    std::vector<Drive> drives;
    // An unset and an empty variable mean the same: one drive C whose root is the current folder,
    // so the program starts in C:\.
    if (config == nullptr || *config == '\0') {
        Drive c;
        c.letter = 'C';
        c.host_root = cwd;
        drives.push_back(c);
    } else {
        drives = parse_drive_config(config);
    }
    // The temporary HandedDrives lives until the constructor has finished. The drives share the
    // handles they took; the descriptors left over are closed with it.
    return std::make_unique<HostDos>(std::move(drives), cwd, HandedDrives::from_environment(),
                                     coarse_real_time_ns, CwdNaming::ByKernel);
}

std::vector<Drive> HostDos::drives() const {
    std::vector<Drive> list;
    for (const auto& state : drives_) {
        list.push_back(state.drive);
    }
    return list;
}

DriveHandles HostDos::drive_handles() const {
    DriveHandles handles;
    for (const auto& state : drives_) {
        // Removable drives have no handle to hand on and are left out.
        if (state.handle) {
            handles.emplace_back(state.drive.letter, state.handle->fd);
        }
    }
    return handles;
}

char HostDos::current_drive() const {
    return current_drive_;
}

HostDos::DriveState* HostDos::find_drive(char letter) {
    // The letter is brought to upper case before the search, so "c:" and "C:" reach the same
    // drive. An unknown letter gives null, which callers turn into their own error.
    letter = static_cast<char>(base::to_upper(static_cast<std::uint8_t>(letter)));
    for (auto& state : drives_) {
        if (state.drive.letter == letter) {
            return &state;
        }
    }
    return nullptr;
}

DriveRoot HostDos::host_root(const DriveState& drive) {
    // Fixed drives are checked by path on every call, and removable ones are opened afresh further
    // down. Every walk below starts from the root returned here.
    if (drive.handle) {
        // The folder opened at start-up must still be the drive's folder: one
        // moved away or replaced (by a link, say) since is no longer the drive.
        // The handle stays the folder it is, so its identity is asked only
        // until a check has found it, and again where the folder named does
        // not match it.
        struct stat named {};
        if (::stat(drive.root.c_str(), &named) != 0) {
            throw RunError(err::kPathNotFound);
        }
        const std::pair identity{named.st_dev, named.st_ino};
        if (drive.handle_identity == identity) {
            return *drive.handle;
        }
        struct stat opened {};
        // Device and inode together tell whether the path still leads to the open folder.
        // Comparing paths would miss a new folder put under the old name.
        if (::fstat(drive.handle->fd->get(), &opened) != 0 || opened.st_dev != named.st_dev ||
            opened.st_ino != named.st_ino) {
            throw RunError(err::kPathNotFound);
        }
        // Stored only after a match, so a failed check leaves the last confirmed identity in place
        // and the drive works again once its folder is back.
        drive.handle_identity = identity;
        return *drive.handle;
    }
    // The handle is not kept in the drive state: a disk may come and go between two calls, and
    // each call finds what is there now.
    auto root = open_drive_root(drive.root);
    if (!root) {
        throw RunError(err::kDiskNotReady);
    }
    return *root;
}

HostFolder HostDos::host_folder(const DriveRoot& root, const std::vector<std::string>& names,
                                std::size_t count) {
    // Walks the first count names, which must not exceed the size of the list. Callers that want
    // the parent pass one less than the size; a count of 0 gives the root folder.
    HostFolder folder = root_folder(root);
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = find_entry(root, folder, names[i], memo_, clock_);
        // A file in the middle of a path fails just like a missing name.
        if (!entry || !S_ISDIR(entry->info.st_mode)) {
            throw RunError(err::kPathNotFound);
        }
        // The entry can change between being found and being opened, so the opening is checked as
        // well.
        auto next = open_folder(entry->entry);
        if (!next) {
            throw RunError(err::kPathNotFound);
        }
        folder = std::move(*next);
    }
    return folder;
}

std::string HostDos::dos_text(char letter, const std::vector<std::string>& names) {
    // The root's backslash is already in place, so separators go only between names: no names give
    // "C:\", and A and B give "C:\A\B".
    std::string text{letter, ':', '\\'};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += '\\';
        }
        text += names[i];
    }
    return text;
}

// How a malformed path fails, by what it is taken apart for:
//
//   fault                            folder  make folder  file
//   doubled separator ("A\\B")         76        76        76
//   drive that does not exist          68        76        68
//   ".." above the root                76        76        76
//   bad folder name on the way         76        76        76
//   bad last name                      76        76        64
//   device on the way ("NUL\A")        76        76        76
HostDos::Resolved HostDos::resolve(std::string_view path, Use use) {
    // Works on text and on the drives' current folders alone, so it does not tell whether the
    // names exist; host_folder and find_entry do that.
    auto split = split_dos_path(path);
    if (!split) {
        throw RunError(err::kPathNotFound);
    }
    Resolved resolved;
    resolved.drive = find_drive(split->drive.value_or(current_drive_));
    if (resolved.drive == nullptr) {
        throw RunError(use == Use::MakeDirectory ? err::kPathNotFound : err::kDeviceUnavailable);
    }
    if (!split->absolute) {
        // Each drive has its own current folder: with D in \GAMES, "D:X" becomes GAMES and X,
        // whichever drive is current.
        resolved.names = resolved.drive->current;
    }
    // Set when the path can only mean a folder: it ends in a separator, names nothing beyond a
    // drive or the root, or, as found in the loop, ends in a dot entry.
    resolved.directory_only = split->trailing_separator || split->parts.empty();
    for (std::size_t i = 0; i < split->parts.size(); ++i) {
        // With a trailing separator no part counts as last, so "BAD?\" fails as a folder name and
        // "NUL\" as a device on the way.
        bool last = i + 1 == split->parts.size() && !split->trailing_separator;
        std::string_view part = split->parts[i];
        int bad_name = last && use == Use::File ? err::kBadFileName : err::kPathNotFound;
        // Dot entries are settled on the list before names are checked. From \A\B, "..\C" gives A
        // and C. In "X\..\C" the X is dropped again, so nobody looks whether it exists.
        if (part == "." || part == "..") {
            if (part == ".." && resolved.names.empty()) {
                throw RunError(err::kPathNotFound);
            }
            if (part == "..") {
                resolved.names.pop_back();
            }
            resolved.directory_only = resolved.directory_only || last;
            continue;
        }
        // "NUL:" is the device NUL; the colon is no part of the name.
        bool colon = last && part.ends_with(':');
        if (colon) {
            part.remove_suffix(1);
        }
        auto name = normalize_name(part);
        if (!name) {
            throw RunError(bad_name);
        }
        if (auto device = device_name(*name)) {
            if (!last) {
                throw RunError(err::kPathNotFound);
            }
            resolved.device = device;
            continue;
        }
        // Only a device may carry the colon, so "NAME:" is a bad name.
        if (colon) {
            throw RunError(bad_name);
        }
        resolved.names.push_back(std::move(*name));
    }
    // A device has no folder behind it, so only file requests get past this point with one.
    if (resolved.device && use != Use::File) {
        throw RunError(err::kPathNotFound);
    }
    return resolved;
}

std::string HostDos::current_directory(char drive) {
    DriveState* state = find_drive(drive);
    if (state == nullptr) {
        throw RunError(err::kDeviceUnavailable);
    }
    // Called only for its exception: a removable drive without its disk has no current folder to
    // report. A fixed drive answers from memory.
    if (state->drive.kind == DriveKind::Removable) {
        host_root(*state);
    }
    return dos_text(state->drive.letter, state->current);
}

void HostDos::change_directory(std::string_view path) {
    Resolved resolved = resolve(path, Use::Directory);
    // The walk throws before anything is stored, so a failed change leaves the old folder current.
    // Only the drive named in the path is affected; current_drive_ stays.
    host_folder(host_root(*resolved.drive), resolved.names, resolved.names.size());
    resolved.drive->current = std::move(resolved.names);
}

Subdirectories HostDos::subdirectories(std::string_view directory) {
    Resolved resolved = resolve(directory, Use::Directory);
    DriveRoot root = host_root(*resolved.drive);
    HostFolder folder = host_folder(root, resolved.names, resolved.names.size());
    // The walk reaches the folder itself and not its parent, so the list is that of the folder
    // named. The memo and clock are the ones the lookups use.
    return subfolder_names(root, folder, memo_, clock_);
}

FolderStamp HostDos::folder_stamp(std::string_view directory) {
    Resolved resolved = resolve(directory, Use::Directory);
    DriveRoot root = host_root(*resolved.drive);
    return folder_stamp_of(host_folder(root, resolved.names, resolved.names.size()), clock_);
}

void HostDos::make_directory(std::string_view path) {
    // Narrows the errors of make_one_directory, whose walk and host calls can fail with other
    // numbers. The two that may pass are thrown on unchanged.
    try {
        make_one_directory(path);
    } catch (const RunError& e) {
        // DOS knows two answers here; only a drive without disk is told apart.
        if (e.number() != err::kPathFileAccessError && e.number() != err::kDiskNotReady) {
            throw RunError(err::kPathNotFound);
        }
        throw;
    }
}

void HostDos::make_one_directory(std::string_view path) {
    Resolved resolved = resolve(path, Use::MakeDirectory);
    // This also guards the two uses of the last name below: a path that is not marked as a folder,
    // and is no device, ends in a name just added, so the list cannot be empty.
    if (resolved.directory_only) {
        throw RunError(err::kPathNotFound);
    }
    DriveRoot root = host_root(*resolved.drive);
    HostFolder parent = host_folder(root, resolved.names, resolved.names.size() - 1);
    const std::string& name = resolved.names.back();
    // Asked by DOS name first, because mkdirat knows only host names and would make a second
    // folder where a differently spelled host name already has this DOS name.
    if (find_entry(root, parent, name, memo_, clock_)) {
        throw RunError(err::kPathFileAccessError);
    }
    // Made relative to the open parent, so the new folder lands in the folder just searched even
    // if that was renamed meanwhile. The process's umask reduces the mode 0777.
    if (::mkdirat(parent.fd->get(), base::cp850_to_utf8(name).c_str(), 0777) != 0) {
        throw_host_error(errno, HostOperation::MakeDirectory);
    }
}

HostDos::Location HostDos::locate(std::string_view dos_path) {
    // Device names are settled before any drive is touched, so NUL works even where the drive has
    // no disk.
    Resolved resolved = resolve(dos_path, Use::File);
    Location location;
    if (resolved.device) {
        location.kind = Location::Kind::Device;
        location.dos_path = location.name = *resolved.device;
        return location;
    }
    const DriveState& drive = *resolved.drive;
    location.dos_path = dos_text(drive.drive.letter, resolved.names);
    DriveRoot root = host_root(drive);
    auto use = [&](HostEntry entry) {
        // The path is built before the entry is moved away. The root is taken as it is, since
        // joining an empty path would add a trailing slash.
        location.host_path = entry.below_root.empty() ? root.path : root.path / entry.below_root;
        location.entry = std::move(entry);
    };
    // An empty list is the drive's root, which has no parent to search and no last name.
    if (resolved.names.empty()) {
        location.kind = Location::Kind::Directory;
        use(root_entry(root));
        return location;
    }
    location.name = resolved.names.back();
    HostFolder parent = host_folder(root, resolved.names, resolved.names.size() - 1);
    auto found = find_entry(root, parent, location.name, memo_, clock_);
    if (!found) {
        // "NEW\" asks for a folder and fails here. Plain "NEW" comes back with the host name it
        // would get, so that create_output can make it.
        if (resolved.directory_only) {
            throw RunError(err::kPathNotFound);
        }
        use(entry_in(parent, base::cp850_to_utf8(location.name)));
        return location;
    }
    use(std::move(found->entry));
    // Only the entry was moved from; the status beside it is still whole.
    mode_t mode = found->info.st_mode;
    if (S_ISDIR(mode)) {
        location.kind = Location::Kind::Directory;
    } else if (!resolved.directory_only && S_ISREG(mode)) {
        location.kind = Location::Kind::File;
    } else if (resolved.directory_only) {
        // A file named with a trailing separator, as in "A.TXT\", ends here like a path that does
        // not exist.
        throw RunError(err::kPathNotFound);
    } else {
        location.kind = Location::Kind::Other;
    }
    return location;
}

fs::path HostDos::to_host(std::string_view dos_path) {
    // A path that does not exist yet still has an answer, as long as its parent folder does. A
    // device has no host path and is refused.
    Location location = locate(dos_path);
    if (location.kind == Location::Kind::Device) {
        throw RunError(err::kBadFileName);
    }
    return location.host_path;
}

std::unique_ptr<TextReader> HostDos::open_input(std::string_view path) {
    // Each kind that cannot be read has its own error, and only a regular file leaves the switch.
    Location location = locate(path);
    switch (location.kind) {
        case Location::Kind::Device:
            // NUL is the one device that can be opened here; other device names fail as
            // unavailable.
            if (location.name == "NUL") {
                return open_nul_text();
            }
            throw RunError(err::kDeviceUnavailable);
        case Location::Kind::Missing:
            throw RunError(err::kFileNotFound);
        case Location::Kind::Directory:
        case Location::Kind::Other:
            throw RunError(err::kPathFileAccessError);
        case Location::Kind::File:
            break;
    }
    return open_host_text(location.entry);
}

std::unique_ptr<TextWriter> HostDos::create_output(std::string_view path) {
    Location location = locate(path);
    switch (location.kind) {
        case Location::Kind::Device:
            if (location.name == "NUL") {
                return create_nul_text();
            }
            throw RunError(err::kDeviceUnavailable);
        case Location::Kind::Directory:
        case Location::Kind::Other:
            throw RunError(err::kPathFileAccessError);
        // Both go on to the same call: a missing file has its parent and host name in
        // location.entry, an existing one its own entry.
        case Location::Kind::Missing:
        case Location::Kind::File:
            break;
    }
    return create_host_text(location.entry);
}

int HostDos::run_command(std::string_view command_line) {
    // Checked before the interpreter is looked for, so a line that is too long gives the same
    // error whether or not there is an interpreter.
    if (!fits_command_tail(command_line)) {
        throw RunError(err::kIllegalFunctionCall);
    }
    const char* comspec = std::getenv("COMSPEC");
    // COMSPEC is read as a DOS path and goes through locate like any other. Unset or empty, it
    // falls back to COMMAND.COM in the root of the current drive.
    Location interpreter =
        locate(comspec != nullptr && *comspec != '\0' ? comspec : "\\COMMAND.COM");
    if (interpreter.kind != Location::Kind::File) {
        throw RunError(err::kFileNotFound);
    }
    // Kept in a local variable so that the descriptor stays open until run_program returns.
    base::UniqueFd file = open_host_file(interpreter.entry, HostOperation::Program);
    return run_program(file.get(), interpreter.host_path, "/C " + std::string(command_line),
                       drive_handles(), start_up_signals_, child_watch_);
}

ProgramFile HostDos::open_program(std::string_view name) {
    // Split only to see the last part; a malformed name is passed on unchanged and fails in locate
    // with the usual error.
    auto split = split_dos_path(name);
    std::string completed(name);
    // A name with a dot has its extension, an empty one for "SETUP.".
    if (split && !split->parts.empty() && !split->trailing_separator &&
        split->parts.back().find('.') == std::string::npos) {
        // "SETUP" becomes "SETUP.EXE", as does the last part of "GAMES.DIR\SETUP", since dots in
        // folder names do not count. "SETUP." stays as it is.
        completed += ".EXE";
    }
    Location location = locate(completed);
    switch (location.kind) {
        case Location::Kind::Missing:
            throw RunError(err::kFileNotFound);
        case Location::Kind::Device:
            throw RunError(err::kBadFileMode);
        case Location::Kind::Directory:
        case Location::Kind::Other:
            throw RunError(err::kPathFileAccessError);
        case Location::Kind::File:
            break;
    }
    // The open file goes into the result, so what was checked here is what gets started, even if
    // the path names another file by then.
    auto file = std::make_shared<const base::UniqueFd>(
        open_host_file(location.entry, HostOperation::Program));
    // One read of the start of the file serves both the program check and the search for the mark.
    const std::string head = read_program_head(file->get());
    check_program(file->get(), head);
    // Worked out before the handle is moved into the result, after which file is empty.
    const bool form_program = carries_form_program_note(file->get(), head);
    return ProgramFile{location.dos_path, location.host_path, std::move(file), drive_handles(),
                       form_program};
}

}  // namespace dos
