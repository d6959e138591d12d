/*
 * Pins down how rectangles intersect and how drawing is cut off at the screen's edges and at a
 * clip rectangle. Results are read back through row_text() and at().
 */
#include "screen/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using runtime::Colour;
using runtime::Rect;
using runtime::ScreenBuffer;

TEST(RectIntersect, OverlapsTouchingAndDisjoint) {
    struct Case {
        Rect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},    // inside
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 0}},  // touching edges share no cell
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
        {{-5, -5, 10, 10}, ScreenBuffer::kBounds, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        const Rect r = c.a.intersect(c.b);
        // The areas are compared first because an empty result may lie anywhere; position and size
        // have to match only when cells are shared.
        EXPECT_EQ(r.width * r.height, c.expected.width * c.expected.height);
        if (c.expected.width > 0) {
            EXPECT_EQ(r, c.expected);
        }
    }
}

TEST(ScreenBufferDrawing, ClipsToTheScreenAndToTheClip) {
    ScreenBuffer screen;
    screen.write(76, 0, "abcdefgh", Colour::Yellow, Colour::Blue);  // runs off the right edge
    EXPECT_EQ(screen.row_text(0).substr(76), "abcd");
    EXPECT_EQ(screen.row_text(1), std::string(80, ' '));  // nothing wraps
    // Writing starts two columns left of the screen, so x and y are lost and z lands in column 0.
    screen.write(-2, 24, "xyz", Colour::Yellow, Colour::Blue);
    EXPECT_EQ(screen.row_text(24).substr(0, 2), "z ");
    screen.fill({-10, -10, 1000, 1000}, '.', Colour::Black, Colour::Cyan);
    EXPECT_EQ(screen.row_text(24), std::string(80, '.'));

    // The clip covers columns 10 to 12 of rows 5 and 6, and the two put() calls aim just outside
    // it. The substrings show columns 8 to 14.
    screen.set_clip({10, 5, 3, 2});
    screen.fill(ScreenBuffer::kBounds, '#', Colour::Black, Colour::Red);
    screen.put(9, 5, '!', Colour::Black, Colour::Red);
    screen.put(13, 6, '!', Colour::Black, Colour::Red);
    EXPECT_EQ(screen.row_text(5).substr(8, 7), "..###..");
    EXPECT_EQ(screen.row_text(6).substr(8, 7), "..###..");
    EXPECT_EQ(screen.row_text(7).substr(8, 7), ".......");
    EXPECT_EQ(screen.at(10, 5), (runtime::Cell{'#', Colour::Black, Colour::Red}));
    // The clip lasts until it is reset; with it in place the next put() would be dropped.
    screen.reset_clip();
    screen.put(79, 24, '@', Colour::Black, Colour::Red);
    EXPECT_EQ(screen.at(79, 24).ch, '@');
    // Rows off the screen read as blanks instead of failing.
    EXPECT_EQ(screen.row_text(25), std::string(80, ' '));
    EXPECT_EQ(screen.row_text(-1), std::string(80, ' '));
}

}  // namespace
