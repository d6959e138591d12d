/*
 * Decides from a folder's times alone whether a later change would show, taking each time's
 * granularity from its own digits.
 */
#include "dos/folder_stamp.h"

#include <ctime>

namespace dos {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

// Whether the time lies a whole granularity of its own before the moment.
bool a_granularity_before(std::int64_t time_ns, std::int64_t moment_ns) {
    // The first test also keeps the subtraction from overflowing for a stamp never looked at,
    // whose moment is the smallest value.
    return moment_ns >= time_ns && moment_ns - time_ns >= time_granularity_ns(time_ns);
}

}  // namespace

std::int64_t coarse_real_time_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kSecond + now.tv_nsec;
}

std::int64_t time_granularity_ns(std::int64_t time_ns) {
    // Keeps the remainder positive before 1970: -1 gives 999'999'999.
    const std::int64_t part = ((time_ns % kSecond) + kSecond) % kSecond;
    if (part == 0) {
        const std::int64_t second = (time_ns - part) / kSecond;
        return second % 2 == 0 ? 2 * kSecond : kSecond;
    }
    std::int64_t granularity = 1;
    // Ends because part is not zero: 500'000'000 gives 100'000'000.
    while (part % (granularity * 10) == 0) {
        granularity *= 10;
    }
    return granularity;
}

bool vouches(const FolderStamp& stamp) {
    return a_granularity_before(stamp.modified_ns, stamp.looked_at_ns) &&
           a_granularity_before(stamp.status_changed_ns, stamp.looked_at_ns);
}

}  // namespace dos
