// What the terminal backend sends: bytes for one typed character, for the
// first full frame of an 80 x 25 form and for an unchanged frame; and the
// start-up of PLACIFY on a pseudo-terminal beside a bare program that only
// enters the terminal's modes and draws one full frame.

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/measure.h"
#include "dos/host_dos.h"
#include "runtime/application.h"
#include "runtime/command_button.h"
#include "runtime/form.h"
#include "runtime/headless_session.h"
#include "runtime/terminal_output.h"
#include "runtime/text_box.h"

namespace {

using runtime::Colour;

// A whole-screen form with a one-line text box and two buttons.
class TypingForm : public runtime::Form {
  public:
    explicit TypingForm(runtime::Application& app)
        : Form(app, "TYPING",
               {.caption = "Typing",
                .left = 0,
                .top = 0,
                .width = runtime::kScreenWidth,
                .height = runtime::kScreenHeight,
                .back_color = Colour::Blue,
                .fore_color = Colour::BrightWhite,
                .border_style = 1}) {}

    runtime::TextBox Text1{*this,
                           {.left = 4,
                            .top = 6,
                            .width = 40,
                            .height = 1,
                            .text = "C:\\SENTRIVO",
                            .back_color = Colour::BrightWhite,
                            .fore_color = Colour::Black,
                            .tab_index = 0}};
    runtime::CommandButton OK{*this,
                              {.left = 20,
                               .top = 18,
                               .width = 10,
                               .height = 3,
                               .text = "OK",
                               .tab_index = 1,
                               .is_default = true}};
    runtime::CommandButton Quit{*this,
                                {.left = 40,
                                 .top = 18,
                                 .width = 10,
                                 .height = 3,
                                 .text = "Quit",
                                 .tab_index = 2,
                                 .is_cancel = true}};
};

void frame_bytes() {
    const bench::TempDir folder("installer-bench-terminal-");
    dos::HostDos dos({bench::drive_c(folder.path())}, folder.path());
    runtime::HeadlessSession session(dos);
    session.start<TypingForm>();
    runtime::TerminalOutput output(runtime::DisplayCharset(runtime::DisplayCharset::Encoding::Utf8),
                                   256);
    bench::report("terminal.first_frame",
                  static_cast<double>(output.frame(session.screen()).size()), "bytes");
    session.press(runtime::Key::End);
    output.frame(session.screen());
    session.type("X");
    bench::report("terminal.typed_character",
                  static_cast<double>(output.frame(session.screen()).size()), "bytes");
    bench::report("terminal.unchanged_frame",
                  static_cast<double>(output.frame(session.screen()).size()), "bytes");
}

struct Startup {
    double first_frame_ms = 0;
    double max_rss_kib = 0;
};

constexpr int kRuns = 5;
// Output that pauses this long means the first frame is complete.
constexpr int kQuietMs = 300;

// Runs the program on an 80 x 25 pseudo-terminal until its output falls
// silent, then ends it.
Startup start_once(const std::filesystem::path& program, const std::filesystem::path& directory) {
    winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    int master = -1;
    const auto start = bench::Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("DOS_DRIVES");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto last = start;
    std::size_t received = 0;
    std::array<char, 16384> buffer{};
    for (;;) {
        pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
        if (poll(&fd, 1, received == 0 ? 10'000 : kQuietMs) <= 0 || (fd.revents & POLLIN) == 0) {
            break;
        }
        const ssize_t n = read(master, buffer.data(), buffer.size());
        if (n <= 0) {
            break;
        }
        received += static_cast<std::size_t>(n);
        last = bench::Clock::now();
    }
    kill(pid, SIGTERM);
    rusage usage{};
    int status = 0;
    while (wait4(pid, &status, WNOHANG, &usage) != pid) {
        pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
        if (poll(&fd, 1, 10) > 0 && (fd.revents & POLLIN) != 0 &&
            read(master, buffer.data(), buffer.size()) <= 0) {
            waitpid(pid, &status, 0);
            break;
        }
    }
    close(master);
    if (received == 0) {
        throw std::runtime_error(program.string() + " drew nothing");
    }
    return {bench::seconds_between(start, last) * 1e3, static_cast<double>(usage.ru_maxrss)};
}

void startup() {
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::filesystem::path bare = build / "tools" / "terminal_bare";
    const std::filesystem::path disk = bench::installer_disk();
    const bench::TempDir copy("installer-bench-terminal-startup-");
    std::filesystem::copy(disk, copy.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy.path() / "DIR.DAT");
    std::vector<double> placify_ms;
    std::vector<double> placify_kib;
    std::vector<double> bare_ms;
    std::vector<double> bare_kib;
    for (int i = 0; i < kRuns; ++i) {
        const Startup ours = start_once(copy.path() / "PLACIFY.EXE", copy.path());
        const Startup least = start_once(bare, copy.path());
        placify_ms.push_back(ours.first_frame_ms);
        placify_kib.push_back(ours.max_rss_kib);
        bare_ms.push_back(least.first_frame_ms);
        bare_kib.push_back(least.max_rss_kib);
    }
    bench::report("terminal.startup.placify.first_frame", bench::median(placify_ms), "ms");
    bench::report("terminal.startup.bare.first_frame", bench::median(bare_ms), "ms");
    bench::report("terminal.startup.placify.max_rss", bench::median(placify_kib), "KiB");
    bench::report("terminal.startup.bare.max_rss", bench::median(bare_kib), "KiB");
}

const bench::Registration frames{"terminal.frames", frame_bytes};
const bench::Registration startups{"terminal.startup", startup};

}  // namespace
