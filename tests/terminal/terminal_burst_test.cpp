// PLACIFY on a pseudo-terminal, with keys typed ahead: the bytes of the
// frames that answer them, against the bytes of the net change.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "dos/host_dos.h"
#include "forms/application.h"
#include "headless/headless_session.h"
#include "location/installd.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_output.h"
#include "tests/support/temp_folder.h"
#include "tests/terminal/pty.h"
#include "tests/terminal/terminal_model.h"

namespace runtime::terminal {
namespace {

constexpr int kDowns = 20;
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";

TerminalCapabilities xterm_like() {
    return TerminalCapabilities::from_entries("xterm-256color", 256, "\x1b[?1049h", "\x1b[?1049l",
                                              "\x1b[?25l", "\x1b[?25h", "\x1b[<", false);
}

DisplayCharset utf8() {
    return DisplayCharset(DisplayCharset::Encoding::Utf8);
}

// Drive C: with the installer folder and 40 more subfolders in its root,
// which the directory list shows, and the network drive F:.
class Drives {
  public:
    Drives() {
        for (int i = 0; i < 40; ++i) {
            std::filesystem::create_directories(folder_ / ("c/DIR" + std::to_string(10 + i)));
        }
        std::filesystem::create_directories(folder_ / "c/INSTALL");
        std::filesystem::create_directories(folder_ / "f");
        testing_support::write_file(folder_ / "c/INSTALL/DIR.DAT",
                                    "C:\\\r\nC:\\SENTRIVO\r\nF:\r\n");
    }
    std::vector<dos::Drive> list() const {
        return {{.letter = 'C',
                 .kind = dos::DriveKind::Fixed,
                 .label = "",
                 .network_name = "",
                 .host_root = folder_ / "c"},
                {.letter = 'F',
                 .kind = dos::DriveKind::Network,
                 .label = "",
                 .network_name = "\\\\FS1\\SYS",
                 .host_root = folder_ / "f"}};
    }
    std::filesystem::path installer_folder() const { return folder_ / "c/INSTALL"; }

  private:
    testing_support::TempFolder folder_;
};

// The screen after Tab, Tab and the keys, from the same program headless,
// the smallest frame from the screen before the keys to it (the net change),
// and the bytes of a frame for every key.
struct Headless {
    ScreenBuffer screen;
    std::size_t net_change_bytes = 0;
    std::size_t frame_per_key_bytes = 0;
};

Headless headless(const Drives& drives, int downs, int ups = 0) {
    dos::HostDos dos(drives.list(), drives.installer_folder());
    headless::HeadlessSession session(dos);
    session.start<location::Installd>();
    session.press(Key::Tab);
    session.press(Key::Tab);
    const ScreenBuffer before = session.screen();
    TerminalOutput per_key(utf8(), xterm_like());
    per_key.frame(before);
    std::size_t frame_per_key_bytes = 0;
    auto press = [&](Key key) {
        session.press(key);
        frame_per_key_bytes += per_key.frame(session.screen()).size();
    };
    for (int i = 0; i < downs; ++i) {
        press(Key::Down);
    }
    for (int i = 0; i < ups; ++i) {
        press(Key::Up);
    }
    TerminalOutput output(utf8(), xterm_like());
    output.frame(before);
    return Headless{session.screen(), output.frame(session.screen()).size(), frame_per_key_bytes};
}

// The program on the slave side of a pty, on its own thread; the test is
// the terminal on the master side. The hang-up at the end ends the program.
class PtyPlacify {
  public:
    explicit PtyPlacify(const Drives& drives)
        : dos_(drives.list(), drives.installer_folder()),
          backend_(pty_.slave(), pty_.slave(), xterm_like(), utf8()),
          app_(backend_, dos_) {
        thread_ = std::thread([this] { app_.run<location::Installd>(); });
        answer();
        // The session's modes are no business of the model's.
        terminal_.errors.clear();
    }
    ~PtyPlacify() {
        pty_.close_master();
        thread_.join();
    }
    PtyPlacify(const PtyPlacify&) = delete;
    PtyPlacify& operator=(const PtyPlacify&) = delete;

    Pty& pty() { return pty_; }
    TerminalModel& terminal() { return terminal_; }

    // Waits until the program has read every key typed, then takes what it
    // wrote.
    std::string answer() {
        wait_until_read();
        std::string out = pty_.output(100);
        terminal_.feed(out);
        return out;
    }
    void wait_until_read() const {
        int unread = 1;
        for (int polls = 0; polls < 1000 && unread > 0; ++polls) {
            pollfd none{-1, 0, 0};
            poll(&none, 0, 5);
            ioctl(pty_.slave(), FIONREAD, &unread);
        }
    }

  private:
    Pty pty_;
    dos::HostDos dos_;
    TerminalBackend backend_;
    Application app_;
    TerminalModel terminal_{80, 25};
    std::thread thread_;
};

// The output speed the terminal declares, as a slow link behind the
// pseudo-terminal would set it.
void declare_output_speed(int fd, speed_t speed) {
    termios modes{};
    ASSERT_EQ(tcgetattr(fd, &modes), 0);
    ASSERT_EQ(cfsetospeed(&modes, speed), 0);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &modes), 0);
    ASSERT_EQ(tcgetattr(fd, &modes), 0);
    ASSERT_EQ(cfgetospeed(&modes), speed);
}

// The text of the screen as the model shows it and as the headless run does.
void expect_screen_text(const TerminalModel& terminal, const ScreenBuffer& screen) {
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::string row = screen.row_text(y);
        for (int x = 0; x < kScreenWidth; ++x) {
            const auto byte = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]);
            if (byte >= 0x20 && byte < 0x7F) {
                EXPECT_EQ(terminal.cell(x, y).glyph, std::string(1, static_cast<char>(byte)))
                    << "at " << x << "," << y;
            }
        }
    }
}

std::string keys(int n, std::string_view key) {
    std::string typed;
    for (int i = 0; i < n; ++i) {
        typed += key;
    }
    return typed;
}

TEST(TerminalBurst, DownsWrittenAtOnceTakeAboutTheNetChange) {
    const Drives drives;
    const Headless expected = headless(drives, kDowns);
    PtyPlacify program(drives);
    program.pty().type("\t\t");
    program.answer();
    program.pty().type(keys(kDowns, kDown));
    const std::string out = program.answer();
    EXPECT_LE(out.size(), 2 * expected.net_change_bytes)
        << out.size() << " bytes against " << expected.net_change_bytes;
    EXPECT_EQ(program.terminal().errors, std::vector<std::string>{});
    expect_screen_text(program.terminal(), expected.screen);
}

TEST(TerminalBurst, WhileTheOutputQueueIsFullKeysAreTakenAndOnlyTheLastFrameGoesOut) {
    const Drives drives;
    const Headless one_down = headless(drives, 1);
    const Headless there_and_back = headless(drives, kDowns, kDowns);
    ASSERT_EQ(there_and_back.net_change_bytes, 0U);
    PtyPlacify program(drives);
    program.pty().type("\t\t");
    program.answer();
    // Bytes that nobody reads fill the queue to the terminal, as a slow
    // link leaves earlier frames in it.
    const base::UniqueFd filler(
        ::open(ttyname(program.pty().slave()), O_WRONLY | O_NOCTTY | O_NONBLOCK));
    ASSERT_TRUE(static_cast<bool>(filler));
    const std::string chunk(512, 'x');
    std::size_t filled = 0;
    for (int round = 0; round < 4; ++round) {
        for (;;) {
            const ssize_t n = ::write(filler.get(), chunk.data(), chunk.size());
            if (n <= 0) {
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);
    }
    // A Down the program takes alone, then the others and as many Ups, one
    // key a write, while the queue stays full.
    program.pty().type(kDown);
    program.wait_until_read();
    for (int i = 1; i < kDowns; ++i) {
        program.pty().type(kDown);
    }
    for (int i = 0; i < kDowns; ++i) {
        program.pty().type(kUp);
    }
    program.wait_until_read();
    std::string out = program.pty().output(100);
    ASSERT_GE(out.size(), filled);
    EXPECT_EQ(out.substr(0, filled), std::string(filled, 'x'));
    out.erase(0, filled);
    // No frame of the Down, held while the queue was full: the screen is as
    // it was before the keys.
    EXPECT_LT(out.size(), one_down.net_change_bytes)
        << out.size() << " bytes against " << one_down.net_change_bytes << " of one Down";
    program.terminal().feed(out);
    EXPECT_EQ(program.terminal().errors, std::vector<std::string>{});
    expect_screen_text(program.terminal(), there_and_back.screen);
}

// The output to the terminal stopped while it lives, or until resumed.
class StoppedOutput {
  public:
    explicit StoppedOutput(int fd) : fd_(fd) { stopped_ = tcflow(fd_, TCOOFF) == 0; }
    ~StoppedOutput() { resume(); }
    StoppedOutput(const StoppedOutput&) = delete;
    StoppedOutput& operator=(const StoppedOutput&) = delete;
    bool stopped() const { return stopped_; }
    void resume() {
        if (stopped_) {
            tcflow(fd_, TCOON);
            stopped_ = false;
        }
    }

  private:
    int fd_;
    bool stopped_ = false;
};

// With the output to the terminal stopped (as by a terminal's XOFF), the
// frame of a key waits at most kMaxFrameHold, and then the program writes it,
// which blocks until the output goes on. The program is seen to turn to that
// write when it stops reading what the terminal sends: a focus report, which
// changes nothing, every 100 ms. Generous slack stands between the bound and
// a failure; a frame held for good never stops the reading.
TEST(TerminalBurst, BehindAStuckOutputQueueAFrameWaitsAtMostTheHold) {
    using Clock = std::chrono::steady_clock;
    constexpr std::string_view kFocusIn = "\x1b[I";
    constexpr auto kSlack = std::chrono::milliseconds(1500);
    const Drives drives;
    const Headless one_down = headless(drives, 1);
    PtyPlacify program(drives);
    program.pty().type("\t\t");
    program.answer();
    StoppedOutput stopped(program.pty().slave());
    ASSERT_TRUE(stopped.stopped());
    program.pty().type(kDown);
    program.wait_until_read();
    const Clock::time_point key_read = Clock::now();
    auto unread = [&] {
        int bytes = 0;
        ioctl(program.pty().slave(), FIONREAD, &bytes);
        return bytes;
    };
    // Unread twice in a row, so that one slow turn of a busy machine is not
    // taken for the write.
    int unread_in_a_row = 0;
    while (unread_in_a_row < 2 &&
           Clock::now() - key_read < TerminalBackend::kMaxFrameHold + kSlack) {
        if (unread() == 0) {
            program.pty().type(kFocusIn);
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 100);
        unread_in_a_row = unread() > 0 ? unread_in_a_row + 1 : 0;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - key_read);
    EXPECT_EQ(unread_in_a_row, 2) << "after " << waited.count()
                                  << " ms the frame still waits behind the stopped output";
    // The output goes on: the frame of the Down arrives.
    stopped.resume();
    program.answer();
    EXPECT_EQ(program.terminal().errors, std::vector<std::string>{});
    expect_screen_text(program.terminal(), one_down.screen);
}

TEST(TerminalBurst, AtALowDeclaredSpeedKeysTypedWhileAFrameIsOnTheLineShareTheNextFrame) {
    struct Case {
        speed_t speed;
        const char* name;
        bool paced;
    };
    const Drives drives;
    const Headless downs = headless(drives, kDowns);
    for (const Case& c : {Case{B9600, "9600", true}, Case{B38400, "38400", false}}) {
        SCOPED_TRACE(std::string("at ") + c.name);
        PtyPlacify program(drives);
        program.pty().type("\t\t");
        program.answer();
        declare_output_speed(program.pty().slave(), c.speed);
        // One Down, then the others, each as soon as the program has read the
        // one before: at 9600 bits a second the frame of the first is still
        // on the line meanwhile. At full speed each key waits for the answer
        // to the one before, so that a busy machine cannot join them either.
        std::string out;
        for (int i = 0; i < kDowns; ++i) {
            program.pty().type(kDown);
            program.wait_until_read();
            if (!c.paced) {
                out += program.pty().output();
            }
        }
        // Quiet for longer than a frame is ever held: the last frame is out.
        out += program.pty().output(static_cast<int>(TerminalBackend::kMaxFrameHold.count()) + 200);
        program.terminal().feed(out);
        EXPECT_EQ(program.terminal().errors, std::vector<std::string>{});
        expect_screen_text(program.terminal(), downs.screen);
        if (c.paced) {
            // About the frame of the first Down and one of the net change of
            // the others, far fewer than a frame for every key.
            EXPECT_LT(3 * out.size(), downs.frame_per_key_bytes)
                << out.size() << " bytes against " << downs.frame_per_key_bytes
                << " of a frame for every key and " << downs.net_change_bytes
                << " of the net change";
        } else {
            // Nothing waits: every key read alone has its own frame.
            EXPECT_GT(2 * out.size(), downs.frame_per_key_bytes)
                << out.size() << " bytes against " << downs.frame_per_key_bytes
                << " of a frame for every key";
        }
    }
}

}  // namespace
}  // namespace runtime::terminal
