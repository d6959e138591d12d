#include "terminal/line_time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace runtime::terminal {
namespace {

using std::chrono::milliseconds;

TEST(LineTime, BytesTakeTenBitsEachAtALowDeclaredSpeed) {
    struct Case {
        speed_t speed;
        std::size_t bytes;
        milliseconds time;
    };
    const Case cases[] = {
        {B9600, 96, milliseconds(100)},   {B9600, 80, milliseconds(83)},
        {B19200, 96, milliseconds(50)},   {B1200, 12, milliseconds(100)},
        {B38400, 4000, milliseconds(0)},  // the default of a pseudo-terminal: unknown
        {B115200, 4000, milliseconds(0)}, {B0, 4000, milliseconds(0)},  // a hang-up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::chrono::duration_cast<milliseconds>(LineTime::time_of(c.bytes, c.speed)),
                  c.time)
            << c.bytes << " bytes at speed code " << c.speed;
    }
}

TEST(LineTime, TheLineIsBusyUntilTheBytesWrittenHaveLeftItBarTheMargin) {
    const LineTime::TimePoint start{std::chrono::seconds(100)};
    LineTime line;
    EXPECT_FALSE(line.busy(start));
    line.wrote(96, B9600, start);  // 100 ms of line time
    EXPECT_TRUE(line.busy(start));
    EXPECT_TRUE(line.busy(start + milliseconds(89)));
    EXPECT_FALSE(line.busy(start + milliseconds(100) - LineTime::kMargin));
    // A write while the line is busy queues behind what is on it.
    line.wrote(96, B9600, start + milliseconds(50));
    EXPECT_TRUE(line.busy(start + milliseconds(180)));
    EXPECT_FALSE(line.busy(start + milliseconds(200) - LineTime::kMargin));
    // A write on a free line counts from when it is made, never earlier.
    line.wrote(96, B9600, start + milliseconds(1000));
    EXPECT_TRUE(line.busy(start + milliseconds(1089)));
    EXPECT_FALSE(line.busy(start + milliseconds(1100) - LineTime::kMargin));
}

TEST(LineTime, AFastOrUnknownSpeedNeverMakesTheLineBusy) {
    const LineTime::TimePoint start{std::chrono::seconds(100)};
    for (const speed_t speed : {B38400, B0}) {
        LineTime line;
        line.wrote(100000, speed, start);
        EXPECT_FALSE(line.busy(start)) << "speed code " << speed;
    }
}

}  // namespace
}  // namespace runtime::terminal
