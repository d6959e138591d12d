#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace dos {

// Cuts the bytes of a text file into whole lines by DOS's reading rules: a
// line ends at CR, and an LF right after the CR goes with it; an LF elsewhere
// is part of the text; NUL bytes are dropped; Ctrl-Z ends the file; a last
// line without CR is returned whole. Reads in chunks and scans them a block
// at a time, so lines and runs of NUL bytes cost time in proportion to their
// size, at about the speed memory is read; a line is returned at its exact
// size, its peak memory little more than the line.
//
// A line may be given a bound: a line with more bytes of the file than that
// before its end (its dropped NUL bytes counted, the CR and LF that end it
// not) is refused as soon as the byte past the bound is seen, and the file
// with it: every later call is refused too, without reading on.
class LineSplitter {
  public:
    // Fills the buffer with up to size bytes and returns how many; 0 at the
    // end of the file. Failures are thrown by it.
    using Fill = std::function<std::size_t(char* buffer, std::size_t size)>;

    static constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

    explicit LineSplitter(Fill fill, std::size_t chunk_size = std::size_t{64} * 1024,
                          std::size_t max_line_bytes = kNoBound);

    // The next line; nullopt when the file ends before a line has begun.
    // Throws LineTooLong for a line over the bound, and ever after.
    std::optional<std::string> next_line();

  private:
    // Makes at least one unread byte available; false at the end.
    bool available();

    // Counts n more bytes of the file for the current line against the bound.
    void take(std::size_t& taken, std::size_t n);

    Fill fill_;
    std::size_t buffer_size_;
    // Not cleared: only what a fill writes into it is touched, so a short
    // file costs a page of it, not the whole chunk.
    std::unique_ptr<char[]> buffer_;
    std::size_t max_line_bytes_;
    bool refused_ = false;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// A line longer than the splitter's bound.
class LineTooLong : public std::length_error {
  public:
    LineTooLong() : std::length_error("line too long") {}
};

}  // namespace dos
