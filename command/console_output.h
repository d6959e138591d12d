#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string_view>

#include "base/unique_fd.h"
#include "dos/replacing_file.h"

namespace command {

// Where a command writes: standard output, a file appended to, a file that
// replaces its old contents when the command ends, or nowhere (NUL). Lines
// end with CR LF. Text is in code page 850 and becomes UTF-8 where it reaches
// a terminal. Output that cannot be written whole is dropped from the first
// failure on: a file appended to is cut back to its length before, so that
// it stays as it was, and finish() tells of the failure.
class ConsoleOutput {
  public:
    static ConsoleOutput standard_output();
    static ConsoleOutput nowhere();
    static ConsoleOutput appending(base::UniqueFd fd);
    static ConsoleOutput replacing(std::unique_ptr<dos::ReplacingFile> file);

    void write(std::string_view bytes);
    void line(std::string_view text);

    // Ends the output: a replacing file takes the place of the old one. The
    // run-time error number when any of the output could not be written (a
    // full disk), and the old file is then as it was.
    std::optional<int> finish();

  private:
    ConsoleOutput(int fd, base::UniqueFd owned);

    int fd_;  // -1 for NUL and for a replacing file
    base::UniqueFd owned_;
    off_t appended_from_ = -1;  // the length of a file appended to, before
    std::unique_ptr<dos::ReplacingFile> replacing_;
    std::optional<int> failure_;
    bool terminal_ = false;
};

// One line on standard error, for what must reach the user even when the
// output is redirected.
void report(std::string_view text);

}  // namespace command
