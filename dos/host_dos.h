#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/child_watch.h"
#include "dos/handed_drives.h"
#include "dos/host_lookup.h"
#include "dos/services.h"
#include "dos/start_up_signals.h"

namespace dos {

// DOS_DRIVES is malformed, or no drive holds the current directory. The text
// is the one line the program writes to stderr before it exits with code 1.
class ConfigError : public std::runtime_error {
  public:
    // Host folder names and DOS_DRIVES may hold line breaks and terminal
    // controls: each control character of the text is shown as "?".
    explicit ConfigError(std::string_view text);
};

// Parses DOS_DRIVES: "L=HOSTDIR[,label=NAME|,net=NAME|,removable];...".
std::vector<Drive> parse_drive_config(std::string_view text);

// How the current folder handed to HostDos is named: as anyone may name it,
// or as the kernel names a process's current folder (absolute, without a
// link, "." or ".." on the way), which is canonical as it stands.
enum class CwdNaming { Given, ByKernel };

// The DOS services on host directories that serve as drives.
class HostDos : public Services {
  public:
    // host_cwd picks the current drive (the deepest root holding it) and its
    // current directory.
    // handed are root handles of drives that the program which started this
    // one had open (see handed_drives.h): a drive takes the one that is its
    // folder; the others are opened by name. Folders are looked at by the
    // clock, to tell whether what was read of them still holds.
    HostDos(std::vector<Drive> drives, const std::filesystem::path& host_cwd,
            const HandedDrives& handed = {}, FolderClock clock = coarse_real_time_ns,
            CwdNaming naming = CwdNaming::Given);
    // From DOS_DRIVES (or drive C: at the current directory), the process's
    // current directory and the handles it was handed.
    static std::unique_ptr<HostDos> from_environment();

    std::vector<Drive> drives() const override;
    char current_drive() const override;
    std::string current_directory(char drive) override;
    void change_directory(std::string_view path) override;
    Subdirectories subdirectories(std::string_view directory) override;
    FolderStamp folder_stamp(std::string_view directory) override;
    void make_directory(std::string_view path) override;
    std::unique_ptr<TextReader> open_input(std::string_view path) override;
    std::unique_ptr<TextWriter> create_output(std::string_view path) override;
    int run_command(std::string_view command_line) override;
    ProgramFile open_program(std::string_view name) override;
    // Signals the program gives handlers of its own (see StartUpSignals).
    void add_handled_signals(const sigset_t& handled) { start_up_signals_.add_handled(handled); }
    // Tells the watch of each interpreter while it runs; it must outlive
    // every run_command() after this call (nullptr: none).
    void watch_children(ChildWatch* watch) { child_watch_ = watch; }

    // The host path a DOS path names inside its drive: where the file or
    // folder is, or where it would be created. Only for showing: every
    // operation goes through a Location's entry. Fails like opening a file
    // does; 64 for a device.
    std::filesystem::path to_host(std::string_view dos_path);

    // What a DOS path names on the host.
    struct Location {
        enum class Kind { Missing, File, Directory, Device, Other };
        Kind kind = Kind::Missing;
        std::string dos_path;             // in full: "C:\TARGET\DIR.DAT"; a device's name
        std::string name;                 // the last name, empty for a root
        std::filesystem::path host_path;  // where it is or would be created, for showing
        // What the operations use: the entry in its folder's handle, reached
        // from the drive's root handle (none for a device). For a missing
        // file, the name it would be created under.
        HostEntry entry;
    };
    // Fails with 68 for a drive that does not exist, 71 for a drive without
    // disk, 76 for a missing or malformed folder on the way, 64 for a
    // malformed last name.
    Location locate(std::string_view dos_path);

  private:
    struct DriveState {
        Drive drive;
        // Resolved once at start-up: canonical; for a removable drive, whose
        // folder (the disk) may come and go, the folders above it canonical
        // and its own name as configured.
        std::filesystem::path root;
        // A fixed or network drive's root, opened once at start-up; a
        // removable drive's is opened for each operation, following no link.
        std::optional<DriveRoot> handle;
        // Which folder the handle is (device and inode), read at the first
        // check that found it to be the configured folder: an open folder
        // stays the folder it is.
        mutable std::optional<std::pair<dev_t, ino_t>> handle_identity;
        std::vector<std::string> current;  // the DOS names below the root
    };
    // What the path is taken apart for: decides the error numbers.
    enum class Use { Directory, MakeDirectory, File };
    struct Resolved {
        DriveState* drive = nullptr;
        std::vector<std::string> names;  // from the root, "." and ".." applied
        bool directory_only = false;     // no last name: a root, a trailing "\", "." or ".."
        std::optional<std::string> device;
    };

    // Keeps the drives sorted by letter; fails for none, for a letter given
    // twice and for a fixed drive without its folder.
    // Returns the fixed drives' folders as configured, each with its
    // canonical path. A folder named as `canonical_cwd` (when given) is
    // canonical already.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> add_drives(
        std::vector<Drive> drives, const HandedDrives& handed,
        const std::filesystem::path* canonical_cwd);
    // The root handles to hand on to a program started from here.
    std::vector<std::pair<char, std::shared_ptr<const base::UniqueFd>>> drive_handles() const;
    // Makes the drive holding the host folder current, with the folder as
    // its current directory; fails when no drive holds it.
    // `resolved`: folders whose canonical paths are known already.
    void enter_current_folder(
        const std::filesystem::path& host_cwd, CwdNaming naming,
        const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& resolved);
    Resolved resolve(std::string_view path, Use use);
    void make_one_directory(std::string_view path);
    DriveState* find_drive(char letter);
    // The root's handle; 71 for a removable drive without its folder or
    // with a link in its place.
    static DriveRoot host_root(const DriveState& drive);
    // The host folder of the first count names; 76 when one is missing.
    HostFolder host_folder(const DriveRoot& root, const std::vector<std::string>& names,
                           std::size_t count);
    static std::string dos_text(char letter, const std::vector<std::string>& names);

    std::vector<DriveState> drives_;  // A to Z
    char current_drive_ = 'C';
    FolderMemo memo_;  // the last folders read whole
    FolderClock clock_;
    // For the interpreter, which this program starts while it ignores them.
    StartUpSignals start_up_signals_ = StartUpSignals::taken_now();
    ChildWatch* child_watch_ = nullptr;
};

}  // namespace dos
