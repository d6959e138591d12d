#include "terminal/line_time.h"

#include <algorithm>

namespace runtime {

long LineTime::paced_bits_per_second(speed_t speed) {
    switch (speed) {
        case B50:
            return 50;
        case B75:
            return 75;
        case B110:
            return 110;
        case B134:
            return 134;
        case B150:
            return 150;
        case B200:
            return 200;
        case B300:
            return 300;
        case B600:
            return 600;
        case B1200:
            return 1200;
        case B1800:
            return 1800;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        default:
            return 0;  // B0, B38400 and above, or unknown
    }
}

LineTime::Clock::duration LineTime::time_of(std::size_t bytes, speed_t speed) {
    constexpr long long kBitsPerByte = 10;
    const long bits_per_second = paced_bits_per_second(speed);
    if (bits_per_second == 0) {
        return Clock::duration::zero();
    }
    const auto bits = static_cast<long long>(bytes) * kBitsPerByte;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
        bits * std::micro::den / static_cast<long long>(bits_per_second)));
}

void LineTime::wrote(std::size_t bytes, speed_t speed, TimePoint now) {
    const Clock::duration time = time_of(bytes, speed);
    if (time > Clock::duration::zero()) {
        free_at_ = std::max(free_at_, now) + time;
    }
}

bool LineTime::busy(TimePoint now) const {
    return free_at_ - now > kMargin;
}

}  // namespace runtime
