#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>

namespace runtime::terminal {

// When the bytes written to a terminal will have left its line, reckoned
// from the output speed the terminal declares: 10 bits a byte (start, 8 data,
// stop), each write counted from the moment it was made or from when the
// line frees, whichever is later. Only a low speed is paced: a speed of 38400
// or more, which a pseudo-terminal declares by default, stands for an unknown
// or fast line, and B0 for a hang-up.
class LineTime {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // The line counts as busy while its bytes take longer than this to leave.
    static constexpr std::chrono::milliseconds kMargin{10};

    // Bits a second of a declared speed; 0 where no pacing is due.
    static long paced_bits_per_second(speed_t speed);
    // How long the bytes take at that speed; zero where no pacing is due.
    static Clock::duration time_of(std::size_t bytes, speed_t speed);

    // Bytes written at now, at the speed the terminal declares then.
    void wrote(std::size_t bytes, speed_t speed, TimePoint now);
    // Earlier bytes still take more than kMargin to leave the line.
    bool busy(TimePoint now) const;

  private:
    TimePoint free_at_{};
};

}  // namespace runtime::terminal
