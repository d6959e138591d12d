#include "terminal/screen_view.h"

#include <gtest/gtest.h>

#include "terminal/terminal_session.h"

namespace runtime {
namespace {

// A form's screen: blue background down to the last row, text above it.
ScreenBuffer form_screen() {
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Blue);
    screen.write(3, 2, "Installing To:", Colour::Yellow, Colour::Blue);
    screen.cursor = Point{5, 5};
    return screen;
}

TEST(LastRowIsBackground, OnlyBlanksOfOneBackgroundWithoutTheCursor) {
    constexpr int last = kScreenHeight - 1;
    struct Case {
        const char* name;
        void (*change)(ScreenBuffer&);
        bool background;
    };
    for (const auto& c : {
             Case{"a form's background", [](ScreenBuffer&) {}, true},
             Case{"the desktop before any form", [](ScreenBuffer& s) { s = ScreenBuffer(); }, true},
             Case{"blanks whose ink differs",
                  [](ScreenBuffer& s) { s.put(40, last, ' ', Colour::Yellow, Colour::Blue); },
                  true},
             Case{"the other empty glyphs",
                  [](ScreenBuffer& s) {
                      s.put(0, last, 0x00, Colour::Black, Colour::Blue);
                      s.put(79, last, 0xFF, Colour::Black, Colour::Blue);
                  },
                  true},
             Case{"a character at the right end",
                  [](ScreenBuffer& s) { s.put(79, last, '.', Colour::Blue, Colour::Blue); }, false},
             Case{"a border line",
                  [](ScreenBuffer& s) {
                      s.fill(Rect{10, last, 20, 1}, 0xC4, Colour::Black, Colour::Blue);
                  },
                  false},
             Case{"the edge of an empty box",
                  [](ScreenBuffer& s) {
                      s.fill(Rect{10, last, 20, 1}, ' ', Colour::Black, Colour::LightGrey);
                  },
                  false},
             Case{"one cell of another colour",
                  [](ScreenBuffer& s) { s.put(0, last, ' ', Colour::Black, Colour::Black); },
                  false},
             Case{"the text cursor",
                  [](ScreenBuffer& s) {
                      s.cursor = Point{0, last};
                  },
                  false},
             Case{"the console text of the report",
                  [](ScreenBuffer& s) {
                      s.fill(Rect{0, last, kScreenWidth, 1}, ' ', Colour::LightGrey, Colour::Black);
                      s.write(0, last, "Press any key to return to system", Colour::LightGrey,
                              Colour::Black);
                  },
                  false},
             Case{"something on the row above only",
                  [](ScreenBuffer& s) { s.write(0, last - 1, "Text", Colour::Red, Colour::Cyan); },
                  true},
         }) {
        ScreenBuffer screen = form_screen();
        c.change(screen);
        EXPECT_EQ(last_row_is_background(screen), c.background) << c.name;
    }
}

TEST(ScreenView, PlacesTheScreenOnEveryTerminalLargeEnough) {
    ScreenBuffer busy_last_row = form_screen();
    busy_last_row.write(0, kScreenHeight - 1, "Press any key", Colour::LightGrey, Colour::Black);
    struct Case {
        TerminalSize size;
        bool last_row_busy;
        std::optional<ScreenView> view;
    };
    const ScreenView top_rows{.origin = {0, 0}, .first_row = 0, .rows = 24};
    const ScreenView bottom_rows{.origin = {0, -1}, .first_row = 1, .rows = 24};
    for (const auto& c : {
             Case{{80, 25}, false, ScreenView{}},
             Case{{80, 25}, true, ScreenView{}},
             Case{{80, 24}, false, top_rows},
             Case{{80, 24}, true, bottom_rows},
             Case{{100, 24}, true, ScreenView{.origin = {10, -1}, .first_row = 1, .rows = 24}},
             Case{{120, 40}, false, ScreenView{.origin = {20, 7}}},
             Case{{120, 40}, true, ScreenView{.origin = {20, 7}}},
             // An odd cell left over goes to the right and the bottom.
             Case{{81, 26}, false, ScreenView{}},
             Case{{83, 28}, false, ScreenView{.origin = {1, 1}}},
             Case{{79, 25}, false, std::nullopt},
             Case{{80, 23}, false, std::nullopt},
             Case{{200, 10}, false, std::nullopt},
             // A terminal that cannot tell its size.
             Case{{0, 0}, false, ScreenView{}},
         }) {
        const auto view = screen_view(c.size, c.last_row_busy ? busy_last_row : form_screen());
        EXPECT_EQ(view, c.view) << c.size.columns << " x " << c.size.rows
                                << (c.last_row_busy ? ", last row busy" : "");
    }
}

}  // namespace
}  // namespace runtime
