#pragma once

#include <string_view>

#include "dos/unique_fd.h"

namespace command {

// Where a command writes: standard output, a redirected file, or nowhere
// (NUL). Lines end with CR LF. Text is in code page 850 and becomes UTF-8
// where it reaches a terminal.
class ConsoleOutput {
  public:
    static ConsoleOutput standard_output();
    static ConsoleOutput nowhere();
    static ConsoleOutput file(dos::UniqueFd fd);

    void write(std::string_view bytes);
    void line(std::string_view text);

  private:
    ConsoleOutput(int fd, dos::UniqueFd owned);

    int fd_;  // -1 for NUL
    dos::UniqueFd owned_;
    bool terminal_ = false;
};

// One line on standard error, for what must reach the user even when the
// output is redirected.
void report(std::string_view text);

}  // namespace command
