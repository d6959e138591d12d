#include "terminal/line_time.h"

#include <algorithm>
#include <iterator>

namespace runtime::terminal {

long LineTime::paced_bits_per_second(speed_t speed) {
    struct Speed {
        speed_t code;
        long bits_per_second;
    };
    // A speed_t is a code that need not equal its rate, hence the pairs.
    constexpr Speed kPaced[] = {{B50, 50},     {B75, 75},      {B110, 110},   {B134, 134},
                                {B150, 150},   {B200, 200},    {B300, 300},   {B600, 600},
                                {B1200, 1200}, {B1800, 1800},  {B2400, 2400}, {B4800, 4800},
                                {B9600, 9600}, {B19200, 19200}};
    // B0, B38400 and above, or unknown: no pacing.
    const auto* found = std::ranges::find(kPaced, speed, &Speed::code);
    return found != std::end(kPaced) ? found->bits_per_second : 0;
}

LineTime::Clock::duration LineTime::time_of(std::size_t bytes, speed_t speed) {
    constexpr long long kBitsPerByte = 10;
    const long bits_per_second = paced_bits_per_second(speed);
    if (bits_per_second == 0) {
        return Clock::duration::zero();
    }
    const auto bits = static_cast<long long>(bytes) * kBitsPerByte;
    // Multiplying first keeps the fraction: one byte at 9600 takes 10 * 1000000 / 9600 = 1041
    // microseconds.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
        bits * std::micro::den / static_cast<long long>(bits_per_second)));
}

void LineTime::wrote(std::size_t bytes, speed_t speed, TimePoint now) {
    const Clock::duration time = time_of(bytes, speed);
    if (time > Clock::duration::zero()) {
        // Without the max, idle time since the last write would be deducted from the new bytes and
        // busy() would turn false too early.
        free_at_ = std::max(free_at_, now) + time;
    }
}

bool LineTime::busy(TimePoint now) const {
    return free_at_ - now > kMargin;
}

}  // namespace runtime::terminal
