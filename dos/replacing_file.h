#pragma once

#include <sys/stat.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "dos/host_lookup.h"

namespace dos {

// The new contents of a host file, written to a temporary file in the
// target's folder and renamed over it within that folder by commit(): the
// target changes completely or not at all, and a link or a second name of the
// old file is replaced, never written through. Destroyed without commit(), or
// after a failed write, the temporary is removed and the target stays as it
// was; where the file system can create it without a name, it gets one only
// at the commit, and a target that does not exist yet takes its own name
// there at once. A temporary name left by a writer killed before its rename
// is removed by the next commit of the same target. A target without any
// write permission bit is DOS's read-only file and is refused (75), also for
// root. Failures are RunErrors.
class ReplacingFile {
  public:
    // Where the folder refuses new entries, a record may instead be rewritten
    // in place, as DOS does, when the file itself allows writing and has no
    // other name: its contents are then held until commit() and written over
    // the old ones only once the disk has room for them, so that a full disk
    // leaves the old contents whole.
    enum class Fallback { None, RewriteInPlace };

    explicit ReplacingFile(HostEntry target, Fallback fallback = Fallback::None);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(std::string_view bytes);
    // The new file gets these access and modification times.
    void keep_times(const struct stat& source);
    void commit();

  private:
    bool create_temporary();
    bool create_named_temporary();
    // Moves the contents of the unnamed temporary to one with a name; false
    // with errno set.
    bool copy_to_named_temporary();
    // Gives the unnamed file a name in the target's folder; false with errno
    // set (EEXIST when the name is taken).
    bool link_unnamed(const std::string& name) const;
    // Gives the unnamed temporary its name, just before the rename, or moves
    // its contents to a named one where the host refuses; false with errno
    // set.
    bool name_temporary();
    // After the unnamed file took the target's own name.
    void close_named_target();
    bool open_in_place(const struct stat& existing);
    bool in_place() const { return temporary_.empty() && !unnamed_; }
    // Writes the held contents over the old ones once the disk has room for
    // them: a full disk leaves the old contents whole.
    void rewrite_in_place();
    void flush();
    [[noreturn]] void fail_transfer(int error);
    void discard();

    HostEntry target_;
    std::string temporary_;  // its name in the target's folder; empty when in place
    // The temporary has no name until commit() (O_TMPFILE), so that nothing
    // is left behind when the program ends before, however it ends.
    bool unnamed_ = false;
    bool replaces_ = false;  // a file had the target's name at the start
    base::UniqueFd fd_;
    std::string pending_;
    std::optional<std::array<timespec, 2>> times_;
};

}  // namespace dos
