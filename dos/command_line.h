#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A redirection of the command's output: ">" creates or truncates, ">>"
// appends or creates.
struct Redirection {
    std::string target;  // as written, "NUL:" included
    bool append = false;
};

// One command line taken apart the way COMMAND.COM does it, before anything
// is looked up or run. Whoever builds a command line for the interpreter can
// read it back with the same rules.
struct CommandLine {
    std::string name;                    // the command word, upper-cased; empty for a blank line
    std::vector<std::string> arguments;  // the words after it; "/X" switches are words of their own
    std::string text;  // what follows the command word and one delimiter, redirections removed
    std::optional<Redirection> output;  // the last ">" or ">>"
    std::optional<std::string> input;   // the last "<"
    std::optional<std::string> error;   // why the line cannot be run at all
};

// The longest command line the interpreter is given in its tail "/C " + line;
// running a longer one is refused with run-time error 5.
inline constexpr std::size_t kMaxCommandLine = 124;

// Whether the line can be handed to the interpreter at all: not longer than
// kMaxCommandLine, and without a NUL byte, which a host argument cannot carry.
bool fits_command_tail(std::string_view line);

// The command line of a command tail "/C COPY A B" ("/c" too, blanks before
// it allowed); nullopt when the tail does not start with "/C".
std::optional<std::string> command_after_switch(std::string_view tail);

// Splits a command line. The line ends at the first CR or LF, as a DOS command
// tail does. Words are separated by blanks, tabs, commas, semicolons and equals
// signs; "|" (a pipe) is refused; nothing is ever quoted or expanded.
CommandLine parse_command_line(std::string_view line);

}  // namespace dos
