#include "terminal/terminal_backend.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/terminal/known_terminal.h"
#include "tests/terminal/pty.h"
#include "tests/terminal/terminal_model.h"

namespace runtime::terminal {
namespace {

using namespace std::chrono_literals;

TerminalCapabilities xterm_like() {
    return TerminalCapabilities::from_entries("xterm-256color", 256, "\x1b[?1049h", "\x1b[?1049l",
                                              "\x1b[?25l", "\x1b[?25h", "\x1b[<", false);
}

// The bytes from the first frame on (the session's mode switches stripped).
std::string after_modes(const std::string& output) {
    std::size_t at = output.find("\x1b[0m\x1b[2J");
    return at == std::string::npos ? std::string() : output.substr(at);
}

ScreenBuffer sample_screen() {
    ScreenBuffer screen;
    screen.fill(ScreenBuffer::kBounds, ' ', Colour::Black, Colour::Cyan);
    screen.write(3, 2, "Installing To:", Colour::Yellow, Colour::Blue);
    screen.cursor = Point{5, 5};
    return screen;
}

class TerminalBackendTest : public testing::Test {
  protected:
    Pty pty;
    std::optional<TerminalBackend> backend;

    void SetUp() override {
        backend.emplace(pty.slave(), pty.slave(), xterm_like(),
                        DisplayCharset(DisplayCharset::Encoding::Utf8));
        pty.output();
    }
    void resize(int columns, int rows) {
        pty.resize(columns, rows);
        raise(SIGWINCH);
    }
};

TEST_F(TerminalBackendTest, PresentDrawsTheScreenThenOnlyChanges) {
    ScreenBuffer screen = sample_screen();
    backend->present(screen);
    TerminalModel terminal(80, 25);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
    EXPECT_EQ(terminal.cell(3, 2).fore, 93);
    EXPECT_EQ(terminal.cell(3, 2).back, 44);
    EXPECT_EQ(terminal.cell(0, 0).back, 46);
    backend->present(screen);
    EXPECT_EQ(pty.output(), "");
}

TEST_F(TerminalBackendTest, KeysArriveAsEvents) {
    pty.type("a\x1b[B\r");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'a'}));
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Down}));
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Enter}));
}

TEST_F(TerminalBackendTest, LoneEscapeArrivesAfterItsTimeout) {
    pty.type("\x1b");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Escape}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, InputDecoder::kEscapeTimeout);
}

TEST_F(TerminalBackendTest, SmallTerminalShowsNoticeAndDropsInputUntilEnlarged) {
    backend->present(sample_screen());
    pty.output();
    resize(79, 24);
    // Typed and clicked at the notice: Tab Tab Space would click a button
    // the user cannot see.
    pty.type("\t\t \x1b[<0;3;3M\x1b[<0;3;3m");
    std::string while_small;
    std::thread user([&] {
        std::this_thread::sleep_for(200ms);
        while_small = pty.output();
        resize(100, 30);
        std::this_thread::sleep_for(100ms);
        pty.type("y");
    });
    // Blocks until the terminal is large enough again and a key comes.
    std::optional<Event> event = backend->wait_event();
    user.join();
    EXPECT_EQ(event, Event(KeyEvent{.key = Key::Character, .ch = 'y'}));
    // The screen's rows 3 to 6 hold text and the cursor. On two lines:
    EXPECT_NE(while_small.find("This program needs a terminal of at least 80 x 4 for this screen; "
                               "this one is\x1b"),
              std::string::npos)
        << while_small;
    EXPECT_NE(while_small.find("H79 x 24. Press Ctrl+C to leave."), std::string::npos)
        << while_small;
    // Back at a size large enough: everything drawn again, in the middle.
    TerminalModel terminal(100, 30);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    EXPECT_EQ(terminal.cell(13, 4).glyph, "I");
}

TEST_F(TerminalBackendTest, OneRowShortShowsTheLastRowWhenItHoldsMoreThanBackground) {
    resize(80, 24);
    pty.type("z");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'z'}));
    TerminalModel terminal(80, 24);

    // The last row is cyan background: rows 1 to 24 are shown.
    ScreenBuffer screen = sample_screen();
    backend->present(screen);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
    EXPECT_EQ(terminal.cursor_y, 5);

    // Text in the last row: rows 2 to 25, the cursor and the pointer with them.
    screen.write(0, kScreenHeight - 1, "Press any key", Colour::LightGrey, Colour::Black);
    backend->present(screen);
    terminal.feed(pty.output());
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    EXPECT_EQ(terminal.cell(0, 23).glyph, "P");
    EXPECT_EQ(terminal.cell(3, 1).glyph, "I");
    EXPECT_EQ(terminal.cursor_y, 4);
    pty.type("\x1b[<0;4;2M");
    EXPECT_EQ(backend->wait_event(), Event(MouseEvent{.x = 3, .y = 2}));

    // Blank again: back to the first 24 rows.
    backend->present(sample_screen());
    terminal.feed(pty.output());
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
    EXPECT_EQ(terminal.cell(0, 23).glyph, " ");
    pty.type("\x1b[<0;4;3m");
    EXPECT_EQ(backend->wait_event(),
              Event(MouseEvent{.action = MouseAction::Release, .x = 3, .y = 2}));
}

// tmux's pane in an 80 x 24 window: a cut of 23 rows that holds everything
// drawn, wherever it stands; the cursor and the pointer go with it.
TEST_F(TerminalBackendTest, FewerRowsShowACutThatHoldsWhatIsDrawn) {
    resize(80, 23);
    pty.type("z");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'z'}));
    TerminalModel terminal(80, 23);
    struct Case {
        const char* name;
        ScreenBuffer screen;
        int first_row;
    };
    ScreenBuffer busy_last_row = sample_screen();
    busy_last_row.write(0, kScreenHeight - 1, "Press any key", Colour::LightGrey, Colour::Black);
    // A title on the first row and buttons down to the last row but one,
    // whose lower edge is blank.
    ScreenBuffer buttons = sample_screen();
    buttons.write(30, 0, "Title", Colour::BrightWhite, Colour::Cyan);
    buttons.fill(Rect{10, 21, 10, 3}, ' ', Colour::Black, Colour::LightGrey);
    buttons.write(14, 22, "OK", Colour::Black, Colour::LightGrey);
    bool first = true;
    // Each press on another letter of "Installing", so that none makes a
    // double click.
    int letter = 0;
    for (const Case& c : {
             Case{"background around the text: the middle rows", sample_screen(), 1},
             Case{"text on the last row: rows 3 to 25", busy_last_row, 2},
             Case{"the first row to the buttons' text: rows 1 to 23", buttons, 0},
             Case{"back to the middle rows", sample_screen(), 1},
         }) {
        SCOPED_TRACE(c.name);
        backend->present(c.screen);
        const std::string out = pty.output();
        terminal.feed(first ? after_modes(out) : out);
        first = false;
        EXPECT_EQ(terminal.errors, std::vector<std::string>{});
        for (int y = c.first_row; y < c.first_row + 23; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const Cell& cell = c.screen.at(x, y);
                ASSERT_EQ(terminal.cell(x, y - c.first_row).glyph,
                          cell.ch == ' ' ? " " : std::string(1, static_cast<char>(cell.ch)))
                    << x << "," << y;
            }
        }
        EXPECT_EQ(terminal.cursor_y, 5 - c.first_row);
        // A press on a letter of "Installing", at screen cell (x, 2).
        const int x = 3 + letter++;
        const std::string at = std::to_string(x + 1) + ";" + std::to_string(2 - c.first_row + 1);
        std::string press = "\x1b[<0;" + at;
        press += "M\x1b[<0;";
        press += at;
        press += 'm';
        pty.type(press);
        EXPECT_EQ(backend->wait_event(), Event(MouseEvent{.x = x, .y = 2}));
        EXPECT_EQ(backend->wait_event(),
                  Event(MouseEvent{.action = MouseAction::Release, .x = x, .y = 2}));
    }
    // A press on the buttons' text, on the terminal's last row.
    backend->present(buttons);
    pty.type("\x1b[<0;15;23M");
    EXPECT_EQ(backend->wait_event(), Event(MouseEvent{.x = 14, .y = 22}));
}

// A screen that needs more rows than the terminal has brings the notice at
// the same size, with the rows it needs; one that fits again is drawn whole.
TEST_F(TerminalBackendTest, AScreenTooTallForTheTerminalShowsTheNotice) {
    resize(80, 23);
    pty.type("z");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'z'}));
    backend->present(sample_screen());
    pty.output();
    ScreenBuffer too_tall = sample_screen();
    too_tall.write(0, 0, "Title", Colour::BrightWhite, Colour::Cyan);
    too_tall.write(0, kScreenHeight - 1, "Press any key", Colour::LightGrey, Colour::Black);
    backend->present(too_tall);
    const std::string notice = pty.output();
    EXPECT_NE(notice.find("This program needs a terminal of at least 80 x 25 for this screen;"),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("80 x 23. Press Ctrl+C to leave."), std::string::npos) << notice;
    EXPECT_EQ(notice.find("Installing"), std::string::npos);
    // The same screen again: the notice stays as it is.
    backend->present(too_tall);
    EXPECT_EQ(pty.output(), "");
    backend->present(sample_screen());
    TerminalModel terminal(80, 23);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    EXPECT_EQ(terminal.cell(3, 1).glyph, "I");
    EXPECT_EQ(terminal.cell(0, 11).glyph, " ");
}

TEST_F(TerminalBackendTest, LargerTerminalShowsTheScreenCentredAndTranslatesTheMouse) {
    resize(120, 40);
    pty.type("z");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'z'}));
    backend->present(sample_screen());
    TerminalModel terminal(120, 40);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    // Screen cell (x, y) at terminal cell (20 + x, 7 + y); around it the
    // terminal's own colours.
    EXPECT_EQ(terminal.cell(23, 9).glyph, "I");
    EXPECT_EQ(terminal.cell(20, 7).back, 46);
    EXPECT_EQ(terminal.cell(99, 31).back, 46);
    for (const Point p : {Point{19, 7}, Point{100, 7}, Point{20, 6}, Point{20, 32}}) {
        EXPECT_EQ(terminal.cell(p.x, p.y), TerminalModel::Cell{}) << p.x << "," << p.y;
    }
    EXPECT_EQ(terminal.cursor_x, 25);
    EXPECT_EQ(terminal.cursor_y, 12);
    // A press beside the screen is no press; one on it lands on its cell.
    pty.type("\x1b[<0;5;5M\x1b[<0;5;5m\x1b[<0;110;20M\x1b[<0;24;10M");
    EXPECT_EQ(backend->wait_event(), Event(MouseEvent{.x = 3, .y = 2}));
}

TEST_F(TerminalBackendTest, ResizeRecentresAndRedrawsEverything) {
    backend->present(sample_screen());
    pty.output();
    resize(90, 25);
    pty.type("z");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'z'}));
    TerminalModel terminal(90, 25);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.cell(8, 2).glyph, "I");
    EXPECT_EQ(terminal.cell(84, 24).back, 46);
    EXPECT_EQ(terminal.cell(4, 0), TerminalModel::Cell{});
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag;
}

TerminalCapabilities without_alternate_screen() {
    return TerminalCapabilities::from_entries("linux", 8, nullptr, nullptr, "\x1b[?25l",
                                              "\x1b[?25h", "\x1b[M", false);
}

// The screen stays for the child: modes restored, the alternate screen kept,
// the cursor shown at the top left. Afterwards the terminal is asked nothing
// and everything is drawn again, on the session's screen: whatever the child
// wrote and whatever the user typed meanwhile (also bytes that look like a
// terminal's answer) is covered.
TEST_F(TerminalBackendTest, AfterAChildEverythingIsDrawnAgainAndNothingIsAsked) {
    backend->present(sample_screen());
    pty.output();
    backend->suspend();
    const std::string for_child = pty.output();
    EXPECT_EQ(for_child.find("\x1b[?1049l"), std::string::npos) << "the screen stays";
    EXPECT_NE(for_child.find("\x1b[H"), std::string::npos);
    for (const char* mode : {"\x1b[?25h", "\x1b[?1002l", "\x1b[?7h"}) {
        EXPECT_NE(for_child.find(mode), std::string::npos) << mode + 1;
    }
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    // Nothing is drawn over the child's output.
    ScreenBuffer changed = sample_screen();
    changed.write(3, 2, "Changed", Colour::Yellow, Colour::Blue);
    backend->present(changed);
    EXPECT_EQ(pty.output(), "");

    pty.type("\x1b[1;1R");  // typed while the child ran
    backend->resume();
    EXPECT_EQ(pty.output().find("\x1b[?1002h"), std::string::npos)
        << "taken back with the next frame";
    backend->present(changed);
    const std::string out = pty.output();
    EXPECT_FALSE(same_modes(pty.modes(), pty.original()));
    EXPECT_NE(out.find("\x1b[?1002h"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << "on the screen again";
    EXPECT_EQ(out.find("\x1b[6n"), std::string::npos) << "no question";
    TerminalModel terminal(80, 25);
    terminal.feed(after_modes(out));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    EXPECT_EQ(terminal.cell(3, 2).glyph, "C");
    EXPECT_EQ(terminal.cell(0, 0).back, 46);
    EXPECT_EQ(terminal.cursor_y, 5);
}

// Without a frame of its own the program still redraws before it waits.
TEST_F(TerminalBackendTest, AfterAChildTheWaitForInputDrawsEverything) {
    backend->present(sample_screen());
    backend->suspend();
    backend->resume();
    pty.output();
    pty.type("q");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'q'}));
    TerminalModel terminal(80, 25);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
}

// At a chain to another form program the next program starts on the screen
// as it is, the cursor at the top left, in the terminal's own modes.
TEST_F(TerminalBackendTest, HandOverToAFormProgramKeepsTheScreenAndRestoresTheModes) {
    backend->present(sample_screen());
    pty.output();
    backend->hand_over(NextProgram::FormProgram, sample_screen());
    const std::string out = pty.output();
    EXPECT_EQ(out.find("\x1b[?1049l"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("\x1b[H"), std::string::npos);
    for (const char* mode : {"\x1b[?25h", "\x1b[?7h", "\x1b[?1002l", "\x1b[?2004l"}) {
        EXPECT_NE(out.find(mode), std::string::npos) << mode + 1;
    }
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    // The exec failed: the program goes on, and at its end leaves the screen.
    backend->resume();
    backend->present(sample_screen());
    EXPECT_FALSE(same_modes(pty.modes(), pty.original()));
    EXPECT_NE(pty.output().find("Installing"), std::string::npos) << "drawn again";
    backend->release();
    EXPECT_NE(pty.output().find("\x1b[?1049l"), std::string::npos);
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
}

// Any other next program gets the terminal's own screen: the alternate screen
// is cleared and left, the shell's lines scrolled up into the scrollback from
// the bottom row, and the last frame drawn there; nothing is left to undo at
// the end of that program.
// The frame is drawn on the terminal's own screen after the shell's lines
// went up into the scrollback, without a clear of the whole screen, which
// would push an empty page into some terminals' scrollback. The alternate
// screen is cleared before it is left only where the switch may be ignored.
TEST(TerminalBackendHandOver, AnotherProgramGetsTheFrameOnTheTerminalsOwnScreen) {
    for (const bool may_be_ignored : {false, true}) {
        Pty pty;
        TerminalCapabilities capabilities = xterm_like();
        capabilities.alternate_screen_may_be_ignored = may_be_ignored;
        TerminalBackend backend(pty.slave(), pty.slave(), capabilities,
                                DisplayCharset(DisplayCharset::Encoding::Utf8));
        backend.present(sample_screen());
        pty.output();
        backend.hand_over(NextProgram::Other, sample_screen());
        const std::string out = pty.output();
        const std::string leave =
            std::string(may_be_ignored ? "\x1b[0m\x1b[H\x1b[2J" : "") + "\x1b[?1049l";
        const std::size_t left = out.find(leave + "\x1b[25H" + std::string(25, '\n'));
        ASSERT_NE(left, std::string::npos) << out;
        EXPECT_EQ(out.find("\x1b[2J"), may_be_ignored ? left + 7 : std::string::npos) << out;
        const std::size_t frame = left + leave.size() + 5 + 25;
        const std::string drawn = out.substr(frame, out.find("\x1b[?2004l", frame) - frame);
        TerminalModel terminal(80, 25);
        terminal.feed(may_be_ignored ? "" : "\x1b[1;31;42m");  // the forms' colours, unless cleared
        terminal.feed(drawn);
        EXPECT_EQ(terminal.errors, std::vector<std::string>{});
        EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
        EXPECT_EQ(terminal.cell(79, 24).back, 46);
        EXPECT_FALSE(terminal.cell(40, 24).bold) << drawn;
        EXPECT_EQ(terminal.cursor_x, 0);
        EXPECT_EQ(terminal.cursor_y, 0);
        EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
        // The exec failed: back on the alternate screen, everything drawn again.
        backend.resume();
        backend.present(sample_screen());
        const std::string again = pty.output();
        EXPECT_NE(again.find("\x1b[?1049h"), std::string::npos);
        EXPECT_NE(again.find("Installing"), std::string::npos);
    }
}

// The shell's lines go up into the scrollback by one SU over the whole
// screen where the terminal keeps what SU scrolls off (xterm) and the size
// is known; elsewhere, and where the size is not known (then taken as the
// screen's), by a line feed for each row from the last one. Replayed on a
// terminal of that size that shows the shell's numbered lines: each goes up
// in its order, and none is left on the screen under the backdrop.
TEST(TerminalBackendHandOver, TheShellsLinesGoUpByOneScrollWhereTheTerminalKeepsThem) {
    struct Case {
        const char* name;
        bool scroll_up_keeps_lines;
        TerminalSize size;
        std::string lines;
    };
    const Case cases[] = {
        {"xterm", true, {80, 25}, "\x1b[25S"},
        {"xterm, a larger terminal", true, {100, 30}, "\x1b[30S"},
        {"xterm, a terminal of fewer rows", true, {80, 24}, "\x1b[24S"},
        {"xterm, the size not known", true, {0, 0}, "\x1b[25H" + std::string(25, '\n')},
        {"elsewhere", false, {80, 25}, "\x1b[25H" + std::string(25, '\n')},
        {"elsewhere, a larger terminal", false, {100, 30}, "\x1b[30H" + std::string(30, '\n')},
    };
    ScreenBuffer backdrop;
    backdrop.fill(ScreenBuffer::kBounds, ' ', Colour::Blue, Colour::Blue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        pty.resize(c.size.columns, c.size.rows);
        TerminalCapabilities capabilities = xterm_like();
        capabilities.repertoire.erases_in_colour = true;
        capabilities.repertoire.scroll_up_keeps_lines = c.scroll_up_keeps_lines;
        TerminalBackend backend(pty.slave(), pty.slave(), capabilities,
                                DisplayCharset(DisplayCharset::Encoding::Utf8));
        backend.present(sample_screen());
        pty.raw_output();
        backend.hand_over(NextProgram::Other, backdrop);
        const std::string out = pty.raw_output();
        const std::string left = "\x1b[?1049l";
        const std::size_t lines = out.find(left + c.lines);
        ASSERT_NE(lines, std::string::npos) << out;
        if (c.lines.back() == '\n') {
            continue;  // the frame after line feeds is replayed elsewhere
        }
        TerminalModel terminal(c.size.columns, c.size.rows);
        for (int y = 0; y < c.size.rows; ++y) {
            terminal.feed_foreign(control::cursor_position(0, y) + "\x1b[3" +
                                  std::to_string(y % 8) + "mshell line " + std::to_string(y + 1));
        }
        std::string drawn = out.substr(lines + left.size());
        drawn = drawn.substr(0, drawn.rfind("\x1b[0m") + 4);
        terminal.feed(drawn);
        // No line feed scrolls: the model takes none on the last row.
        EXPECT_EQ(terminal.errors, std::vector<std::string>{}) << drawn;
        ASSERT_EQ(terminal.scrollback.size(), static_cast<std::size_t>(c.size.rows));
        for (int y = 0; y < c.size.rows; ++y) {
            const std::vector<TerminalModel::Cell>& row =
                terminal.scrollback[static_cast<std::size_t>(y)];
            std::string text;
            for (const TerminalModel::Cell& cell : row) {
                text += cell.glyph;
            }
            const std::string line = "shell line " + std::to_string(y + 1);
            EXPECT_EQ(text, line + std::string(row.size() - line.size(), ' '));
            EXPECT_EQ(row.front().fore, 30 + y % 8) << y;
        }
        for (int y = 0; y < c.size.rows; ++y) {
            for (int x = 0; x < c.size.columns; ++x) {
                ASSERT_EQ(terminal.cell(x, y).glyph, " ") << x << "," << y;
            }
        }
        EXPECT_EQ(std::pair(terminal.cursor_x, terminal.cursor_y), std::pair(0, 0));
    }
}

// The road's last hand-over on a terminal that erases in the background
// colour and repeats characters: a form, a child (the command interpreter)
// and the backdrop, then another program. The backdrop is drawn once, on the
// terminal's own screen, as one erase from its first cell; the terminal keeps
// the modes the child was given (line wrap, the cursor shown) and takes only
// the raw line discipline and the colours. The terminal's own screen shows
// the backdrop, every cell, and the next program finds the terminal as the
// child did.
TEST(TerminalBackendChain, ChildThenAnotherProgramCostsFewBytes) {
    Pty pty;
    TerminalCapabilities capabilities = xterm_like();
    capabilities.repertoire.erases_in_colour = true;
    capabilities.repertoire.repeats_single_bytes = true;
    TerminalBackend backend(pty.slave(), pty.slave(), capabilities,
                            DisplayCharset(DisplayCharset::Encoding::Utf8));
    backend.present(sample_screen());
    pty.output();
    backend.suspend();
    const std::string left_for_child = pty.raw_output();
    backend.resume();
    ScreenBuffer backdrop;
    backdrop.fill(ScreenBuffer::kBounds, ' ', Colour::Blue, Colour::Blue);
    backend.hand_over(NextProgram::Other, backdrop);
    const std::string out = pty.raw_output();
    EXPECT_EQ(left_for_child, "\x1b[H\x1b[0m\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[?25h\x1b[?7h")
        << left_for_child;
    // The erase leaves the cursor at the top-left, where the next program
    // gets it; the pen resets what a child may have left, and has the
    // foreground too, which a cursor on an erased cell may show.
    EXPECT_EQ(out,
              "\x1b[?1049l\x1b[25H" + std::string(25, '\n') + "\x1b[H\x1b[0;34;44m\x1b[J\x1b[0m")
        << out;
    TerminalModel terminal(80, 25);
    terminal.feed("\x1b[1;7;31;42m\x1b[7;9H");  // as a child may leave the pen and cursor
    terminal.feed(out.substr(out.find("\x1b[H")));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const auto& cell = terminal.cell(x, y);
            ASSERT_EQ(std::tuple(cell.fore, cell.back, cell.bold, cell.reversed),
                      std::tuple(34, 44, false, false))
                << x << "," << y;
        }
    }
    EXPECT_EQ(std::pair(terminal.cursor_x, terminal.cursor_y), std::pair(0, 0));
    EXPECT_TRUE(terminal.cursor_visible);
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
}

// The same road under the real entries, in the terminals as the environment
// names them: what the child gets and what the next program gets, byte for
// byte. The cursor is shown again by DECTCEM alone where the entry hides it
// so (the rest of cnorm undoes a very visible cursor, which is never asked
// for, and would change the user's blink); the Linux console's cnorm undoes
// its civis and goes whole. The cursor goes home once, where the writer does
// not know it there already. The shell's lines go up by one SU in xterm, by
// a line feed for each row elsewhere.
TEST(TerminalBackendChain, WhatTheChildAndTheNextProgramGetInEachTerminal) {
    const std::string line_feeds = "\x1b[25H" + std::string(25, '\n');
    const std::string scroll = "\x1b[25S";
    struct Case {
        const char* term;
        const char* known;  // the variable that names the terminal, if any
        std::string for_child;
        std::string for_next;
        std::string lines;  // what sends the shell's lines up
    };
    const std::string row_of_blanks = std::string(80, ' ');
    std::string blanks_row_by_row;
    for (int y = 0; y < kScreenHeight; ++y) {
        blanks_row_by_row += (y > 0 ? "\r\n" : "") + row_of_blanks;
    }
    // The backdrop written cell by cell, from the top-left back to it.
    std::string written_out = "\x1b[H\x1b[0;38;5;19;48;5;19m";
    written_out += blanks_row_by_row;
    written_out += "\x1b[H\x1b[0m";
    for (const Case& c : {
             Case{"xterm-256color", "XTERM_VERSION",
                  "\x1b[H\x1b[0m\x1b[?2004;1006;1002l\x1b[?25;7h",
                  "\x1b[?1049l\x1b[23;0;0t" + scroll + "\x1b[H\x1b[0;38;5;19;48;5;19m\x1b[J\x1b[0m",
                  scroll},
             Case{"xterm-256color", nullptr,
                  "\x1b[H\x1b[0m\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[?25h\x1b[?7h",
                  std::string("\x1b[?7l\x1b[?25l\x1b[?1049l\x1b[23;0;0t")
                      .append(line_feeds)
                      .append(written_out)
                      .append("\x1b[?25h\x1b[?7h"),
                  line_feeds},
             Case{"tmux-256color", "TMUX", "\x1b[H\x1b[0m\x1b[?2004;1006;1002l\x1b[?25;7h",
                  std::string("\x1b[?7;25l\x1b[?1049l")
                      .append(line_feeds)
                      .append(written_out)
                      .append("\x1b[?25;7h"),
                  line_feeds},
         }) {
        SCOPED_TRACE(std::string(c.term) + " " + (c.known != nullptr ? c.known : "alone"));
        const KnownTerminalGuard environment(c.known);
        Pty pty;
        TerminalBackend backend(pty.slave(), pty.slave(),
                                TerminalCapabilities::from_terminfo(STDOUT_FILENO, c.term),
                                DisplayCharset(DisplayCharset::Encoding::Utf8));
        backend.present(sample_screen());
        pty.raw_output();
        backend.suspend();
        EXPECT_EQ(pty.raw_output(), c.for_child);
        backend.resume();
        ScreenBuffer backdrop;
        backdrop.fill(ScreenBuffer::kBounds, ' ', Colour::Blue, Colour::Blue);
        backend.hand_over(NextProgram::Other, backdrop);
        const std::string out = pty.raw_output();
        EXPECT_EQ(out, c.for_next);
        // What the terminal's own screen shows, from a child's pen.
        TerminalModel terminal(80, 25);
        terminal.feed("\x1b[1;7;31;42m");
        const std::size_t frame = out.find(c.lines);
        ASSERT_NE(frame, std::string::npos);
        std::string drawn = out.substr(frame + c.lines.size());
        drawn = drawn.substr(0, drawn.rfind("\x1b[0m") + 4);
        terminal.feed(drawn);
        EXPECT_EQ(terminal.errors, std::vector<std::string>{});
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const TerminalModel::Cell& cell = terminal.cell(x, y);
                ASSERT_EQ(std::tuple(cell.fore, cell.back, cell.bold, cell.reversed),
                          std::tuple(19, 19, false, false))
                    << x << "," << y;
            }
        }
        EXPECT_EQ(std::pair(terminal.cursor_x, terminal.cursor_y), std::pair(0, 0));
        EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    }
    // The Linux console hides the cursor with a size of its own as well.
    const KnownTerminalGuard environment;
    const TerminalCapabilities console =
        TerminalCapabilities::from_terminfo(STDOUT_FILENO, "linux");
    EXPECT_EQ(console.show_cursor, "\x1b[?25h\x1b[?0c");
}

// A last frame of more than one blank may write the last cell of the last
// row: after a child it is drawn without line wrap and cursor, which go back
// with the colours.
TEST(TerminalBackendChain, AFrameOfManyCellsAfterAChildIsDrawnWithoutWrapOrCursor) {
    Pty pty;
    TerminalCapabilities capabilities = xterm_like();
    capabilities.repertoire.erases_in_colour = true;
    TerminalBackend backend(pty.slave(), pty.slave(), capabilities,
                            DisplayCharset(DisplayCharset::Encoding::Utf8));
    backend.present(sample_screen());
    backend.suspend();
    pty.output();
    backend.resume();
    backend.hand_over(NextProgram::Other, sample_screen());
    const std::string out = pty.output();
    const std::size_t drawing = out.find("\x1b[?7l\x1b[?25l");
    ASSERT_NE(drawing, std::string::npos) << out;
    EXPECT_LT(drawing, out.find("\x1b[?1049l")) << out;
    EXPECT_NE(out.rfind("\x1b[?25h\x1b[?7h"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[?1002h"), std::string::npos) << out;
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
}

// Without an alternate screen there is only one screen: the frame stays on
// it for any next program, as it is.
TEST(TerminalBackendOneScreen, HandOverKeepsTheOnlyScreen) {
    Pty pty;
    TerminalBackend backend(pty.slave(), pty.slave(), without_alternate_screen(),
                            DisplayCharset(DisplayCharset::Encoding::Utf8));
    backend.present(sample_screen());
    pty.output();
    backend.hand_over(NextProgram::Other, sample_screen());
    const std::string out = pty.output();
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[H"), std::string::npos);
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
}

TEST_F(TerminalBackendTest, ReleaseEndsInputAndResumeTakesTheTerminalBack) {
    backend->present(sample_screen());
    pty.output();
    backend->release();
    backend->release();
    EXPECT_NE(pty.output().find("\x1b[?1049l"), std::string::npos);
    EXPECT_EQ(backend->wait_event(), std::nullopt);
    backend->present(sample_screen());
    EXPECT_EQ(after_modes(pty.output()), "");
    backend->resume();
    EXPECT_NE(pty.output().find("Installing"), std::string::npos);
    pty.type("q");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'q'}));
}

TEST_F(TerminalBackendTest, InputEndsWhenTheTerminalGoes) {
    pty.type("a");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'a'}));
    pty.close_master();
    EXPECT_EQ(backend->wait_event(), std::nullopt);
    backend->present(sample_screen());  // nowhere to go, and no harm done
    EXPECT_EQ(backend->wait_event(), std::nullopt);
}

TEST(SizeNotice, WrapsWordsToTheTerminalWidth) {
    struct Case {
        int columns;
        std::size_t lines;
    };
    for (const auto& c :
         {Case{200, 1}, Case{120, 1}, Case{79, 2}, Case{70, 2}, Case{40, 3}, Case{20, 6}}) {
        const std::string text =
            "This program needs a terminal of at least 80 x 23 for this screen; this one is " +
            std::to_string(c.columns) + " x 10. Press Ctrl+C to leave.";
        std::vector<std::string> lines = size_notice({c.columns, 10}, 23);
        std::string joined;
        for (const auto& line : lines) {
            EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns));
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(lines.size(), c.lines) << c.columns;
        EXPECT_EQ(joined, text);
        // Neither size is broken across lines.
        for (const auto& line : lines) {
            EXPECT_NE(line.back(), 'x') << line;
            EXPECT_NE(line.substr(0, 2), "x ") << line;
        }
    }
    // Narrower than a word: the word is cut, nothing is lost.
    std::string joined;
    for (const auto& line : size_notice({4, 2}, 23)) {
        EXPECT_LE(line.size(), 4u);
        joined += line;
    }
    EXPECT_NE(joined.find("least"), std::string::npos);
}

}  // namespace
}  // namespace runtime::terminal
