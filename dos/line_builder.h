#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Collects the bytes of one line as they are read and hands the line over as
// a string of its exact size, never holding two copies of a long line: the
// first bytes grow in a string, the rest go into pieces of memory mapped on
// their own, each a sixteenth of the line so far, and take() gives each piece
// back to the system as soon as it has been copied. A long line of L bytes so
// costs about 1.06 L at its peak, where a string grown by doubling would cost
// up to twice L. Running out of memory throws std::bad_alloc, as a
// growing string does.
class LineBuilder {
  public:
    LineBuilder();
    ~LineBuilder();
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    void append(std::string_view bytes);
    // The line collected so far; the builder is empty afterwards.
    std::string take();

  private:
    class Piece;

    std::string head_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::size_t size_ = 0;
};

}  // namespace dos
