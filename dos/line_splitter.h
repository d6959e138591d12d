#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dos {

// Cuts the bytes of a text file into whole lines by DOS's reading rules: a
// line ends at CR, and an LF right after the CR goes with it; an LF elsewhere
// is part of the text; NUL bytes are dropped; Ctrl-Z ends the file; a last
// line without CR is returned whole. Reads in chunks and scans them a block
// at a time, so lines of any length and runs of NUL bytes cost time in
// proportion to their size, at about the speed memory is read; a line is
// returned at its exact size, its peak memory little more than the line.
class LineSplitter {
  public:
    // Fills the buffer with up to size bytes and returns how many; 0 at the
    // end of the file. Failures are thrown by it.
    using Fill = std::function<std::size_t(char* buffer, std::size_t size)>;

    explicit LineSplitter(Fill fill, std::size_t chunk_size = std::size_t{64} * 1024);

    // The next line; nullopt when the file ends before a line has begun.
    std::optional<std::string> next_line();

  private:
    // Makes at least one unread byte available; false at the end.
    bool available();

    Fill fill_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace dos
