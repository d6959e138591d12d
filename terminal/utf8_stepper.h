#pragma once

#include <cstdint>

namespace runtime::terminal {

// Decodes UTF-8 one byte at a time: start() at a byte of 0x80 or more, then
// next() for each following byte until it reports the character or a fault
// (a missing continuation, an overlong form, a surrogate, beyond U+10FFFF).
class Utf8Stepper {
  public:
    enum class Result { Pending, Done, Invalid };

    Result start(std::uint8_t b) {
        if (b >= 0xC2 && b <= 0xDF) {
            begin(b & 0x1F, 1, 0x80);
        } else if (b >= 0xE0 && b <= 0xEF) {
            begin(b & 0x0F, 2, 0x800);
        } else if (b >= 0xF0 && b <= 0xF4) {
            begin(b & 0x07, 3, 0x10000);
        } else {
            return Result::Invalid;
        }
        return Result::Pending;
    }
    Result next(std::uint8_t b) {
        if ((b & 0xC0) != 0x80) {
            return Result::Invalid;
        }
        value_ = (value_ << 6) | (b & 0x3F);
        if (--left_ > 0) {
            return Result::Pending;
        }
        if (value_ < min_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)) {
            return Result::Invalid;
        }
        return Result::Done;
    }
    char32_t value() const { return value_; }

  private:
    void begin(char32_t bits, int left, char32_t min) {
        value_ = bits;
        left_ = left;
        min_ = min;
    }
    char32_t value_ = 0;
    int left_ = 0;
    char32_t min_ = 0;
};

}  // namespace runtime::terminal
