#include "dos/line_splitter.h"

#include <cstddef>

#include "dos/line_builder.h"

namespace dos {
namespace {

constexpr char kCtrlZ = 0x1A;

// Bytes are looked at a block at a time; the loops over a block have no early
// exit, so that the compiler checks the whole block in a few vector steps.
constexpr std::size_t kBlock = 64;

unsigned char one_if(bool condition) {
    return condition ? 1 : 0;
}

bool block_has_stop(const char* block) {
    unsigned char found = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const char c = block[i];
        found |=
            static_cast<unsigned char>(one_if(c == '\r') + one_if(c == '\0') + one_if(c == kCtrlZ));
    }
    return found != 0;
}

bool block_is_nul(const char* block) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        any |= static_cast<unsigned char>(block[i]);
    }
    return any == 0;
}

// The first CR, NUL or Ctrl-Z in [from, to), or to.
const char* find_stop(const char* from, const char* to) {
    while (static_cast<std::size_t>(to - from) >= kBlock && !block_has_stop(from)) {
        from += kBlock;
    }
    while (from < to && *from != '\r' && *from != '\0' && *from != kCtrlZ) {
        ++from;
    }
    return from;
}

// The first byte in [from, to) that is not NUL, or to.
const char* skip_nuls(const char* from, const char* to) {
    while (static_cast<std::size_t>(to - from) >= kBlock && block_is_nul(from)) {
        from += kBlock;
    }
    while (from < to && *from == '\0') {
        ++from;
    }
    return from;
}

}  // namespace

LineSplitter::LineSplitter(Fill fill, std::size_t chunk_size, std::size_t max_line_bytes)
    : fill_(std::move(fill)),
      buffer_size_(chunk_size == 0 ? 1 : chunk_size),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size_)),
      max_line_bytes_(max_line_bytes) {}

void LineSplitter::take(std::size_t& taken, std::size_t n) {
    if (n > max_line_bytes_ - taken) {
        refused_ = true;
        throw LineTooLong();
    }
    taken += n;
}

bool LineSplitter::available() {
    if (begin_ < end_) {
        return true;
    }
    if (ended_) {
        return false;
    }
    begin_ = 0;
    end_ = fill_(buffer_.get(), buffer_size_);
    if (end_ == 0) {
        ended_ = true;
    }
    return end_ > 0;
}

std::optional<std::string> LineSplitter::next_line() {
    if (refused_) {
        throw LineTooLong();
    }
    LineBuilder line;
    std::size_t taken = 0;  // bytes of the file in this line, dropped NULs included
    while (available()) {
        const char* from = buffer_.get() + begin_;
        const char* to = buffer_.get() + end_;
        const char* stop = find_stop(from, to);
        if (stop > from) {
            const auto n = static_cast<std::size_t>(stop - from);
            take(taken, n);
            line.append({from, n});
        }
        begin_ = static_cast<std::size_t>(stop - buffer_.get());
        if (stop == to) {
            continue;
        }
        if (*stop == '\0') {
            const char* after = skip_nuls(stop, to);
            take(taken, static_cast<std::size_t>(after - stop));
            begin_ = static_cast<std::size_t>(after - buffer_.get());
            continue;
        }
        if (*stop == kCtrlZ) {
            // Nothing after a Ctrl-Z is ever read.
            ended_ = true;
            begin_ = end_;
            break;
        }
        ++begin_;
        if (available() && buffer_[begin_] == '\n') {
            ++begin_;
        }
        return line.take();
    }
    if (taken == 0) {
        return std::nullopt;
    }
    return line.take();
}

}  // namespace dos
