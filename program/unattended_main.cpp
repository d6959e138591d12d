#include "program/unattended_main.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/standard_descriptors.h"
#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "program/start_up.h"

namespace runtime::program {
namespace {

// The display of a program that nobody watches: nothing is shown and no input
// ever comes. What the forms draw stays in the application's screen buffer.
class NoScreen final : public Backend {
  public:
    void present(const ScreenBuffer& /*screen*/) override {}
    std::optional<Event> wait_event() override { return std::nullopt; }
    void suspend() override {}
    void resume() override {}
    void hand_over(NextProgram /*next*/, const ScreenBuffer& /*last_frame*/) override {}
    void release() override {}
};

// A message as one line: its line breaks (CR LF, a lone CR or LF) become
// blanks.
std::string one_line(std::string_view message) {
    std::string line;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
            ++i;
        }
        line += message[i] == '\r' || message[i] == '\n' ? ' ' : message[i];
    }
    return line;
}

}  // namespace

bool unattended_requested() {
    const char* setting = std::getenv("INSTALLER_UNATTENDED");
    return setting != nullptr && std::string_view(setting) == "1";
}

int run_unattended(const std::function<int(Application&)>& run) {
    base::open_closed_standard_descriptors();
    const std::unique_ptr<dos::HostDos> dos = dos_from_environment();
    if (!dos) {
        return 1;
    }
    // As on the terminal, a write beyond the file-size limit or into a pipe
    // nobody reads fails and is reported instead of ending the program. The
    // DOS services took the actions they had at start-up first, to give them
    // back to the programs they start.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return run_unattended_on(*dos, run);
}

int run_unattended_on(dos::Services& dos, const std::function<int(Application&)>& run) {
    NoScreen no_screen;
    try {
        Application app(no_screen, dos);
        app.set_message_outlet([](std::string_view message) { error_line(one_line(message)); });
        return run(app);
    } catch (const ProgramEnd& end) {
        return end.exit_code;
    } catch (const dos::RunError& error) {
        error_line(error.what());
        return kExitChainFailed;
    } catch (const std::exception& error) {
        error_line(std::string("internal error: ") + error.what());
        return 255;
    } catch (...) {
        error_line("internal error");
        return 255;
    }
}

}  // namespace runtime::program
