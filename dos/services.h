#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unique_fd.h"
#include "dos/folder_names.h"
#include "dos/folder_stamp.h"

namespace dos {

// All strings crossing this interface are DOS strings: bytes of code page 850.
// All failures are dos::RunError with the run-time error numbers.

enum class DriveKind { Fixed, Removable, Network };

struct Drive {
    char letter = 'C';  // 'A'..'Z'
    DriveKind kind = DriveKind::Fixed;
    std::string label;         // volume label of a fixed disk, may be empty
    std::string network_name;  // e.g. "\\FS1\SYS" for a network drive
    std::filesystem::path host_root;
};

// The drive list's entry for a drive: "C:", "C: [SYSTEM]", "F: [\\FS1\SYS]".
std::string drive_list_entry(const Drive& drive);

// A text file opened for reading, with the whole-line reading rules.
class TextReader {
  public:
    virtual ~TextReader() = default;
    // Reads one whole line; 62 "Input past end of file" at the end of the file,
    // 7 "Out of memory" for a line over 64 KiB of the file (and for every
    // read after it).
    virtual std::string read_line() = 0;
    virtual void close() = 0;
};

// A text file opened for writing. Lines end with CR LF. The file replaces an
// existing one only when it is closed successfully: a writer destroyed without
// close(), or whose close() fails, leaves the previous file untouched.
class TextWriter {
  public:
    virtual ~TextWriter() = default;
    virtual void write_line(std::string_view text) = 0;
    virtual void close() = 0;
};

// An executable found and checked for chaining, not yet started.
struct ProgramFile {
    std::string dos_path;             // "C:\INSTALL\SETUP.EXE"
    std::filesystem::path host_path;  // for showing
    // The file that was checked, open: what replace_process (process.h) starts.
    std::shared_ptr<const base::UniqueFd> file;
    // The root handles of the drives, handed on to the program.
    std::vector<std::pair<char, std::shared_ptr<const base::UniqueFd>>> drive_roots;
    // It carries the mark of a form program (form_program_note.h).
    bool form_program = false;
};

// The DOS file and drive services the programs and the run time use.
class Services {
  public:
    virtual ~Services() = default;

    // The drives that exist, A: to Z: in order.
    virtual std::vector<Drive> drives() const = 0;
    virtual char current_drive() const = 0;

    // The current directory of a drive as a full path: "C:\" or "C:\A\B".
    // 68 for a drive that does not exist, 71 for a removable drive without disk.
    virtual std::string current_directory(char drive) = 0;
    // Makes the directory the current directory of its drive (76 when missing).
    virtual void change_directory(std::string_view path) = 0;
    // The subdirectories of a directory, sorted, with its stamp: while the
    // directory has not changed, the same list as the last time.
    virtual Subdirectories subdirectories(std::string_view directory) = 0;
    // The directory's stamp alone, to tell whether a listing still holds.
    virtual FolderStamp folder_stamp(std::string_view directory) = 0;
    // Creates one directory level: 75 when DOS says access denied (it exists,
    // as a directory or a file, or the drive refuses writing), 76 otherwise.
    virtual void make_directory(std::string_view path) = 0;

    virtual std::unique_ptr<TextReader> open_input(std::string_view path) = 0;
    virtual std::unique_ptr<TextWriter> create_output(std::string_view path) = 0;

    // Runs one command line through the command interpreter named by COMSPEC
    // ("\COMMAND.COM" when unset) with the tail "/C " + command_line, waits for
    // it and returns its exit code. 5 when the line is longer than 124.
    virtual int run_command(std::string_view command_line) = 0;

    // First half of chaining: completes the name from the current drive and
    // directory (".EXE" added when it has no extension), opens the file and
    // reads its header. 53 missing, 75 unreadable, 67 no handle, 54 not a
    // program the host can run.
    virtual ProgramFile open_program(std::string_view name) = 0;
};

}  // namespace dos
