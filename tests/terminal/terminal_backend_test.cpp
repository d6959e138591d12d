#include "terminal/terminal_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/terminal/pty.h"
#include "tests/terminal/terminal_model.h"

namespace runtime {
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

TEST_F(TerminalBackendTest, SmallTerminalShowsNoticeAndHoldsKeysUntilEnlarged) {
    backend->present(sample_screen());
    pty.output();
    resize(80, 24);
    pty.type("x\x1b[<0;3;3M");
    std::string while_small;
    std::thread user([&] {
        std::this_thread::sleep_for(200ms);
        while_small = pty.output();
        resize(100, 30);
    });
    // Blocks until the terminal is large enough again.
    std::optional<Event> event = backend->wait_event();
    user.join();
    EXPECT_EQ(event, Event(KeyEvent{.key = Key::Character, .ch = 'x'}));
    EXPECT_NE(while_small.find("This program needs a terminal of 80 x 25; this one is 80 x 24."),
              std::string::npos)
        << while_small;
    // Back at full size: everything drawn again; the click made on the
    // notice was dropped.
    TerminalModel terminal(100, 30);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.errors, std::vector<std::string>{});
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
    pty.type("y");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'y'}));
}

TEST_F(TerminalBackendTest, ResizeRedrawsEverything) {
    backend->present(sample_screen());
    pty.output();
    resize(90, 25);
    pty.type("z");
    EXPECT_EQ(backend->wait_event(), Event(KeyEvent{.key = Key::Character, .ch = 'z'}));
    TerminalModel terminal(90, 25);
    terminal.feed(after_modes(pty.output()));
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
    EXPECT_EQ(terminal.cell(79, 24).back, 46);
}

TEST_F(TerminalBackendTest, ResumeAfterChildRedrawsEverything) {
    backend->present(sample_screen());
    pty.output();
    backend->suspend();
    EXPECT_NE(pty.output().find("\x1b[?1049l"), std::string::npos);
    // Nothing is drawn over the child's output.
    ScreenBuffer changed = sample_screen();
    changed.write(3, 2, "Changed", Colour::Yellow, Colour::Blue);
    backend->present(changed);
    EXPECT_EQ(pty.output(), "");
    backend->present(sample_screen());
    backend->resume();
    std::string out = pty.output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    TerminalModel terminal(80, 25);
    terminal.feed(after_modes(out));
    EXPECT_EQ(terminal.cell(3, 2).glyph, "I");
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
    for (const auto& c : {Case{200, 1}, Case{79, 2}, Case{60, 2}, Case{20, 4}}) {
        const std::string text = "This program needs a terminal of 80 x 25; this one is " +
                                 std::to_string(c.columns) + " x 10. Please enlarge it.";
        std::vector<std::string> lines = size_notice({c.columns, 10});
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
    for (const auto& line : size_notice({4, 2})) {
        EXPECT_LE(line.size(), 4u);
        joined += line;
    }
    EXPECT_NE(joined.find("enlarge"), std::string::npos);
}

}  // namespace
}  // namespace runtime
