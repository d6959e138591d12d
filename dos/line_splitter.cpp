#include "dos/line_splitter.h"

namespace dos {
namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

LineSplitter::LineSplitter(Fill fill, std::size_t chunk_size)
    : fill_(std::move(fill)), buffer_(chunk_size == 0 ? 1 : chunk_size) {}

bool LineSplitter::available() {
    if (begin_ < end_) {
        return true;
    }
    if (ended_) {
        return false;
    }
    begin_ = 0;
    end_ = fill_(buffer_.data(), buffer_.size());
    if (end_ == 0) {
        ended_ = true;
    }
    return end_ > 0;
}

std::optional<std::string> LineSplitter::next_line() {
    std::string line;
    bool begun = false;  // a byte of this line has been taken, a dropped NUL included
    while (available()) {
        std::size_t i = begin_;
        while (i < end_ && buffer_[i] != '\r' && buffer_[i] != '\0' && buffer_[i] != kCtrlZ) {
            ++i;
        }
        if (i > begin_) {
            begun = true;
            line.append(buffer_.data() + begin_, i - begin_);
            begin_ = i;
        }
        if (i == end_) {
            continue;
        }
        char stop = buffer_[i];
        if (stop == '\0') {
            begun = true;
            ++begin_;
            continue;
        }
        if (stop == kCtrlZ) {
            // Nothing after a Ctrl-Z is ever read.
            ended_ = true;
            begin_ = end_;
            break;
        }
        ++begin_;
        if (available() && buffer_[begin_] == '\n') {
            ++begin_;
        }
        return line;
    }
    if (!begun) {
        return std::nullopt;
    }
    return line;
}

}  // namespace dos
