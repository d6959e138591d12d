#include "terminal/terminal_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "terminal/vga_palette.h"
#include "tests/support/env_guard.h"
#include "tests/terminal/known_terminal.h"
#include "tests/terminal/palette_name.h"
#include "tests/terminal/terminal_model.h"

namespace runtime::terminal {
namespace {

using Encoding = DisplayCharset::Encoding;

// The model terminal's form of a colour the pen names so.
int form_of(const Pen& pen) {
    switch (pen.kind) {
        case PenColours::Codes:
            return 0;
        case PenColours::Indexed:
            return 5;
        case PenColours::Direct:
            return 2;
    }
    return -1;
}

// Whether the user sees the cell's foreground: not on a blank, which shows
// its background alone, but on the cell the cursor shows on, which a cursor
// may show in the cell's colours.
bool fore_shows(const ScreenBuffer& screen, const DisplayCharset& charset, int x, int y) {
    const Cell& cell = screen.at(x, y);
    return charset.glyph(cell.ch) != " " || charset.line_drawing(cell.ch) ||
           screen.cursor == Point{x, y};
}

// Checks that the model terminal shows the buffer cell for cell, as the user
// sees it.
void expect_shows(const TerminalModel& terminal, const ScreenBuffer& screen,
                  const DisplayCharset& charset, int colours, Palette palette = Palette::Theme) {
    ASSERT_EQ(terminal.errors, std::vector<std::string>{});
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& want = screen.at(x, y);
            const TerminalModel::Cell& got = terminal.cell(x, y);
            Pen pen = pen_for(want.fore, want.back, colours, palette);
            ASSERT_EQ(got.glyph, charset.glyph(want.ch)) << x << "," << y;
            ASSERT_EQ(got.back, pen.back) << x << "," << y;
            ASSERT_EQ(got.back_form, form_of(pen)) << x << "," << y;
            if (fore_shows(screen, charset, x, y)) {
                ASSERT_EQ(got.fore, pen.fore) << x << "," << y;
                ASSERT_EQ(got.fore_form, form_of(pen)) << x << "," << y;
                ASSERT_EQ(got.bold, pen.bold) << x << "," << y;
            }
            ASSERT_EQ(got.line_drawing, charset.line_drawing(want.ch)) << x << "," << y;
        }
    }
    ASSERT_EQ(terminal.cursor_visible, screen.cursor.has_value());
    // Shown at the text cursor, else hidden on the focused control.
    if (const auto place = screen.cursor ? screen.cursor : screen.focus_cell) {
        ASSERT_EQ(terminal.cursor_x, place->x);
        ASSERT_EQ(terminal.cursor_y, place->y);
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
             Case{Colour::DarkGrey, 30, true, 40},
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

// The colours of the areas the forms put side by side.
struct Area {
    const char* name;
    Colour fore;
    Colour back;
};
constexpr Area kField{"field", Colour::Black, Colour::BrightWhite};
constexpr Area kFieldHighlight{"field highlight", Colour::BrightWhite, Colour::Black};
constexpr Area kButton{"button", Colour::Black, Colour::LightGrey};
constexpr Area kArrowButton{"arrow button", Colour::BrightWhite, Colour::DarkGrey};
constexpr Area kFrame{"frame", Colour::Black, Colour::LightCyan};
constexpr Area kWindow{"help window", Colour::Black, Colour::Cyan};
constexpr Area kForm{"form", Colour::Black, Colour::Blue};
constexpr Area kLabel{"label", Colour::BrightWhite, Colour::Blue};

TEST(PenFor, EightColoursKeepAreasThatMeetApart) {
    const std::pair<Area, Area> meeting[] = {
        {kField, kButton}, {kField, kFieldHighlight}, {kField, kFrame},        {kField, kForm},
        {kField, kWindow}, {kFrame, kWindow},         {kFrame, kButton},       {kFrame, kForm},
        {kWindow, kForm},  {kWindow, kButton},        {kArrowButton, kButton},
    };
    for (const auto& [a, b] : meeting) {
        EXPECT_NE(pen_for(a.fore, a.back, 8).back, pen_for(b.fore, b.back, 8).back)
            << a.name << " and " << b.name;
    }
    // Text keeps its brightness.
    EXPECT_TRUE(pen_for(kLabel.fore, kLabel.back, 8).bold);
    EXPECT_FALSE(pen_for(kForm.fore, kForm.back, 8).bold);
}

// The sixteen colours in the fixed part of the 256-colour palette: the
// nearest of the cube and the grey ramp to each VGA value, none of them a
// theme's colour 0-15, and no two alike.
TEST(PenFor, FixedPaletteShowsTheNearestOfCubeAndGreys) {
    const int indexes[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};
    std::set<int> seen;
    for (int c = 0; c < 16; ++c) {
        for (int colours : {8, 16, 256}) {
            const Pen pen = pen_for(static_cast<Colour>(c), static_cast<Colour>(15 - c), colours,
                                    Palette::Fixed256);
            EXPECT_EQ(pen.kind, PenColours::Indexed);
            EXPECT_EQ(pen.fore, indexes[c]) << c;
            EXPECT_EQ(pen.back, indexes[15 - c]) << c;
            EXPECT_FALSE(pen.bold);
        }
        EXPECT_GE(indexes[c], 16);
        seen.insert(pen_for(static_cast<Colour>(c), Colour::Black, 256, Palette::Fixed256).fore);
    }
    EXPECT_EQ(seen.size(), 16u);
}

TEST(PenFor, DirectColoursAreTheVgaValues) {
    const int values[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int c = 0; c < 16; ++c) {
        const Pen pen =
            pen_for(static_cast<Colour>(c), static_cast<Colour>(15 - c), 256, Palette::Direct);
        EXPECT_EQ(pen.kind, PenColours::Direct);
        EXPECT_EQ(pen.fore, values[c]) << c;
        EXPECT_EQ(pen.back, values[15 - c]) << c;
        EXPECT_FALSE(pen.bold);
    }
}

// The theme's palette is the pen of the colour count.
TEST(PenFor, ThemePaletteIsTheColourCountsPen) {
    for (int colours : {8, 16, 256}) {
        for (int f = 0; f < 16; ++f) {
            for (int b = 0; b < 16; ++b) {
                const auto fore = static_cast<Colour>(f);
                const auto back = static_cast<Colour>(b);
                EXPECT_EQ(pen_for(fore, back, colours, Palette::Theme),
                          pen_for(fore, back, colours));
            }
        }
    }
}

// The capabilities of a terminal type, whatever the environment of the test
// claims about colours and terminals: where `known` is given, the terminal
// behind the type is known by that variable alone.
TerminalCapabilities capabilities_of(const char* term,
                                     const std::optional<std::string>& colorterm = std::nullopt,
                                     const char* known = nullptr) {
    const testing_support::EnvGuard claimed("COLORTERM", colorterm);
    const testing_support::EnvGuard requested("INSTALLER_COLOURS", std::nullopt);
    const KnownTerminalGuard terminal(known);
    return TerminalCapabilities::from_terminfo(STDOUT_FILENO, term);
}

// xterm-256color in xterm itself, known by XTERM_VERSION: the erase in the
// background colour and the repeat of characters of one byte.
TerminalCapabilities xterm_itself() {
    return capabilities_of("xterm-256color", std::nullopt, "XTERM_VERSION");
}

TerminalCapabilities with_palette(Palette palette) {
    TerminalCapabilities capabilities;
    capabilities.colours = 256;
    capabilities.repertoire.palette = palette;
    return capabilities;
}

// What the terminal shows for each area, from the bytes sent to it.
TEST(TerminalOutput, ColourCodesPerTerminal) {
    enum class Shows { BrightCodes, EightCodes, FixedIndexes, VgaValues };
    struct Case {
        const char* term;
        Shows shows;
        std::optional<std::string> colorterm;
    };
    for (const auto& c : {
             Case{"xterm-256color", Shows::FixedIndexes, {}},
             Case{"xterm", Shows::BrightCodes, {}},  // eight colours in its entry
             Case{"screen", Shows::BrightCodes, {}},
             Case{"tmux-256color", Shows::FixedIndexes, {}},
             Case{"rxvt-unicode-256color", Shows::FixedIndexes, {}},
             Case{"xterm-direct", Shows::VgaValues, {}},
             Case{"xterm-256color", Shows::VgaValues, "truecolor"},
             Case{"tmux-256color", Shows::VgaValues, "24bit"},
             Case{"linux", Shows::EightCodes, {}},
             Case{"vt100", Shows::EightCodes, {}},
         }) {
        const std::string name = std::string(c.term) + " " + c.colorterm.value_or("");
        const Area areas[] = {kField, kFieldHighlight, kButton, kArrowButton,
                              kFrame, kWindow,         kForm,   kLabel};
        ScreenBuffer screen;
        for (int i = 0; i < static_cast<int>(std::size(areas)); ++i) {
            screen.put(i, 0, 'A', areas[i].fore, areas[i].back);
        }
        TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities_of(c.term, c.colorterm));
        TerminalModel terminal(80, 25);
        terminal.feed(output.frame(screen));
        ASSERT_EQ(terminal.errors, std::vector<std::string>{}) << name;
        const TerminalModel::Cell& field = terminal.cell(0, 0);
        switch (c.shows) {
            case Shows::BrightCodes:
                EXPECT_EQ(field.back, 107) << name;
                EXPECT_EQ(terminal.cell(3, 0).back, 100) << name;  // dark grey
                EXPECT_EQ(terminal.cell(4, 0).back, 106) << name;  // light cyan
                EXPECT_EQ(terminal.cell(7, 0).fore, 97) << name;   // bright white
                EXPECT_FALSE(terminal.cell(7, 0).bold) << name;
                break;
            case Shows::EightCodes:
                for (int x = 0; x < static_cast<int>(std::size(areas)); ++x) {
                    EXPECT_LT(terminal.cell(x, 0).back, 90) << name << " " << areas[x].name;
                    EXPECT_LT(terminal.cell(x, 0).fore, 90) << name << " " << areas[x].name;
                }
                EXPECT_NE(field.back, terminal.cell(2, 0).back) << name;  // field, button
                EXPECT_NE(terminal.cell(4, 0).back, terminal.cell(5, 0).back) << name;
                break;
            case Shows::FixedIndexes:
            case Shows::VgaValues:
                for (int x = 0; x < static_cast<int>(std::size(areas)); ++x) {
                    const TerminalModel::Cell& got = terminal.cell(x, 0);
                    const bool fixed = c.shows == Shows::FixedIndexes;
                    const auto value = [fixed](Colour colour) {
                        return fixed ? fixed_index(colour) : static_cast<int>(vga_rgb(colour));
                    };
                    EXPECT_EQ(got.fore_form, fixed ? 5 : 2) << name << " " << areas[x].name;
                    EXPECT_EQ(got.back_form, fixed ? 5 : 2) << name << " " << areas[x].name;
                    EXPECT_EQ(got.fore, value(areas[x].fore)) << name << " " << areas[x].name;
                    EXPECT_EQ(got.back, value(areas[x].back)) << name << " " << areas[x].name;
                    EXPECT_FALSE(got.bold) << name << " " << areas[x].name;
                }
                break;
        }
    }
}

// Random drawing over many frames, with the picture checked on a model
// terminal after each: whatever the writer leaves out must already be there.
// On a larger terminal, and on one of the screen's size, where a terminal
// that erases in the background colour gets whole erases now and then (the
// screen filled with one blank, the terminal cleared or left blank in its own
// colours).
class FramesMatchTheBuffer : public testing::TestWithParam<std::tuple<Encoding, const char*>> {};

TEST_P(FramesMatchTheBuffer, AfterEveryFrame) {
    const auto [encoding, term] = GetParam();
    const TerminalCapabilities capabilities = capabilities_of(term);
    const int colours = capabilities.colours;
    const Palette palette = capabilities.repertoire.palette;
    DisplayCharset charset(encoding, capabilities.line_drawing_set);
    for (const bool fills : {false, true}) {
        TerminalOutput output(charset, capabilities);
        const TerminalSize size = fills ? TerminalSize{80, 25} : TerminalSize{100, 30};
        TerminalModel terminal(size.columns, size.rows);
        ScreenBuffer screen;
        std::mt19937 random(7);
        auto any_colour = [&] { return static_cast<Colour>(random() % 16); };
        for (int frame = 0; frame < 300; ++frame) {
            int edits = static_cast<int>(random() % 12);
            for (int e = 0; e < edits; ++e) {
                int x = static_cast<int>(random() % kScreenWidth);
                int y = static_cast<int>(random() % kScreenHeight);
                switch (random() % 5) {
                    case 0:
                        screen.put(x, y, static_cast<std::uint8_t>(random() % 256), any_colour(),
                                   any_colour());
                        break;
                    case 1:
                        screen.fill(Rect{x, y, static_cast<int>(random() % 20),
                                         static_cast<int>(random() % 5)},
                                    static_cast<std::uint8_t>(random() % 256), any_colour(),
                                    any_colour());
                        break;
                    case 2:
                        screen.write(x, y, "Hello \x82t\xe9", any_colour(), any_colour());
                        break;
                    case 3:
                        // Rows of blanks, or of lines, to their end.
                        screen.fill(Rect{x, y, kScreenWidth - x, static_cast<int>(random() % 4)},
                                    random() % 2 == 0 ? ' ' : 0xC4, any_colour(), any_colour());
                        break;
                    default:
                        screen.cursor =
                            random() % 3 == 0 ? std::nullopt : std::optional<Point>(Point{x, y});
                }
            }
            if (fills && frame % 23 == 11) {
                screen.fill(ScreenBuffer::kBounds, ' ', any_colour(), any_colour());
            }
            if (frame % 97 == 0) {
                // A resize or a child's output scribbled over the terminal.
                terminal.feed_foreign("\x1b[2J\x1b[31;7mgarbage");
                output.invalidate();
            } else if (frame % 97 == 50) {
                // The terminal's own screen, blank in its own colours.
                terminal.feed_foreign("\x1b[0m\x1b[2J");
                output.invalidate_blank(true);
            } else if (frame % 97 == 80) {
                // The same with the colours a child left.
                terminal.feed_foreign("\x1b[0m\x1b[2J\x1b[1;31;42;7m");
                output.invalidate_blank(false);
            }
            terminal.feed(fills ? output.frame(screen, {}, size) : output.frame(screen));
            ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, colours, palette))
                << frame << (fills ? " filled" : "");
        }
    }
}

std::string encoding_and_term(
    const testing::TestParamInfo<std::tuple<Encoding, const char*>>& param) {
    std::string name =
        std::string(std::get<0>(param.param) == Encoding::Utf8 ? "Utf8_" : "Ascii_") +
        std::get<1>(param.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The terminals of the end-to-end runs, one with line drawing but neither
// colour nor erases, and one with direct colours.
INSTANTIATE_TEST_SUITE_P(EncodingsAndTerminals, FramesMatchTheBuffer,
                         testing::Combine(testing::Values(Encoding::Utf8, Encoding::Ascii),
                                          testing::Values("xterm-256color", "tmux-256color",
                                                          "screen", "linux", "xterm", "vt100",
                                                          "xterm-direct")),
                         encoding_and_term);

// The same through views: each terminal cell the view places a screen cell
// on shows that cell, and every other one is cleared in the terminal's own
// colours. On a terminal one row short the view changes between the first and
// the last 24 rows as the screen's last row fills and empties.
struct ViewCase {
    const char* name;
    int columns;
    int rows;
    std::vector<ScreenView> views;  // taken in turn
};

void expect_view_shows(const TerminalModel& terminal, const ViewCase& c, const ScreenView& view,
                       const ScreenBuffer& screen, const DisplayCharset& charset) {
    ASSERT_EQ(terminal.errors, std::vector<std::string>{});
    for (int ty = 0; ty < c.rows; ++ty) {
        for (int tx = 0; tx < c.columns; ++tx) {
            const Point p{tx - view.origin.x, ty - view.origin.y};
            const TerminalModel::Cell& got = terminal.cell(tx, ty);
            if (!ScreenBuffer::kBounds.contains(p) || !view.shows_row(p.y)) {
                ASSERT_EQ(got, TerminalModel::Cell{}) << tx << "," << ty;
                continue;
            }
            const Cell& want = screen.at(p.x, p.y);
            const Pen pen = pen_for(want.fore, want.back, 256);
            ASSERT_EQ(got.glyph, charset.glyph(want.ch)) << tx << "," << ty;
            if (fore_shows(screen, charset, p.x, p.y)) {
                ASSERT_EQ(got.fore, pen.fore) << tx << "," << ty;
            }
            ASSERT_EQ(got.back, pen.back) << tx << "," << ty;
        }
    }
    const bool cursor_shown = screen.cursor && view.shows_row(screen.cursor->y);
    ASSERT_EQ(terminal.cursor_visible, cursor_shown);
    const auto place = cursor_shown ? screen.cursor : screen.focus_cell;
    if (place && view.shows_row(place->y)) {
        const Point at = view.terminal_cell(*place);
        ASSERT_EQ(terminal.cursor_x, at.x);
        ASSERT_EQ(terminal.cursor_y, at.y);
    }
}

class FramesThroughAView : public testing::TestWithParam<ViewCase> {};

TEST_P(FramesThroughAView, AfterEveryFrame) {
    const ViewCase& c = GetParam();
    DisplayCharset charset(Encoding::Utf8);
    TerminalOutput output(charset, 256);
    TerminalModel terminal(c.columns, c.rows);
    ScreenBuffer screen;
    std::mt19937 random(11);
    auto any_colour = [&] { return static_cast<Colour>(random() % 16); };
    for (int frame = 0; frame < 200; ++frame) {
        for (int e = static_cast<int>(random() % 8); e > 0; --e) {
            const int x = static_cast<int>(random() % kScreenWidth);
            const int y = static_cast<int>(random() % kScreenHeight);
            if (random() % 5 == 0) {
                screen.cursor = Point{x, y};
            } else if (random() % 4 == 0) {
                screen.cursor.reset();
                screen.focus_cell = Point{x, y};
            } else {
                screen.fill(Rect{x, y, static_cast<int>(random() % 30), 1},
                            static_cast<std::uint8_t>(' ' + random() % 95), any_colour(),
                            any_colour());
            }
        }
        const ScreenView& view = c.views[static_cast<std::size_t>(frame / 25) % c.views.size()];
        terminal.feed(output.frame(screen, view));
        ASSERT_NO_FATAL_FAILURE(expect_view_shows(terminal, c, view, screen, charset)) << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, FramesThroughAView,
    testing::Values(ViewCase{"OneRowShort",
                             80,
                             24,
                             {ScreenView{.origin = {0, 0}, .first_row = 0, .rows = 24},
                              ScreenView{.origin = {0, -1}, .first_row = 1, .rows = 24}}},
                    ViewCase{"Centred", 120, 40, {ScreenView{.origin = {20, 7}}}},
                    ViewCase{"WiderAndOneRowShort",
                             101,
                             24,
                             {ScreenView{.origin = {10, -1}, .first_row = 1, .rows = 24},
                              ScreenView{.origin = {10, 0}, .first_row = 0, .rows = 24}}}),
    [](const testing::TestParamInfo<ViewCase>& param) { return std::string(param.param.name); });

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

// A change a few rows below the last, near its column, is reached by LFs,
// which keep the column, and a step along the row: fewer bytes than CR, the
// LFs and CUF, or CUP.
TEST(TerminalOutput, ANearCellBelowIsReachedByLineFeeds) {
    struct Case {
        Point first;
        Point second;
        const char* between;  // the bytes from the first character to the second
    };
    for (const auto& c : {
             Case{{40, 5}, {38, 6}, "A\n\b\b\bB"},
             Case{{40, 5}, {41, 6}, "A\nB"},
             Case{{20, 5}, {30, 7}, "A\n\n\x1b[9CB"},
             Case{{70, 5}, {0, 6}, "A\r\nB"},
         }) {
        TerminalOutput output(DisplayCharset(Encoding::Utf8), 256);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        screen.cursor.reset();
        terminal.feed(output.frame(screen));
        screen.put(c.first.x, c.first.y, 'A', Colour::Black, Colour::Blue);
        screen.put(c.second.x, c.second.y, 'B', Colour::Black, Colour::Blue);
        const std::string bytes = output.frame(screen);
        EXPECT_NE(bytes.find(c.between), std::string::npos)
            << c.between << " in " << testing::PrintToString(bytes);
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(
            expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8), 256, Palette::Theme));
    }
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

// In every palette a typed character in the colours before it is its one
// byte, and a character in other colours costs one SGR sequence.
TEST(TerminalOutput, TypedCharactersCostTheSameBytesInEveryPalette) {
    struct Case {
        Palette palette;
        const char* colour_change;  // from black on light grey to yellow on red
    };
    for (const auto& c : {
             Case{Palette::Theme, "\x1b[93;41m"},
             Case{Palette::Fixed256, "\x1b[38;5;227;48;5;124m"},
             Case{Palette::Direct, "\x1b[38;2;255;255;85;48;2;170;0;0m"},
         }) {
        TerminalOutput output(DisplayCharset(Encoding::Utf8), with_palette(c.palette));
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        terminal.feed(output.frame(screen));
        screen.put(21, 12, 'X', Colour::Black, Colour::LightGrey);
        screen.cursor = Point{22, 12};
        terminal.feed(output.frame(screen));
        screen.put(22, 12, 'X', Colour::Black, Colour::LightGrey);
        screen.cursor = Point{23, 12};
        EXPECT_EQ(output.frame(screen), "X") << name_of(c.palette);
        screen.put(23, 12, 'Y', Colour::Yellow, Colour::Red);
        screen.cursor = Point{24, 12};
        const std::string bytes = output.frame(screen);
        EXPECT_EQ(bytes, std::string(c.colour_change) + "Y") << name_of(c.palette);
        terminal.feed("X" + bytes);
        ASSERT_NO_FATAL_FAILURE(
            expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8), 256, c.palette));
    }
}

// A screen of box lines (three bytes each in UTF-8), of runs of a one-byte
// character and of blue blanks, then the backdrop over most of it: beyond
// the core (cursor moves, erases in the terminal's own colours, the colour
// codes) the writer sends a repeat (REP) or an erase in a colour (ECH, ED)
// only where the terminal behind TERM is known to do it, and never repeats a
// character of more than one byte. The terminal shows every cell either way.
TEST(TerminalOutput, BeyondTheCoreOnlyWhereTheTerminalIsKnown) {
    struct Case {
        const char* term;
        const char* known;  // the variable that names the terminal
        bool repeats;
        bool erases_in_colour;
    };
    const std::regex repeat("\x1b\\[[0-9]*b");
    const std::regex erase_characters("\x1b\\[[0-9]*X");
    // An erase of the screen or of a row, and the SGR before it.
    const std::regex erase("(\x1b\\[[0-9;]*m)?\x1b\\[[0-2]?[JK]");
    const std::regex repeated_multibyte("[\x80-\xbf]\x1b\\[[0-9]*b");
    for (const auto& c : {
             Case{"xterm-256color", nullptr, false, false},
             Case{"xterm", nullptr, false, false},
             Case{"linux", nullptr, false, false},
             Case{"xterm-256color", "TMUX", false, false},
             Case{"xterm", "TMUX", false, false},
             Case{"xterm-256color", "STY", false, false},
             Case{"tmux-256color", nullptr, false, false},
             Case{"screen-256color", nullptr, false, false},
             Case{"xterm-256color", "XTERM_VERSION", true, true},
             Case{"xterm-256color", "VTE_VERSION", false, true},
         }) {
        const std::string name = std::string(c.term) + " " + (c.known ? c.known : "");
        const TerminalCapabilities capabilities = capabilities_of(c.term, std::nullopt, c.known);
        const DisplayCharset charset(Encoding::Utf8);
        TerminalOutput output(charset, capabilities);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
        for (int y = 1; y < kScreenHeight; y += 3) {
            screen.fill(Rect{0, y, kScreenWidth, 1}, 0xC4, Colour::BrightWhite, Colour::Blue);
            screen.fill(Rect{2, y + 1, 60, 1}, '=', Colour::Yellow, Colour::Cyan);
        }
        std::string bytes = output.frame(screen, {}, TerminalSize{80, 25});
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, capabilities.colours,
                                             capabilities.repertoire.palette))
            << name;
        screen.fill(Rect{0, 0, kScreenWidth, 22}, ' ', Colour::Blue, Colour::Blue);
        const std::string backdrop = output.frame(screen, {}, TerminalSize{80, 25});
        terminal.feed(backdrop);
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, capabilities.colours,
                                             capabilities.repertoire.palette))
            << name;
        bytes += backdrop;
        EXPECT_EQ(std::regex_search(bytes, repeat), c.repeats) << name;
        EXPECT_FALSE(std::regex_search(bytes, repeated_multibyte)) << name;
        if (!c.erases_in_colour) {
            EXPECT_FALSE(std::regex_search(bytes, erase_characters)) << name;
        }
        bool erased_in_colour = false;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), erase);
             it != std::sregex_iterator(); ++it) {
            // An erase in the terminal's own colours follows SGR 0.
            erased_in_colour = erased_in_colour || (*it)[1].str() != "\x1b[0m";
        }
        EXPECT_EQ(erased_in_colour, c.erases_in_colour) << name;
    }
}

// Backspace at the end of a text: the cell before the caret is blanked and
// the caret steps back onto it.
TEST(TerminalOutput, BackspaceIsOneStepBackTheBlankAndOneStepBack) {
    for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux", "xterm"}) {
        TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities_of(term));
        ScreenBuffer screen = form_screen();
        output.frame(screen);
        screen.write(21, 12, "XY", Colour::Black, Colour::LightGrey);
        screen.cursor = Point{23, 12};
        output.frame(screen);
        screen.put(22, 12, ' ', Colour::Black, Colour::LightGrey);
        screen.cursor = Point{22, 12};
        EXPECT_EQ(output.frame(screen), "\b \b") << term;
    }
}

// The backdrop: a row of blanks is one repeat or one erase (in tmux its last
// cell written after it) where the terminal is known to have them, every
// blank otherwise. A row of box lines, three bytes each in UTF-8, is never
// repeated: some terminals repeat only the last byte of a character.
TEST(TerminalOutput, RowsOfBlanksAreOneRepeatOrErase) {
    struct Case {
        const char* term;
        const char* known;  // the variable that names the terminal
        const char* blank_row;
        bool inside_tmux = false;
    };
    for (const auto& c : {
             Case{"xterm-256color", "XTERM_VERSION", " \x1b[79b"},
             Case{"xterm-256color", "VTE_VERSION", "\x1b[80X"},
             Case{"xterm-256color", "VTE_VERSION", "\x1b[79X\x1b[79C ", true},
             Case{"xterm-256color", nullptr, nullptr},
             Case{"linux", nullptr, nullptr},
             Case{"tmux-256color", nullptr, nullptr},
             Case{"screen", nullptr, nullptr},
         }) {
        const std::string name = std::string(c.term) + " " + (c.known ? c.known : "");
        TerminalCapabilities capabilities = capabilities_of(c.term, std::nullopt, c.known);
        capabilities.keeps_erased_row_ends = !c.inside_tmux;
        TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        terminal.feed(output.frame(screen));
        // Another background, so that every blank changes.
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Blue, Colour::Cyan);
        screen.fill(Rect{0, 3, kScreenWidth, 1}, 0xC4, Colour::BrightWhite, Colour::Cyan);
        const std::string bytes = output.frame(screen);
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8),
                                             capabilities.colours, capabilities.repertoire.palette))
            << name;
        auto count = [&bytes](std::string_view part) {
            std::size_t n = 0;
            for (std::size_t at = bytes.find(part); at != std::string::npos;
                 at = bytes.find(part, at + 1)) {
                ++n;
            }
            return n;
        };
        if (c.blank_row != nullptr) {
            EXPECT_EQ(count(c.blank_row), 24u) << name;
        } else {
            EXPECT_EQ(count("X") + count("b"), 0u) << name;
        }
        EXPECT_EQ(count("\u2500"), 80u) << name;
    }
}

// The first frame on a terminal the screen fills: where the entry erases in
// the background colour, one erase in the colours of the commonest blank,
// and the blanks in them are not written (in tmux, whose capture of a pane
// needs it, but for the last column); elsewhere, and around the screen
// on a larger terminal, the clear is in the terminal's own colours and every
// blank is written. The terminal shows the screen either way.
TEST(TerminalOutput, FirstFrameErasesInTheBackdropWhereTheEntryHasBce) {
    struct Case {
        const char* term;
        const char* known;  // the variable that names the terminal
        TerminalSize size;
        ScreenView view;
        const char* erase;  // the SGR and clear that begin the frame
        std::size_t most;   // bytes of the frame at most
    };
    for (const auto& c : {
             Case{"xterm-256color",
                  "XTERM_VERSION",
                  {80, 25},
                  {},
                  "\x1b[0;38;5;16;48;5;19m\x1b[2J",
                  400},
             Case{"xterm", "VTE_VERSION", {80, 25}, {}, "\x1b[0;30;44m\x1b[2J", 400},
             Case{"xterm-256color",
                  "XTERM_VERSION",
                  {80, 24},
                  ScreenView{.origin = {0, -1}, .first_row = 1, .rows = 24},
                  "\x1b[0;38;5;16;48;5;19m\x1b[2J",
                  400},
             Case{"xterm-256color",
                  "XTERM_VERSION",
                  {120, 40},
                  ScreenView{.origin = {20, 7}},
                  "\x1b[0m\x1b[2J",
                  900},
             Case{"xterm-256color", nullptr, {80, 25}, {}, "\x1b[0m\x1b[2J", 2400},
             Case{"linux", nullptr, {80, 25}, {}, "\x1b[0m\x1b[2J", 2400},
             Case{"tmux-256color", nullptr, {80, 25}, {}, "\x1b[0m\x1b[2J", 2400},
             Case{"screen", nullptr, {80, 25}, {}, "\x1b[0m\x1b[2J", 2400},
         }) {
        const std::string name = std::string(c.term) + " " + (c.known ? c.known : "") + " " +
                                 std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows);
        const TerminalCapabilities capabilities = capabilities_of(c.term, std::nullopt, c.known);
        const DisplayCharset charset(Encoding::Utf8);
        TerminalOutput output(charset, capabilities);
        TerminalModel terminal(c.size.columns, c.size.rows);
        terminal.feed("\x1b[31mgarbage");
        ScreenBuffer screen = form_screen();
        const std::string bytes = output.frame(screen, c.view, c.size);
        EXPECT_EQ(bytes.rfind(c.erase, 0), 0u) << name << ": " << bytes;
        EXPECT_LE(bytes.size(), c.most) << name;
        terminal.feed(bytes);
        ASSERT_EQ(terminal.errors, std::vector<std::string>{}) << name;
        for (int ty = 0; ty < c.size.rows; ++ty) {
            for (int tx = 0; tx < c.size.columns; ++tx) {
                const Point p{tx - c.view.origin.x, ty - c.view.origin.y};
                const TerminalModel::Cell& got = terminal.cell(tx, ty);
                if (!ScreenBuffer::kBounds.contains(p) || !c.view.shows_row(p.y)) {
                    ASSERT_EQ(got, TerminalModel::Cell{}) << name << " " << tx << "," << ty;
                    continue;
                }
                const Cell& want = screen.at(p.x, p.y);
                const Pen pen = pen_for(want.fore, want.back, capabilities.colours,
                                        capabilities.repertoire.palette);
                ASSERT_EQ(got.glyph, charset.glyph(want.ch)) << name << " " << tx << "," << ty;
                ASSERT_EQ(got.back, pen.back) << name << " " << tx << "," << ty;
                if (fore_shows(screen, charset, p.x, p.y)) {
                    ASSERT_EQ(got.fore, pen.fore) << name << " " << tx << "," << ty;
                    ASSERT_EQ(got.bold, pen.bold) << name << " " << tx << "," << ty;
                }
            }
        }
    }
}

// The shortest of the ways to draw a screen is taken: a screen mostly of
// one blank (a white page) is erased in another (its blue margins) where
// that leaves less to write.
TEST(TerminalOutput, TheEraseThatLeavesLeastToWriteIsTaken) {
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    screen.fill(Rect{2, 1, 76, 23}, ' ', Colour::Black, Colour::BrightWhite);
    for (int y = 2; y < 22; y += 2) {
        screen.write(5, y, "text on the page", Colour::Black, Colour::BrightWhite);
    }
    const TerminalCapabilities capabilities = xterm_itself();
    TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities);
    const std::string bytes = output.frame(screen, {}, TerminalSize{80, 25});
    EXPECT_EQ(bytes.rfind("\x1b[0;38;5;16;48;5;19m\x1b[2J", 0), 0u) << bytes;
    TerminalModel terminal(80, 25);
    terminal.feed(bytes);
    ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8),
                                         capabilities.colours, capabilities.repertoire.palette));
}

// A frame that turns most of the screen into one blank (a form giving way to
// the backdrop) erases the terminal too; a frame of a few changes never does.
TEST(TerminalOutput, TheBackdropAfterAFormIsOneErase) {
    // In tmux the last column is written after the erase, down by LF.
    std::string tmux_last_column = "\x1b[;80H ";
    for (int y = 1; y < kScreenHeight; ++y) {
        tmux_last_column += "\n ";
    }
    for (const bool inside_tmux : {false, true}) {
        TerminalCapabilities capabilities = xterm_itself();
        capabilities.keeps_erased_row_ends = !inside_tmux;
        const DisplayCharset charset(Encoding::Utf8);
        TerminalOutput output(charset, capabilities);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        terminal.feed(output.frame(screen, {}, TerminalSize{80, 25}));
        screen.write(10, 12, "C:\\OTHER   ", Colour::Black, Colour::LightGrey);
        const std::string typed = output.frame(screen, {}, TerminalSize{80, 25});
        EXPECT_EQ(typed.find("\x1b[2J"), std::string::npos) << typed;
        terminal.feed(typed);
        // A backdrop of another background than the form's.
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Cyan, Colour::Cyan);
        screen.cursor.reset();
        const std::string backdrop = output.frame(screen, {}, TerminalSize{80, 25});
        EXPECT_EQ(backdrop, "\x1b[38;5;37;48;5;37m\x1b[2J" +
                                (inside_tmux ? tmux_last_column : std::string()) + "\x1b[?25l");
        terminal.feed(backdrop);
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, capabilities.colours,
                                             capabilities.repertoire.palette));
    }
}

// The cell under the cursor is written after an erase, though it is the
// erase's blank: tmux erases in the background colour alone, and a cursor may
// show the foreground of its cell.
TEST(TerminalOutput, TheCursorsCellIsWrittenAfterAnErase) {
    const TerminalCapabilities capabilities = xterm_itself();
    TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities);
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    screen.cursor = Point{10, 5};
    const std::string bytes = output.frame(screen, {}, TerminalSize{80, 25});
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\x1b[6;11H \b\x1b[?25h"), std::string::npos) << bytes;
}

// On the terminal's own screen, blank after the shell's lines went up into
// the scrollback, the backdrop is one erase from the first cell, not of the
// whole screen, which pushes the screen into VTE's scrollback. In tmux, where
// an erase from the first row pushes the empty page into the scrollback and
// an erased end of a row is left out of what it captures of the pane, the
// erase starts on the second row, the last column is written over and the
// first row is written out.
TEST(TerminalOutput, TheBackdropOnTheTerminalsOwnScreenIsOneEraseBelowTheFirstCell) {
    std::string tmux_last_column = "\x1b[79C ";
    for (int y = 2; y < kScreenHeight; ++y) {
        tmux_last_column += "\n ";
    }
    struct Case {
        bool inside_tmux;
        bool default_colours;
        std::string bytes;
    };
    const Case cases[] = {
        {false, true, "\x1b[H\x1b[38;5;19;48;5;19m\x1b[J\x1b[?25l"},
        {false, false, "\x1b[H\x1b[0;38;5;19;48;5;19m\x1b[J\x1b[?25l"},
        {true, true,
         "\x1b[2H\x1b[38;5;19;48;5;19m\x1b[J" + tmux_last_column + "\x1b[H \x1b[79b\x1b[?25l"},
    };
    for (const Case& c : cases) {
        TerminalCapabilities capabilities = xterm_itself();
        capabilities.keeps_erased_row_ends = !c.inside_tmux;
        const DisplayCharset charset(Encoding::Utf8);
        TerminalOutput output(charset, capabilities);
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Blue, Colour::Blue);
        output.invalidate_blank(c.default_colours);
        const std::string bytes = output.frame(screen, {}, TerminalSize{80, 25});
        EXPECT_EQ(bytes, c.bytes) << c.inside_tmux;
        TerminalModel terminal(80, 25);
        terminal.feed(c.default_colours ? "" : "\x1b[1;31m");
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, capabilities.colours,
                                             capabilities.repertoire.palette));
    }
}

// The cursor goes to the terminal's top-left by CUP only where the writer
// does not know it there: after an erase from the first cell it is there
// already; after a last cell written, or on a focus that the view shows
// elsewhere on a larger terminal, it is not.
TEST(TerminalOutput, HomeIsSentOnlyWhereTheCursorIsNotKnownThere) {
    struct Case {
        const char* name;
        TerminalCapabilities capabilities;
        TerminalSize terminal;
        std::optional<Point> focus;
        const char* home;
    };
    TerminalCapabilities in_tmux = xterm_itself();
    in_tmux.keeps_erased_row_ends = false;
    const Case cases[] = {
        {"an erase from the first cell", xterm_itself(), {80, 25}, std::nullopt, ""},
        {"every cell written", capabilities_of("xterm-256color"), {80, 25}, std::nullopt, "\x1b[H"},
        {"the last column written in tmux", in_tmux, {80, 25}, std::nullopt, "\x1b[H"},
        {"the focus at the top-left", capabilities_of("xterm-256color"), {80, 25}, Point{0, 0}, ""},
        {"the focus at the top-left of a centred view",
         capabilities_of("xterm-256color"),
         {100, 30},
         Point{0, 0},
         "\x1b[H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalOutput output(DisplayCharset(Encoding::Utf8), c.capabilities);
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Blue, Colour::Blue);
        screen.focus_cell = c.focus;
        output.invalidate_blank(true);
        const std::optional<ScreenView> view = screen_view(c.terminal, screen);
        ASSERT_TRUE(view.has_value());
        const std::string bytes = output.frame(screen, *view, c.terminal);
        const std::string home = output.home();
        EXPECT_EQ(home, c.home);
        TerminalModel terminal(c.terminal.columns, c.terminal.rows);
        terminal.feed(bytes + home);
        EXPECT_EQ(terminal.errors, std::vector<std::string>{});
        EXPECT_EQ(std::pair(terminal.cursor_x, terminal.cursor_y), std::pair(0, 0));
    }
}

// A row's first column is reached by CR and LF, the cells on by CUF: fewer
// bytes than CUP, and no LF leaves the screen (the model refuses one on the
// last row).
TEST(TerminalOutput, RowStartsAreCarriageReturnAndLineFeed) {
    const TerminalCapabilities capabilities = capabilities_of("tmux-256color");
    TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities);
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    const std::string bytes = output.frame(screen, {}, TerminalSize{80, 25});
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 24) << bytes;
    // One CUP, to the first cell, where the cursor is not known.
    EXPECT_EQ(bytes.find('H', bytes.find("\x1b[H") + 3), std::string::npos) << bytes;
    TerminalModel terminal(80, 25);
    terminal.feed(bytes);
    ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8),
                                         capabilities.colours, capabilities.repertoire.palette));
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
    screen.cursor = Point{15, 12};
    EXPECT_EQ(output.frame(screen), "\x1b[13;16H");
    // A blank drawn in the pen of another foreground is written again in
    // its own where the cursor comes to show on it.
    screen.cursor = Point{5, 3};
    EXPECT_EQ(output.frame(screen), "\x1b[4;6H\x1b[30m \b");
}

// Screen readers and braille displays follow the cursor, shown or not: a
// hidden one goes to the focused control's cell, and stays hidden there.
TEST(TerminalOutput, HiddenCursorGoesToTheFocusedControl) {
    TerminalOutput output(DisplayCharset(Encoding::Utf8), 256);
    TerminalModel terminal(80, 25);
    ScreenBuffer screen = form_screen();
    screen.cursor = Point{5, 3};
    terminal.feed(output.frame(screen));
    struct Case {
        std::optional<Point> focus_cell;
        const char* bytes;
        Point at;
    };
    const Case cases[] = {
        {Point{10, 5}, "\x1b[?25l\n\n\x1b[5C", {10, 5}},  // hidden before it moves
        {Point{10, 5}, "", {10, 5}},                      // already there
        {Point{10, 7}, "\n\n", {10, 7}},                  // a move alone: it stays hidden
        {std::nullopt, "", {10, 7}},                      // no focused control: left where it is
    };
    screen.cursor.reset();
    for (const Case& c : cases) {
        screen.focus_cell = c.focus_cell;
        const std::string bytes = output.frame(screen);
        EXPECT_EQ(bytes, c.bytes);
        terminal.feed(bytes);
        EXPECT_FALSE(terminal.cursor_visible);
        EXPECT_EQ((Point{terminal.cursor_x, terminal.cursor_y}), c.at);
    }
    // The text cursor wins over the focused control's cell.
    screen.focus_cell = Point{10, 7};
    screen.cursor = Point{20, 9};
    terminal.feed(output.frame(screen));
    EXPECT_TRUE(terminal.cursor_visible);
    EXPECT_EQ((Point{terminal.cursor_x, terminal.cursor_y}), (Point{20, 9}));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
}

// The cursor takes the shortest of CUP (its parts of 1 left out), CHA, VPA,
// the relative moves, CR, LF and BS; CHA and VPA only where the entry has
// them.
TEST(TerminalOutput, CursorMovesTakeTheShortestForm) {
    struct Case {
        const char* name;
        bool column_and_row;
        Point drawn;                // a character drawn there first
        std::optional<Point> then;  // and one there, or the cursor shown there
        bool cursor;
        const char* between;  // the bytes after the first character
    };
    for (const auto& c : {
             Case{"a column on the row below", true, {69, 5}, Point{5, 6}, false, "A\x1b[6G\nB"},
             Case{"without CHA", false, {69, 5}, Point{5, 6}, false, "A\x1b[7;6HB"},
             Case{"a row far above", true, {39, 20}, Point{40, 2}, true, "A\x1b[3d\x1b[?25h"},
             Case{"without VPA", false, {39, 20}, Point{40, 2}, true, "A\x1b[18A\x1b[?25h"},
             Case{"the first row", true, {49, 20}, Point{9, 0}, true, "A\x1b[;10H\x1b[?25h"},
         }) {
        TerminalCapabilities capabilities;
        capabilities.colours = 256;
        capabilities.moves_to_column_and_row = c.column_and_row;
        TerminalOutput output(DisplayCharset(Encoding::Utf8), capabilities);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        screen.cursor.reset();
        terminal.feed(output.frame(screen));
        screen.put(c.drawn.x, c.drawn.y, 'A', Colour::Black, Colour::Blue);
        if (c.cursor) {
            screen.cursor = c.then;
        } else {
            screen.put(c.then->x, c.then->y, 'B', Colour::Black, Colour::Blue);
        }
        const std::string bytes = output.frame(screen);
        EXPECT_NE(bytes.find(c.between), std::string::npos)
            << c.name << ": " << testing::PrintToString(bytes);
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(
            expect_shows(terminal, screen, DisplayCharset(Encoding::Utf8), 256, Palette::Theme))
            << c.name;
    }
}

// Whether the bytes turn reverse video on or off.
bool reverses(const std::string& bytes) {
    return std::regex_search(bytes, std::regex("\x1b\\[([0-9;]*;)?2?7[;m]"));
}

// A list's highlight moved one row down and back: the old row takes the
// colours the new one had, swapped, and the other way round. Where the
// terminal shows exactly the swapped colours in reverse video, that is all
// that changes of the pen; never for a bold pen (bright on eight colours, the
// model's error) nor the bright codes, which some terminals keep on the
// foreground or the background, nor on the cell the cursor shows on.
TEST(TerminalOutput, AHighlightThatSwapsTheColoursIsReverseVideo) {
    struct Case {
        const char* term;
        Colour text;
        Colour back;
        bool cursor_on_new_row;
        bool reversed;
    };
    for (const auto& c : {
             Case{"xterm-256color", Colour::Black, Colour::BrightWhite, false, true},
             Case{"xterm-direct", Colour::Black, Colour::BrightWhite, false, true},
             Case{"xterm", Colour::Black, Colour::LightGrey, false, true},
             Case{"linux", Colour::Black, Colour::LightGrey, false, true},
             Case{"xterm", Colour::Black, Colour::BrightWhite, false, false},  // 97, 107
             // Bold dark grey on light grey and its swap, light grey on black:
             // only the latter.
             Case{"linux", Colour::DarkGrey, Colour::LightGrey, false, true},
             Case{"xterm-256color", Colour::Black, Colour::BrightWhite, true, true},
         }) {
        const std::string name = std::string(c.term) + (c.cursor_on_new_row ? " cursor" : "");
        const TerminalCapabilities capabilities = capabilities_of(c.term);
        const DisplayCharset charset(Encoding::Utf8);
        TerminalOutput output(charset, capabilities);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen = form_screen();
        screen.cursor.reset();
        const auto entry = [&](int y, bool highlighted) {
            screen.write(10, y, y == 5 ? "Entry one " : "Entry two ", highlighted ? c.back : c.text,
                         highlighted ? c.text : c.back);
        };
        entry(5, true);
        entry(6, false);
        terminal.feed(output.frame(screen));
        bool reversed = false;
        for (int step = 0; step < 2; ++step) {
            entry(5, step % 2 != 0);
            entry(6, step % 2 == 0);
            screen.cursor =
                c.cursor_on_new_row ? std::optional<Point>(Point{10, 6 - step}) : std::nullopt;
            const std::string bytes = output.frame(screen);
            reversed = reversed || reverses(bytes);
            terminal.feed(bytes);
            if (screen.cursor) {
                EXPECT_FALSE(terminal.cell(screen.cursor->x, screen.cursor->y).reversed) << name;
            }
            ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, capabilities.colours,
                                                 capabilities.repertoire.palette))
                << name;
        }
        EXPECT_EQ(reversed, c.reversed) << name;
    }
}

// A blank shows its background alone: the blanks of the backdrop between
// the edges of a window, in the window's colours, change one colour of the
// pen (the background, or the foreground reversed), and back.
TEST(TerminalOutput, BlanksChangeOneColourOfThePen) {
    const std::regex one_colour_each_way(
        "\u2502\x1b\\[(3[0-7]|4[0-7]|[34]8;5;[0-9]+)m  \r\n  "
        "\x1b\\[(3[0-7]|4[0-7]|[34]8;5;[0-9]+)m\u2502");
    for (const char* term : {"linux", "xterm-256color"}) {
        const TerminalCapabilities capabilities = capabilities_of(term);
        const DisplayCharset charset(Encoding::Utf8);
        TerminalOutput output(charset, capabilities);
        TerminalModel terminal(80, 25);
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
        screen.fill(Rect{2, 2, 76, 4}, ' ', Colour::BrightWhite, Colour::Black);
        for (int y = 2; y < 6; ++y) {
            screen.put(2, y, 0xB3, Colour::BrightWhite, Colour::Black);
            screen.put(77, y, 0xB3, Colour::BrightWhite, Colour::Black);
        }
        const std::string bytes = output.frame(screen);
        const auto rows =
            std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), one_colour_each_way),
                          std::sregex_iterator());
        EXPECT_EQ(rows, 3) << term << ": " << testing::PrintToString(bytes);
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_shows(terminal, screen, charset, capabilities.colours,
                                             capabilities.repertoire.palette))
            << term;
    }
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
}  // namespace runtime::terminal
