#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/terminal/pty.h"

namespace runtime::terminal {
namespace {

// Fixed entries, so that the sequences a session writes do not depend on the TERM of the machine
// that runs the tests. The last argument is the tmux flag.
TerminalCapabilities xterm_like() {
    return TerminalCapabilities::from_entries("xterm-256color", 256, "\x1b[?1049h", "\x1b[?1049l",
                                              "\x1b[?25l", "\x1b[?25h", "\x1b[<", false);
}

// Compares the four flag words. The control characters in c_cc take no part, which is why the
// first test looks at VINTR and VSUSP by themselves.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

// The size check has to come first: with a text of 3 characters and a tail of 8, the unsigned
// subtraction would wrap round and compare() would throw.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Waits at most five seconds for the child to stop or end; kills it after.
bool wait_child(pid_t child, int& status) {
    for (int i = 0; i < 500; ++i) {
        // WNOHANG gives 0 while the child runs, so the loop goes on. WUNTRACED also reports a
        // stopped child; without it the SIGTSTP test would wait out all 500 rounds of 10 ms.
        if (waitpid(child, &status, WNOHANG | WUNTRACED) == child) {
            return true;
        }
        usleep(10'000);
    }
    // SIGKILL can be neither caught nor ignored and ends a stopped process too, so the blocking
    // waitpid below returns and leaves no zombie. The caller gets false, whatever status then
    // holds.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

TEST(TerminalSession, EntersModesAndRestoresThemAtTheEnd) {
    Pty pty;
    {
        // The inner block ends the session's life by its destructor; the checks after the block
        // are about what that destructor restores.
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        termios raw = pty.modes();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must still interrupt";
        EXPECT_EQ(raw.c_cc[VINTR], pty.original().c_cc[VINTR]);
        EXPECT_EQ(raw.c_cc[VSUSP], pty.original().c_cc[VSUSP]) << "Ctrl+Z must still stop";
        // With ICRNL off, the Enter key arrives as a carriage return and is not turned into a
        // newline.
        EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
        std::string entered = pty.output();
        for (const char* mode : {"\x1b[?1049h", "\x1b[?25l", "\x1b[?1002h", "\x1b[?1006h",
                                 "\x1b[?2004h", "\x1b[?7l"}) {
            // mode + 1 skips the escape byte, so that a failure message prints readable text and
            // does not switch modes in the terminal that shows it.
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
    // Cleared in the terminal's own colours first, for a terminal that shows
    // no alternate screen after all.
    EXPECT_TRUE(ends_with(left, "\x1b[0m\x1b[H\x1b[2J\x1b[?1049l"));
}

// The private modes that follow each other go in one sequence each way where
// the terminal is known to take several at once, one by one elsewhere.
TEST(TerminalSession, PrivateModesAreJoinedOnlyWhereTheTerminalTakesThem) {
    struct Case {
        bool joins;
        const char* entered;
        const char* left;
    };
    for (const auto& c : {
             Case{true, "\x1b[?1002;1006;2004h", "\x1b[?2004;1006;1002l\x1b[?25;7h"},
             Case{false, "\x1b[?1002h\x1b[?1006h\x1b[?2004h",
                  "\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[?25h\x1b[?7h"},
         }) {
        Pty pty;
        TerminalCapabilities capabilities = xterm_like();
        capabilities.repertoire.joins_private_modes = c.joins;
        {
            TerminalSession session(pty.slave(), pty.slave(), capabilities);
            const std::string entered = pty.raw_output();
            EXPECT_NE(entered.find(c.entered), std::string::npos) << c.joins << " " << entered;
        }
        const std::string left = pty.raw_output();
        EXPECT_NE(left.find(c.left), std::string::npos) << c.joins << " " << left;
    }
}

TEST(TerminalSession, SuspendResumeAndReleaseOnce) {
    Pty pty;
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    // Drops what the constructor wrote, so that the next read holds the output of suspend() alone.
    pty.output();
    session.suspend();
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    std::string for_child = pty.output();
    EXPECT_NE(for_child.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(for_child.find("\x1b[?1049l"), std::string::npos) << "the screen stays for the child";
    session.resume();
    EXPECT_FALSE(same_modes(pty.modes(), pty.original()));
    std::string back = pty.output();
    EXPECT_NE(back.find("\x1b[?25l"), std::string::npos);
    EXPECT_EQ(back.find("\x1b[?1049h"), std::string::npos);
    // resume() has just been seen not to send the alternate screen sequence. This call sends it,
    // and nothing else, hence the comparison for equality.
    session.enter_screen_again();
    EXPECT_EQ(pty.output(), "\x1b[?1049h");
    session.release();
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    EXPECT_TRUE(ends_with(pty.output(), "\x1b[?1049l"));
    // After a release, a second release() and even a resume() must do nothing: no output, and the
    // modes stay as they were before the session.
    session.release();
    session.resume();
    EXPECT_EQ(pty.output(), "");
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
}

void (*handler_of(int signal_number))(int) {
    // A null new action makes sigaction report the current one without changing it. The struct
    // starts zeroed, so a number that sigaction refuses reads as SIG_DFL on Linux, which matters
    // to the scan over all numbers below NSIG further down.
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
}

// A write to a closed pipe or beyond the file size limit fails with an error
// instead of ending the program, also while a child runs (which is given the
// actions there were before when it starts); the program the session hands
// over to gets them back.
TEST(TerminalSession, PipeAndFileSizeSignalsAreIgnoredWhileTheFormsHaveTheTerminal) {
    Pty pty;
    // The later checks for SIG_DFL mean something only if the process starts with the default
    // actions, so a runner started with one of these signals ignored stops here.
    ASSERT_EQ(handler_of(SIGPIPE), SIG_DFL);
    ASSERT_EQ(handler_of(SIGXFSZ), SIG_DFL);
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    for (int signal_number : {SIGPIPE, SIGXFSZ}) {
        EXPECT_EQ(handler_of(signal_number), SIG_IGN) << signal_number;
        // suspend() and hand_over() differ here: the first keeps the signals ignored, the second
        // puts the former actions back. Each round ends with resume(), so the second signal starts
        // from the same state as the first.
        session.suspend();
        EXPECT_EQ(handler_of(signal_number), SIG_IGN) << signal_number;
        session.resume();
        session.hand_over();
        EXPECT_EQ(handler_of(signal_number), SIG_DFL) << signal_number;
        session.resume();
        EXPECT_EQ(handler_of(signal_number), SIG_IGN) << signal_number;
    }
    session.release();
    EXPECT_EQ(handler_of(SIGPIPE), SIG_DFL);
    EXPECT_EQ(handler_of(SIGXFSZ), SIG_DFL);
}

TEST(TerminalSession, WritesPastTheFileSizeLimitAndToAClosedPipeFail) {
    Pty pty;
    char folder_template[] = "/tmp/session-limit-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const std::string file = std::string(folder_template) + "/big";
    // The lowered file size limit and the session stay in the child, so later tests are not bound
    // by them.
    const int code = testing_support::run_in_child([&] {
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers the soft limit to 4 bytes. The write of 8 bytes is then cut short and returns 4;
        // the next one starts at the limit and fails with EFBIG. Unless SIGXFSZ is ignored, that
        // second write would end the child.
        limit.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &limit);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool too_big =
            write(fd, "12345678", 8) == 4 && write(fd, "9", 1) < 0 && errno == EFBIG;
        int fds[2];
        pipe(fds);
        // With the last read end closed, a write raises SIGPIPE; it returns with EPIPE because the
        // session has the signal ignored.
        close(fds[0]);
        const bool closed = write(fds[1], "x", 1) < 0 && errno == EPIPE;
        // One bit for each result, so the code tells which part failed: 3 is both, 2 means the
        // file write went wrong, 0 means both did.
        return (too_big ? 1 : 0) + (closed ? 2 : 0);
    });
    EXPECT_EQ(code, 3) << "1: the file write failed with EFBIG, 2: the pipe write with EPIPE";
    unlink(file.c_str());
    rmdir(folder_template);
}

TEST(TerminalSession, OnlyOneAtATime) {
    Pty pty;
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    EXPECT_THROW(TerminalSession(pty.slave(), pty.slave(), xterm_like()), std::logic_error);
    // The release frees the place for another session although the first object still lives. The
    // session made in the next line is a temporary and ends with its statement.
    session.release();
    EXPECT_NO_THROW(TerminalSession(pty.slave(), pty.slave(), xterm_like()));
}

TEST(TerminalSession, ResizeWakesTheLoop) {
    Pty pty;
    TerminalSession session(pty.slave(), pty.slave(), xterm_like());
    EXPECT_FALSE(session.take_wake());
    // raise() returns after the handler has run, so the wake is already there in the next line.
    // take_wake() also clears it, so one resize gives true once and then false.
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
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the suite.
    const char* name;
    int signal_number;
    // Runs in the child while its session is on and must not return. As a plain function pointer
    // it takes only lambdas without captures.
    void (*kill)();
};

// An exception nobody may catch: std::terminate, then abort.
void throw_through_noexcept() noexcept {
    // at(1) on an empty vector throws std::out_of_range, which cannot leave a noexcept function.
    static_cast<void>(std::vector<int>().at(1));
}

// The child dies in front of the pty with its session on (and what prepare
// does with the session); the terminal must be as before, the session's
// screen left last.
void expect_death_restores_the_terminal(
    Pty& pty, int signal_number, const std::function<void(pid_t)>& kill_it,
    const std::function<void(TerminalSession&)>& prepare = [](TerminalSession&) {}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The dying child's own complaints and core are no part of the test.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        close(ready[0]);
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        prepare(session);
        [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill_it(child);
    int status = 0;
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number) << strsignal(signal_number);
    EXPECT_TRUE(same_modes(pty.modes(), pty.original())) << strsignal(signal_number);
    std::string out = pty.output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    for (const char* mode : {"\x1b[?25h", "\x1b[?7h", "\x1b[?1002l", "\x1b[?2004l"}) {
        EXPECT_NE(out.find(mode), std::string::npos) << strsignal(signal_number) << mode + 1;
    }
    EXPECT_TRUE(ends_with(out, "\x1b[?1049l")) << strsignal(signal_number);
}

class TerminalRestoredOnDeath : public testing::TestWithParam<Death> {};

// No pipe is needed to wait for the session, unlike in the helper above: the child brings about
// its own death, after the constructor has returned.
TEST_P(TerminalRestoredOnDeath, BySignal) {
    Pty pty;
    const Death& death = GetParam();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        death.kill();
        // If the child did get here, it would end with an exit status and the parent's WIFSIGNALED
        // check would fail. _exit also keeps the child from going on as a second test runner.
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
    Crashes, TerminalRestoredOnDeath,
    testing::Values(Death{"sigsegv", SIGSEGV, [] { raise(SIGSEGV); }},
                    Death{"abort", SIGABRT, [] { std::abort(); }},
                    Death{"exception_through_noexcept", SIGABRT, throw_through_noexcept}),
    [](const testing::TestParamInfo<Death>& param) { return std::string(param.param.name); });

// Every signal whose default action ends a process, sent by another process
// to the running program.
std::vector<int> ending_signals() {
    // SIGKILL is left out because no handler can catch it, SIGPIPE and SIGXFSZ because the session
    // ignores them.
    std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
                                SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,   SIGTERM, SIGXCPU,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGSTKFLT, SIGPWR};
    // SIGRTMIN and SIGRTMAX are found at run time with glibc, so these signals are added in a
    // loop, both ends included.
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        signals.push_back(signal_number);
    }
    return signals;
}

class TerminalRestoredOnEndingSignal : public testing::TestWithParam<int> {};

TEST_P(TerminalRestoredOnEndingSignal, SentByAnotherProcess) {
    Pty pty;
    const int signal_number = GetParam();
    // A SIGSEGV or SIGFPE sent by kill() has no faulting instruction behind it. Merely returning
    // from a handler would not raise it again, so this also covers what a real crash does not.
    expect_death_restores_the_terminal(
        pty, signal_number, [signal_number](pid_t child) { kill(child, signal_number); });
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalRestoredOnEndingSignal,
                         testing::ValuesIn(ending_signals()),
                         [](const testing::TestParamInfo<int>& param) {
                             const int number = param.param;
                             // sigabbrev_np has no name for real-time signals and gives null,
                             // which must not be appended to a string. They are named by their
                             // distance instead: SIGRTMIN + 3 becomes SIGRTMIN_3, while SIGTERM
                             // keeps its name.
                             if (number >= SIGRTMIN) {
                                 return "SIGRTMIN_" + std::to_string(number - SIGRTMIN);
                             }
                             return std::string("SIG") + sigabbrev_np(number);
                         });

// The signals the session ignores do not end it; the next one that ends it
// still restores the terminal.
TEST(TerminalSession, PipeAndFileSizeSignalsSentByAnotherProcessAreIgnored) {
    Pty pty;
    expect_death_restores_the_terminal(pty, SIGTERM, [](pid_t child) {
        kill(child, SIGPIPE);
        kill(child, SIGXFSZ);
        // Gives the child 50 ms to die of either signal, if it is going to. The waitpid below
        // returns 0 as long as the child has not ended.
        usleep(50'000);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "ended by an ignored signal";
        kill(child, SIGTERM);
    });
}

// A process that stands for the command interpreter: it waits until a
// signal ends it.
pid_t waiting_child() {
    const pid_t child = fork();
    if (child == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        for (;;) {
            pause();
        }
    }
    return child;
}

// While a child has the terminal, a signal that ends the program ends it as
// ever, Ctrl+C and Ctrl+\ too, and is passed on to the child first, so that
// none outlives the program.
TEST(TerminalSession, AnEndingSignalWhileAChildRunsEndsTheChildToo) {
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        Pty pty;
        const pid_t interpreter = waiting_child();
        ASSERT_GE(interpreter, 0);
        expect_death_restores_the_terminal(
            pty, signal_number, [signal_number](pid_t program) { kill(program, signal_number); },
            [interpreter](TerminalSession& session) {
                session.suspend();
                session.child_started(interpreter);
            });
        int status = 0;
        ASSERT_TRUE(wait_child(interpreter, status)) << strsignal(signal_number);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number) << " " << status;
        EXPECT_EQ(WTERMSIG(status), signal_number) << strsignal(signal_number);
    }
}

// A child ended by SIGINT or SIGQUIT was stopped by the user: the program
// ends by the same signal, with the terminal put back. A child that exited,
// or ended by another signal, leaves the program going on.
TEST(TerminalSession, AChildStoppedByTheUserEndsTheProgram) {
    constexpr int kWentOn = 5;
    struct Case {
        int ended_by;
        bool program_ends;
    };
    for (const Case& c : {Case{0, false}, Case{SIGINT, true}, Case{SIGQUIT, true},
                          Case{SIGTERM, false}, Case{SIGKILL, false}}) {
        Pty pty;
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            TerminalSession session(pty.slave(), pty.slave(), xterm_like());
            session.suspend();
            session.child_ended(c.ended_by);
            _exit(kWentOn);
        }
        int status = 0;
        ASSERT_TRUE(wait_child(program, status)) << c.ended_by;
        if (c.program_ends) {
            ASSERT_TRUE(WIFSIGNALED(status)) << c.ended_by << " " << status;
            EXPECT_EQ(WTERMSIG(status), c.ended_by);
            EXPECT_TRUE(same_modes(pty.modes(), pty.original())) << c.ended_by;
            EXPECT_TRUE(ends_with(pty.output(), "\x1b[?1049l")) << c.ended_by;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.ended_by << " " << status;
            EXPECT_EQ(WEXITSTATUS(status), kWentOn) << c.ended_by;
        }
    }
}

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
        // The child stops in here and goes on only after the parent's SIGCONT, so the lines below
        // see the terminal as it is after the continue.
        raise(SIGTSTP);
        termios now{};
        tcgetattr(pty.slave(), &now);
        const bool raw_again = (now.c_lflag & ICANON) == 0;
        // _exit skips the session's destructor, so the modes are not left a second time and status
        // 0 stands for both checks passed.
        _exit(raw_again && session.take_wake() ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_TRUE(same_modes(pty.modes(), pty.original()));
    // This read also empties the output, so the entering sequence looked for at the end must have
    // been written after SIGCONT.
    EXPECT_TRUE(ends_with(pty.output(), "\x1b[2J\x1b[?1049l"));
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
        const std::array ignored = {SIGHUP, SIGUSR1, SIGALRM, SIGXFSZ};
        for (int signal_number : ignored) {
            signal(signal_number, SIG_IGN);  // as nohup or a parent leaves them
        }
        {
            TerminalSession session(pty.slave(), pty.slave(), xterm_like());
            session.suspend();  // a child inherits them ignored
            const bool inherited = handler_of(SIGXFSZ) == SIG_IGN;
            session.resume();
            for (int signal_number : ignored) {
                // Had the session put handlers on these signals, one of these calls would end the
                // child by a signal and the WIFEXITED check would fail.
                raise(signal_number);
            }
            if (!inherited) {
                _exit(9);
            }
        }
        for (int signal_number : ignored) {
            // signal() returns the action it replaces, so one call both reads what the ended
            // session left and resets it.
            if (signal(signal_number, SIG_DFL) != SIG_IGN) {
                _exit(8);
            }
        }
        // The exit codes tell the outcomes apart: 7 is success, 8 a signal no longer ignored after
        // the session, 9 SIGXFSZ not ignored during suspend().
        _exit(7);
    }
    int status = 0;
    ASSERT_TRUE(wait_child(child, status));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// What a new process is told to set to its default action: exactly the
// signals that have the session's handlers, never one ignored from the start
// or one the session ignores itself.
TEST(TerminalSession, NamesTheSignalsItGivesHandlers) {
    Pty pty;
    const int code = testing_support::run_in_child([&] {
        signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        TerminalSession session(pty.slave(), pty.slave(), xterm_like());
        const sigset_t& handled = session.signals_with_handlers();
        // Compares the set with the real actions in both directions, so a handler missing from the
        // set fails as well as a member without a handler. The first number that disagrees is the
        // result.
        for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
            const auto handler = handler_of(signal_number);
            const bool has_handler = handler != SIG_DFL && handler != SIG_IGN;
            if ((sigismember(&handled, signal_number) == 1) != has_handler) {
                return signal_number;
            }
        }
        // The scan above would also pass with an empty set and no handlers at all, so these must
        // be members. The offsets keep the results apart: a missing SIGTERM (15) gives 115, a
        // SIGPIPE (13) wrongly in the set gives 213.
        for (int signal_number : {SIGINT, SIGTERM, SIGWINCH, SIGTSTP, SIGCONT, SIGRTMIN}) {
            if (sigismember(&handled, signal_number) != 1) {
                return 100 + signal_number;
            }
        }
        for (int signal_number : {SIGHUP, SIGPIPE, SIGXFSZ}) {
            if (sigismember(&handled, signal_number) != 0) {
                return 200 + signal_number;
            }
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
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
    // The same screen entry gets SGR mouse only with the tmux flag set, while tmux-256color gets
    // it by its name without the flag. A missing smcup does not settle the screen either: linux
    // goes without an alternate one, dumb-unknown, which has no kmous, still gets one.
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
    // $<50> is terminfo's notation for a delay in milliseconds, not text for the terminal. It goes
    // from the end of the string, and the form with a slash, $<2/>, goes as well. The colour count
    // of 0 comes out as 8.
    auto caps = TerminalCapabilities::from_entries("vt100", 0, "\x1b[?1049h$<50>", "\x1b[?1049l",
                                                   "\x1b[?25l$<2/>", "\x1b[?25h", nullptr, false);
    EXPECT_EQ(caps.enter_alternate_screen, "\x1b[?1049h");
    EXPECT_EQ(caps.hide_cursor, "\x1b[?25l");
    EXPECT_EQ(caps.colours, 8);
}

TEST(TerminalCapabilities, TerminalsThatCannotPlaceTheCursorAreRefused) {
    struct Case {
        const char* term;
        bool has_entry;
        const char* cursor_addressing;  // expanded for row 4, column 9
        bool refused;
    };
    for (const auto& c : {
             Case{nullptr, false, nullptr, true},
             Case{"", false, nullptr, true},
             Case{"dumb", true, nullptr, true},
             Case{"dumb", false, nullptr, true},
             Case{"glass-tty", true, nullptr, true},
             Case{"xterm-256color", true, "\x1b[5;10H", false},
             Case{"no-such-entry", false, nullptr, false},
             Case{"vt52", true, "\x1bY$)", true},
             Case{"adm3a", true, "\x1b=$)", true},
         }) {
        const auto why =
            TerminalCapabilities::unusable_terminal(c.term, c.has_entry, c.cursor_addressing);
        EXPECT_EQ(why.has_value(), c.refused) << (c.term ? c.term : "(unset)");
        if (why) {
            EXPECT_EQ(why->find('\n'), std::string::npos) << "one line";
        }
    }
}

// The terminal types of the database, by how their entries place the cursor:
// only ECMA-48's CUP or HVP is taken, as the program sends it; a type
// without an entry is taken to be xterm-like.
TEST(TerminalCapabilities, OnlyEcma48CursorAddressingIsTaken) {
    struct Case {
        const char* term;
        bool refused;
    };
    for (const auto& c : {
             Case{"xterm", false},
             Case{"xterm-256color", false},
             Case{"linux", false},
             Case{"screen", false},
             Case{"tmux-256color", false},
             Case{"vt100", false},  // padded: ESC [ 5;10H $<5>
             Case{"vt220", false},
             Case{"ansi", false},
             Case{"xterm-8bit", false},  // the one-byte CSI
             Case{"bitgraph", false},    // %i before ESC [
             Case{"cit101e", false},     // each number of two digits at least
             Case{"i400", false},        // of three
             Case{"no-such-entry", false},
             Case{"vt52", true},     // ESC Y row column
             Case{"adm3a", true},    // ESC = row column
             Case{"hp2621", true},   // ESC & a
             Case{"att4415", true},  // ESC [ row ; column x
             Case{"dumb", true},
         }) {
        const std::optional<std::string> why =
            TerminalCapabilities::from_terminfo(-1, c.term).unusable;
        EXPECT_EQ(why.has_value(), c.refused) << c.term << ": " << why.value_or("");
        if (why) {
            EXPECT_NE(why->find(c.term), std::string::npos) << *why;
            EXPECT_NE(why->find("cursor"), std::string::npos) << *why;
        }
    }
}

TEST(TerminalCapabilities, Ecma48CursorPositionForms) {
    struct Case {
        const char* expanded;
        bool ecma48;
    };
    for (const auto& c : {
             Case{"\x1b[5;10H", true},
             Case{"\x1b[5;10f", true},
             Case{"\x9b"
                  "5;10H",
                  true},
             Case{"\x1b[005;010f", true},
             Case{"\x1b[ 5;10H", true},
             Case{"\x1b[5;10x", false},
             Case{"\x1b[5H", false},
             Case{"\x1b[;10H", false},
             Case{"\x1b[5;10H\x1b[B", false},
             Case{"\x1bY$)", false},
             Case{"", false},
         }) {
        EXPECT_EQ(TerminalCapabilities::ecma48_cursor_position(c.expanded), c.ecma48)
            << testing::PrintToString(std::string(c.expanded));
    }
}

}  // namespace
}  // namespace runtime::terminal
