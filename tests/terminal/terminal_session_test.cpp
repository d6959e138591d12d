#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/terminal/pty.h"

namespace runtime {
namespace {

TerminalCapabilities xterm_like() {
    return TerminalCapabilities::from_entries("xterm-256color", 256, "\x1b[?1049h", "\x1b[?1049l",
                                              "\x1b[?25l", "\x1b[?25h", "\x1b[<", false);
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Waits at most five seconds for the child to stop or end; kills it after.
bool wait_child(pid_t child, int& status) {
    for (int i = 0; i < 500; ++i) {
        if (waitpid(child, &status, WNOHANG | WUNTRACED) == child) {
            return true;
        }
        usleep(10'000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

TEST(TerminalSession, EntersModesAndRestoresThemAtTheEnd) {
    Pty pty;
    {
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        termios raw = pty.modes();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must still interrupt";
        EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
        std::string entered = pty.output();
        for (const char* mode : {"\x1b[?1049h", "\x1b[?25l", "\x1b[?1002h", "\x1b[?1006h",
                                 "\x1b[?2004h", "\x1b[?7l"}) {
            EXPECT_NE(entered.find(mode), std::string::npos) << mode + 1;
        }
        EXPECT_EQ(session.size(), (TerminalSize{80, 25}));
    }
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    std::string left = pty.output();
    for (const char* mode : {"\x1b[?1049l", "\x1b[?25h", "\x1b[?1002l", "\x1b[?1006l",
                             "\x1b[?2004l", "\x1b[?7h", "\x1b[0m"}) {
        EXPECT_NE(left.find(mode), std::string::npos) << mode + 1;
    }
    EXPECT_TRUE(ends_with(left, "\x1b[?1049l"));
}

TEST(TerminalSession, SuspendResumeAndReleaseOnce) {
    Pty pty;
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    pty.output();
    session.suspend();
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    EXPECT_NE(pty.output().find("\x1b[?1049l"), std::string::npos);
    session.resume();
    EXPECT_FALSE(same_modes(pty.modes(), pty.original()));
    EXPECT_NE(pty.output().find("\x1b[?1049h"), std::string::npos);
    session.release();
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    EXPECT_FALSE(pty.output().empty());
    session.release();
    session.resume();
    EXPECT_EQ(pty.output(), "");
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
}

TEST(TerminalSession, OnlyOneAtATime) {
    Pty pty;
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    EXPECT_THROW(TerminalSession(pty.slave(), pty.slave(), xterm_like()), std::logic_error);
    session.release();
    EXPECT_NO_THROW(TerminalSession(pty.slave(), pty.slave(), xterm_like()));
}

TEST(TerminalSession, ResizeWakesTheLoop) {
    Pty pty;
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    EXPECT_FALSE(session.take_wake());
    raise(SIGWINCH);
    EXPECT_TRUE(session.take_wake());
    EXPECT_FALSE(session.take_wake());
}

TEST(TerminalSession, NotATerminalIsRefused) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_THROW(TerminalSession(fds[0], fds[1], xterm_like()), std::runtime_error);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Each way a program can die with the terminal in raw mode: in a child
// process, which must die of that very signal with the terminal restored.
struct Death {
    const char* name;
    int signal_number;
    void (*kill)();
};

// An exception nobody may catch: std::terminate, then abort.
void throw_through_noexcept() noexcept {
    static_cast<void>(std::vector<int>().at(1));
}

class TerminalRestoredOnDeath : public testing::TestWithParam<Death> {};

TEST_P(TerminalRestoredOnDeath, BySignal) {
    Pty pty;
    const Death& death = GetParam();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The dying child's own complaints are no part of the test's output.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        death.kill();
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), death.signal_number);
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    std::string out = pty.output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_TRUE(ends_with(out, "\x1b[?1049l"));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalRestoredOnDeath,
    testing::Values(Death{"sigint", SIGINT, [] { raise(SIGINT); }},
                    Death{"sigterm", SIGTERM, [] { raise(SIGTERM); }},
                    Death{"sighup", SIGHUP, [] { raise(SIGHUP); }},
                    Death{"sigsegv", SIGSEGV, [] { raise(SIGSEGV); }},
                    Death{"abort", SIGABRT, [] { std::abort(); }},
                    Death{"exception_through_noexcept", SIGABRT, throw_through_noexcept}),
    [](const testing::TestParamInfo<Death>& param) { return std::string(param.param.name); });

// Stopped by SIGTSTP: the shell gets a sane terminal; continued: the modes
// come back and the program is told to draw everything again.
TEST(TerminalSession, StopLeavesModesAndContinueEntersThemAgain) {
    Pty pty;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own with its parent outside: not orphaned, so that
        // SIGTSTP stops it.
        setpgid(0, 0);
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        raise(SIGTSTP);
        termios now{};
        tcgetattr(pty.slave(), &now);
        const bool raw_again = (now.c_lflag & ICANON) == 0;
        _exit(raw_again && session.take_wake() ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    EXPECT_TRUE(ends_with(pty.output(), "\x1b[?1049l"));
    kill(child, SIGCONT);
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(pty.output().find("\x1b[?1049h"), std::string::npos);
}

TEST(TerminalSession, SignalIgnoredFromTheStartStaysIgnored) {
    Pty pty;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        {
            TerminalSession session(pty.slave(), pty.slave(), xterm_like());
            raise(SIGHUP);
        }
        _exit(signal(SIGHUP, SIG_DFL) == SIG_IGN ? 7 : 8);
    }
    int status = 0;
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(TerminalCapabilities, DecisionsFromTerminfoEntries) {
    struct Case {
        const char* term;
        const char* smcup;
        const char* kmous;
        bool tmux;
        bool sgr;
        bool alternate;
    };
    for (const auto& c : {
             Case{"xterm-256color", "\x1b[?1049h", "\x1b[<", false, true, true},
             Case{"tmux-256color", "\x1b[?1049h", "\x1b[M", false, true, true},
             Case{"screen", "\x1b[?1049h", "\x1b[M", false, false, true},
             Case{"screen", "\x1b[?1049h", "\x1b[M", true, true, true},
             Case{"linux", nullptr, "\x1b[M", false, false, false},
             Case{"dumb-unknown", nullptr, nullptr, false, false, true},
         }) {
        auto caps = TerminalCapabilities::from_entries(c.term, 8, c.smcup,
                                                       c.smcup ? "\x1b[?1049l" : nullptr, nullptr,
                                                       nullptr, c.kmous, c.tmux);
        EXPECT_EQ(caps.sgr_mouse, c.sgr) << c.term << c.tmux;
        EXPECT_EQ(!caps.enter_alternate_screen.empty(), c.alternate) << c.term;
    }
}

TEST(TerminalCapabilities, PaddingIsDropped) {
    auto caps = TerminalCapabilities::from_entries("vt100", 0, "\x1b[?1049h$<50>", "\x1b[?1049l",
                                                   "\x1b[?25l$<2/>", "\x1b[?25h", nullptr, false);
    EXPECT_EQ(caps.enter_alternate_screen, "\x1b[?1049h");
    EXPECT_EQ(caps.hide_cursor, "\x1b[?25l");
    EXPECT_EQ(caps.colours, 8);
}

}  // namespace
}  // namespace runtime
