#include "dos/line_builder.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace dos {
namespace {

// A line up to this size never leaves the head string.
constexpr std::size_t kHeadBytes = std::size_t{64} * 1024;
// A piece holds a sixteenth of the line so far, in steps of this size: when the
// line is taken, the piece being copied is the only second copy of its bytes.
constexpr std::size_t kPieceStep = std::size_t{64} * 1024;
constexpr std::size_t kPieceShare = 16;

std::size_t piece_size(std::size_t line_size) {
    const std::size_t steps = (line_size / kPieceShare + kPieceStep - 1) / kPieceStep;
    return std::max<std::size_t>(steps, 1) * kPieceStep;
}

}  // namespace

// Memory of its own, returned to the system when the piece is destroyed: a
// piece freed into the heap could stay resident behind later allocations.
class LineBuilder::Piece {
  public:
    explicit Piece(std::size_t capacity)
        : capacity_(capacity),
          bytes_(::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                        0)) {
        if (bytes_ == MAP_FAILED) {
            throw std::bad_alloc();
        }
    }
    ~Piece() { ::munmap(bytes_, capacity_); }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // Copies what fits and returns the rest.
    std::string_view fill(std::string_view bytes) {
        const std::size_t n = std::min(bytes.size(), capacity_ - used_);
        std::memcpy(static_cast<char*>(bytes_) + used_, bytes.data(), n);
        used_ += n;
        return bytes.substr(n);
    }
    bool full() const { return used_ == capacity_; }
    std::string_view bytes() const { return {static_cast<const char*>(bytes_), used_}; }

  private:
    std::size_t capacity_;
    void* bytes_;
    std::size_t used_ = 0;
};

LineBuilder::LineBuilder() = default;
LineBuilder::~LineBuilder() = default;

void LineBuilder::append(std::string_view bytes) {
    if (pieces_.empty()) {
        const std::size_t n = std::min(bytes.size(), kHeadBytes - head_.size());
        head_.append(bytes.substr(0, n));
        size_ += n;
        bytes.remove_prefix(n);
    }
    while (!bytes.empty()) {
        if (pieces_.empty() || pieces_.back()->full()) {
            pieces_.push_back(std::make_unique<Piece>(piece_size(size_)));
        }
        const std::size_t before = bytes.size();
        bytes = pieces_.back()->fill(bytes);
        size_ += before - bytes.size();
    }
}

std::string LineBuilder::take() {
    std::string line;
    if (pieces_.empty()) {
        line = std::move(head_);
    } else {
        // A fresh allocation of the whole size takes memory only as it is written.
        line.reserve(size_);
        line.append(head_);
        std::string().swap(head_);
        for (auto& piece : pieces_) {
            line.append(piece->bytes());
            piece.reset();
        }
        pieces_.clear();
    }
    head_.clear();
    size_ = 0;
    return line;
}

}  // namespace dos
