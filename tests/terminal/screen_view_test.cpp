#include "terminal/screen_view.h"

#include <gtest/gtest.h>

#include "terminal/terminal_session.h"

namespace runtime::terminal {
namespace {

constexpr int kLast = kScreenHeight - 1;

// A form's screen: blue background down to the last row, text above it.
ScreenBuffer form_screen() {
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    screen.write(3, 2, "Installing To:", Colour::Yellow, Colour::Blue);
    screen.cursor = Point{5, 7};
    return screen;
}

TEST(RowIsBackground, OnlyBlanksOfOneBackgroundWithoutTheCursor) {
    struct Case {
        const char* name;
        void (*change)(ScreenBuffer&, int y);
        bool background;
        bool blank;
    };
    for (const int row : {0, 12, kLast}) {
        for (const auto& c : {
                 Case{"a form's background", [](ScreenBuffer&, int) {}, true, true},
                 Case{"the desktop before any form",
                      [](ScreenBuffer&s, int) { s = ScreenBuffer(); }, true, true},
                 Case{
                     "blanks whose ink differs",
                     [](ScreenBuffer&s, int y) { s.put(40, y, ' ', Colour::Yellow, Colour::Blue); },
                     true, true},
                 Case{"the other empty glyphs",
                      [](ScreenBuffer&s, int y) {
                          s.put(0, y, 0x00, Colour::Black, Colour::Blue);
                          s.put(79, y, 0xFF, Colour::Black, Colour::Blue);
                      },
                      true, true},
                 Case{"a character at the right end",
                      [](ScreenBuffer&s, int y) { s.put(79, y, '.', Colour::Blue, Colour::Blue); },
                      false, false},
                 Case{"a border line",
                      [](ScreenBuffer&s, int y) {
                          s.fill(Rect{10, y, 20, 1}, 0xC4, Colour::Black, Colour::Blue);
                      },
                      false, false},
                 Case{"the edge of an empty box",
                      [](ScreenBuffer&s, int y) {
                          s.fill(Rect{10, y, 20, 1}, ' ', Colour::Black, Colour::LightGrey);
                      },
                      false, true},
                 Case{"one cell of another colour",
                      [](ScreenBuffer&s, int y) { s.put(0, y, ' ', Colour::Black, Colour::Black); },
                      false, true},
                 Case{"the text cursor",
                      [](ScreenBuffer&s, int y) {
                          s.cursor = Point{0, y};
                      },
                      false, false},
                 Case{
                     "the console text of the report",
                     [](ScreenBuffer&s, int y) {
                         s.fill(Rect{0, y, kScreenWidth, 1}, ' ', Colour::LightGrey, Colour::Black);
                         s.write(0, y, "Press any key to return to system", Colour::LightGrey,
                                 Colour::Black);
                     },
                     false, false},
                 Case{"something on another row only",
                      [](ScreenBuffer&s, int y) {
                          s.write(0, y == 0 ? 1 : y - 1, "Text", Colour::Red, Colour::Cyan);
                      },
                      true, true},
             }) {
            ScreenBuffer screen;
            screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
            screen.cursor = Point{5, 5};
            c.change(screen, row);
            EXPECT_EQ(row_is_background(screen, row), c.background) << c.name << ", row " << row;
            EXPECT_EQ(row_is_blank(screen, row), c.blank) << c.name << ", row " << row;
        }
    }
}

// Screens drawn as the programs draw theirs.
struct Drawn {
    const char* name;
    ScreenBuffer (*screen)();
};

// Text on row 3 and the cursor on row 8 (1-based, as below): the rest
// background.
const Drawn kForm{"a form", form_screen};
// The console text of the report on the last row.
const Drawn kBusyLastRow{"the last row busy", [] {
                             ScreenBuffer screen = form_screen();
                             screen.write(0, kLast, "Press any key", Colour::LightGrey,
                                          Colour::Black);
                             return screen;
                         }};
// Over the backdrop, the report's two lines at the bottom.
const Drawn kReport{
    "the report", [] {
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
        screen.fill(Rect{0, kLast - 1, kScreenWidth, 2}, ' ', Colour::LightGrey, Colour::Black);
        screen.write(0, kLast - 1, "File not found", Colour::LightGrey, Colour::Black);
        screen.write(0, kLast, "Press any key", Colour::LightGrey, Colour::Black);
        screen.cursor = Point{13, kLast};
        return screen;
    }};
// A box on rows 2 to 20 and buttons on rows 22 to 24, their text on row 23:
// rows 2 to 24 hold more than background, rows 1 and 25 do not.
const Drawn kBoxAndButtons{
    "a box and buttons", [] {
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
        screen.fill(Rect{2, 1, 76, 19}, 0xC4, Colour::Black, Colour::BrightWhite);
        screen.fill(Rect{20, 21, 10, 3}, ' ', Colour::Black, Colour::LightGrey);
        screen.write(24, 22, "OK", Colour::Black, Colour::LightGrey);
        return screen;
    }};
// The same with a title on the first row: every row but the last holds more
// than background, and the buttons' lower edge is blank.
const Drawn kTitleBoxAndButtons{"a title, a box and buttons", [] {
                                    ScreenBuffer screen = kBoxAndButtons.screen();
                                    screen.write(36, 0, "Sentrivox", Colour::BrightWhite,
                                                 Colour::Blue);
                                    return screen;
                                }};
// Text on the first and on the last row.
const Drawn kFirstAndLastRows{"text on the first and the last row", [] {
                                  ScreenBuffer screen = kBusyLastRow.screen();
                                  screen.write(0, 0, "Title", Colour::BrightWhite, Colour::Blue);
                                  return screen;
                              }};

// A title on the first row and a window of 20 rows dragged down to the
// bottom (rows 6 to 25); unmoved, the same picture.
const Drawn kWindowDraggedDown{
    "a window dragged down below the title", [] {
        ScreenBuffer screen;
        screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
        screen.write(36, 0, "Sentrivox", Colour::BrightWhite, Colour::Blue);
        const Rect window{6, 5, 67, 20};
        screen.fill(window, 0xC4, Colour::Black, Colour::Cyan);
        screen.moved_window = window;
        return screen;
    }};
const Drawn kWindowPlacedDown{"a window placed down below the title", [] {
                                  ScreenBuffer screen = kWindowDraggedDown.screen();
                                  screen.moved_window.reset();
                                  return screen;
                              }};

ScreenView cut(int first_row, int rows, int left = 0) {
    return ScreenView{.origin = {left, -first_row}, .first_row = first_row, .rows = rows};
}

TEST(ScreenView, PlacesTheScreenOnEveryTerminalLargeEnough) {
    struct Case {
        TerminalSize size;
        Drawn drawn;
        std::optional<ScreenView> view;
    };
    for (const auto& c : {
             Case{{80, 25}, kForm, ScreenView{}},
             Case{{80, 25}, kBusyLastRow, ScreenView{}},
             Case{{120, 40}, kForm, ScreenView{.origin = {20, 7}}},
             Case{{120, 40}, kBusyLastRow, ScreenView{.origin = {20, 7}}},
             // An odd cell left over goes to the right and the bottom.
             Case{{81, 26}, kForm, ScreenView{}},
             Case{{83, 28}, kForm, ScreenView{.origin = {1, 1}}},
             // One row short: the first 24 rows while the last is
             // background, otherwise the last 24.
             Case{{80, 24}, kForm, cut(0, 24)},
             Case{{80, 24}, kBusyLastRow, cut(1, 24)},
             Case{{100, 24}, kBusyLastRow, cut(1, 24, 10)},
             Case{{80, 24}, kReport, cut(1, 24)},
             Case{{80, 24}, kBoxAndButtons, cut(0, 24)},
             Case{{80, 24}, kTitleBoxAndButtons, cut(0, 24)},
             // Fewer rows: the middle rows, the odd row left out at the
             // bottom, moved as far as something drawn outside them needs.
             Case{{80, 23}, kForm, cut(1, 23)},
             Case{{80, 22}, kForm, cut(1, 22)},
             Case{{80, 10}, kForm, cut(2, 10)},
             Case{{200, 10}, kForm, cut(2, 10, 60)},
             Case{{80, 6}, kForm, cut(2, 6)},
             Case{{80, 23}, kBusyLastRow, cut(2, 23)},
             Case{{80, 23}, kReport, cut(2, 23)},
             Case{{80, 2}, kReport, cut(23, 2)},
             Case{{80, 23}, kBoxAndButtons, cut(1, 23)},
             // Rows 1 to 24 hold more than background: 23 rows leave out the
             // buttons' blank lower edge as well, 22 would cut off text.
             Case{{80, 23}, kTitleBoxAndButtons, cut(0, 23)},
             Case{{80, 22}, kBoxAndButtons, cut(1, 22)},
             Case{{80, 22}, kTitleBoxAndButtons, std::nullopt},
             // Too small for what is drawn.
             Case{{80, 5}, kForm, std::nullopt},
             Case{{80, 1}, kReport, std::nullopt},
             Case{{80, 24}, kFirstAndLastRows, std::nullopt},
             Case{{79, 25}, kForm, std::nullopt},
             Case{{79, 40}, kForm, std::nullopt},
             // A window the user moved stays in sight whole where the rows to
             // read are more than the terminal has: the title above is cut.
             Case{{80, 25}, kWindowDraggedDown, ScreenView{}},
             Case{{80, 24}, kWindowDraggedDown, cut(1, 24)},
             Case{{80, 23}, kWindowDraggedDown, cut(2, 23)},
             Case{{80, 20}, kWindowDraggedDown, cut(5, 20)},
             Case{{80, 19}, kWindowDraggedDown, std::nullopt},
             Case{{80, 24}, kWindowPlacedDown, std::nullopt},
             // A terminal that cannot tell its size.
             Case{{0, 0}, kForm, ScreenView{}},
         }) {
        const auto view = screen_view(c.size, c.drawn.screen());
        EXPECT_EQ(view, c.view) << c.size.columns << " x " << c.size.rows << ", " << c.drawn.name;
        if (view && view->rows < kScreenHeight) {
            EXPECT_EQ(view->rows, c.size.rows);
        }
    }
}

// Before any form the desktop is all background: any number of rows shows
// it, from the middle.
TEST(ScreenView, TheDesktopFitsAnyRows) {
    for (int rows = 1; rows < kScreenHeight; ++rows) {
        EXPECT_EQ(screen_view({80, rows}, ScreenBuffer()), cut((kScreenHeight - rows) / 2, rows))
            << rows;
    }
}

TEST(RowsNeeded, FromTheFirstToTheLastRowToRead) {
    struct Case {
        Drawn drawn;
        int rows;
    };
    for (const auto& c : {
             Case{kForm, 6},
             Case{kBusyLastRow, 23},
             Case{kReport, 2},
             Case{kBoxAndButtons, 22},
             Case{kTitleBoxAndButtons, 23},
             Case{kFirstAndLastRows, 25},
             Case{{"the desktop", [] { return ScreenBuffer(); }}, 1},
         }) {
        EXPECT_EQ(rows_needed(c.drawn.screen()), c.rows) << c.drawn.name;
        // The rows needed are exactly those that show it.
        if (c.rows > 1) {
            EXPECT_TRUE(screen_view({80, c.rows}, c.drawn.screen())) << c.drawn.name;
        }
        if (c.rows > 1 && c.rows < kScreenHeight) {
            EXPECT_FALSE(screen_view({80, c.rows - 1}, c.drawn.screen())) << c.drawn.name;
        }
    }
}

}  // namespace
}  // namespace runtime::terminal
