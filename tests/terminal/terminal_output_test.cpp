#include "terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/terminal/terminal_model.h"

namespace runtime {
namespace {

using Encoding = DisplayCharset::Encoding;

// Checks that the model terminal shows the buffer cell for cell.
void expect_shows(const TerminalModel& terminal, const ScreenBuffer& screen,
                  const DisplayCharset& charset, int colours) {
    ASSERT_EQ(terminal.errors, std::vector<std::string>{});
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& want = screen.at(x, y);
            const TerminalModel::Cell& got = terminal.cell(x, y);
            Pen pen = pen_for(want.fore, want.back, colours);
            ASSERT_EQ(got.glyph, charset.glyph(want.ch)) << x << "," << y;
            ASSERT_EQ(got.fore, pen.fore) << x << "," << y;
            ASSERT_EQ(got.back, pen.back) << x << "," << y;
            ASSERT_EQ(got.bold, pen.bold) << x << "," << y;
        }
    }
    ASSERT_EQ(terminal.cursor_visible, screen.cursor.has_value());
    if (screen.cursor) {
        ASSERT_EQ(terminal.cursor_x, screen.cursor->x);
        ASSERT_EQ(terminal.cursor_y, screen.cursor->y);
    }
}

TEST(PenFor, SixteenColoursUseTheAnsiNumbersOfEachDosColour) {
    const int fore[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int c = 0; c < 16; ++c) {
        for (int colours : {16, 256}) {
            Pen pen = pen_for(static_cast<Colour>(c), static_cast<Colour>(c), colours);
            EXPECT_EQ(pen.fore, fore[c]) << c;
            EXPECT_EQ(pen.back, fore[c] + 10) << c;
            EXPECT_FALSE(pen.bold);
        }
    }
}

TEST(PenFor, EightColoursShowBrightForegroundBoldAndBrightBackgroundDark) {
    struct Case {
        Colour colour;
        int fore;
        bool bold;
        int back;
    };
    for (const auto& c : {
             Case{Colour::Black, 30, false, 40},
             Case{Colour::Blue, 34, false, 44},
             Case{Colour::Red, 31, false, 41},
             Case{Colour::Brown, 33, false, 43},
             Case{Colour::LightGrey, 37, false, 47},
             Case{Colour::DarkGrey, 30, true, 47},
             Case{Colour::LightBlue, 34, true, 44},
             Case{Colour::LightRed, 31, true, 41},
             Case{Colour::Yellow, 33, true, 43},
             Case{Colour::BrightWhite, 37, true, 47},
         }) {
        Pen pen = pen_for(c.colour, c.colour, 8);
        EXPECT_EQ(pen.fore, c.fore) << static_cast<int>(c.colour);
        EXPECT_EQ(pen.bold, c.bold) << static_cast<int>(c.colour);
        EXPECT_EQ(pen.back, c.back) << static_cast<int>(c.colour);
    }
}

// Random drawing over many frames, with the picture checked on a model
// terminal after each: whatever the writer leaves out must already be there.
class FramesMatchTheBuffer : public testing::TestWithParam<std::tuple<Encoding, int>> {};

TEST_P(FramesMatchTheBuffer, AfterEveryFrame) {
    const auto [encoding, colours] = GetParam();
    DisplayCharset charset(encoding);
    TerminalOutput output(charset, colours);
    TerminalModel terminal(100, 30);
    ScreenBuffer screen;
    std::mt19937 random(7);
    auto any_colour = [&] { return static_cast<Colour>(random() % 16); };
    for (int frame = 0; frame < 300; ++frame) {
        int edits = static_cast<int>(random() % 12);
        for (int e = 0; e < edits; ++e) {
            int x = static_cast<int>(random() % kScreenWidth);
            int y = static_cast<int>(random() % kScreenHeight);
            switch (random() % 4) {
                case 0:
                    screen.put(x, y, static_cast<std::uint8_t>(random() % 256), any_colour(),
                               any_colour());
                    break;
                case 1:
                    screen.fill(
                        Rect{x, y, static_cast<int>(random() % 20), static_cast<int>(random() % 5)},
                        static_cast<std::uint8_t>(random() % 256), any_colour(), any_colour());
                    break;
                case 2:
                    screen.write(x, y, "Hello \x82t\xe9", any_colour(), any_colour());
                    break;
                default:
                    screen.cursor =
                        random() % 3 == 0 ? std::nullopt : std::optional<Point>(Point{x, y});
            }
        }
        if (frame % 97 == 0) {
            // A resize or a child's output scribbled over the terminal.
            terminal.feed("\x1b[2J\x1b[31mgarbage");
            output.invalidate();
        }
        terminal.feed(output.frame(screen));
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, colours)) << frame;
    }
}

std::string encoding_and_depth(const testing::TestParamInfo<std::tuple<Encoding, int>>& param) {
    return std::string(std::get<0>(param.param) == Encoding::Utf8 ? "Utf8_" : "Ascii_") +
           std::to_string(std::get<1>(param.param)) + "_colours";
}

INSTANTIATE_TEST_SUITE_P(EncodingsAndDepths, FramesMatchTheBuffer,
                         testing::Combine(testing::Values(Encoding::Utf8, Encoding::Ascii),
                                          testing::Values(8, 16, 256)),
                         encoding_and_depth);

// A form-like screen: a blue background, a frame line, a one-line text box.
ScreenBuffer form_screen() {
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    screen.fill(Rect{0, 0, kScreenWidth, 1}, 0xC4, Colour::BrightWhite, Colour::Blue);
    screen.fill(Rect{10, 12, 40, 1}, ' ', Colour::Black, Colour::LightGrey);
    screen.write(10, 12, "C:\\SENTRIVO", Colour::Black, Colour::LightGrey);
    screen.write(2, 24, "F1=Help", Colour::Yellow, Colour::Red);
    screen.cursor = Point{21, 12};
    return screen;
}

TEST(TerminalOutput, UnchangedFrameSendsNothing) {
    TerminalOutput output(DisplayCharset(Encoding::Utf8), 256);
    ScreenBuffer screen = form_screen();
    EXPECT_FALSE(output.frame(screen).empty());
    EXPECT_EQ(output.frame(screen), "");
    EXPECT_EQ(output.frame(screen), "");
}

TEST(TerminalOutput, OneTypedCharacterIsCheap) {
    for (int colours : {8, 256}) {
        TerminalOutput output(DisplayCharset(Encoding::Utf8), colours);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        terminal.feed(output.frame(screen));
        for (char typed : std::string("\\X")) {
            screen.put(screen.cursor->x, 12, static_cast<std::uint8_t>(typed), Colour::Black,
                       Colour::LightGrey);
            screen.cursor->x += 1;
            std::string bytes = output.frame(screen);
            EXPECT_LE(bytes.size(), 32u) << colours;
            terminal.feed(bytes);
            ASSERT_NO_FATAL_FAILURE(
                expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8), colours));
        }
    }
}

TEST(TerminalOutput, CursorChangesAloneSendOnlyCursorSequences) {
    TerminalOutput output(DisplayCharset(Encoding::Utf8), 256);
    ScreenBuffer screen = form_screen();
    output.frame(screen);
    screen.cursor.reset();
    EXPECT_EQ(output.frame(screen), "\x1b[?25l");
    EXPECT_EQ(output.frame(screen), "");
    screen.cursor = Point{0, 0};
    EXPECT_EQ(output.frame(screen), "\x1b[H\x1b[?25h");
    screen.cursor = Point{5, 3};
    EXPECT_EQ(output.frame(screen), "\x1b[4;6H");
}

TEST(TerminalOutput, InvalidateRedrawsEverythingAfterClearing) {
    TerminalOutput output(DisplayCharset(Encoding::Utf8), 256);
    ScreenBuffer screen = form_screen();
    std::string first = output.frame(screen);
    output.invalidate();
    std::string again = output.frame(screen);
    EXPECT_EQ(first, again);
    EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u);
    // Each of the 2000 cells is written.
    EXPECT_GT(again.size(), 2000u);
}

TEST(TerminalOutput, CursorOffTheScreenIsHidden) {
    TerminalOutput output(DisplayCharset(Encoding::Utf8), 256);
    TerminalModel terminal(80, 25);
    ScreenBuffer screen;
    screen.cursor = Point{80, 3};
    terminal.feed(output.frame(screen));
    EXPECT_FALSE(terminal.cursor_visible);
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace runtime
