#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "dos/unique_fd.h"

namespace dos {

// The new contents of a host file, written to a temporary file beside it and
// put in its place by commit(): the target changes completely or not at all.
// Destroyed without commit(), or after a failed write, the temporary is
// removed and the target stays as it was. Failures are RunErrors.
class ReplacingFile {
  public:
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(std::string_view bytes);
    void commit();

  private:
    void flush();
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    std::string pending_;
};

}  // namespace dos
