#include "program/terminal_main.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/standard_descriptors.h"
#include "dos/child_watch.h"
#include "dos/form_program_note.h"
#include "dos/host_dos.h"
#include "program/start_up.h"
#include "terminal/terminal_backend.h"

namespace runtime::program {
namespace {

// The mark of a form program in its file (see form_program_note.h): a note
// in a section of its own, which the link puts in the program's note segment.
struct FormProgramNote {
    std::uint32_t name_size = sizeof dos::kFormProgramNoteOwner;
    std::uint32_t description_size = 0;
    std::uint32_t type = dos::kFormProgramNoteType;
    // Rounded up to a multiple of four, as ELF notes need: 9 bytes would take (9 + 3) / 4 * 4 =
    // 12. The padding stays zero, and name_size keeps the unpadded length.
    std::array<char, (sizeof dos::kFormProgramNoteOwner + 3) / 4 * 4> name{};
};

constexpr FormProgramNote form_program_note() {
    FormProgramNote note;
    for (std::size_t i = 0; i < sizeof dos::kFormProgramNoteOwner; ++i) {
        note.name[i] = dos::kFormProgramNoteOwner[i];
    }
    return note;
}

// No code refers to this object, so the used attribute is what keeps it in the program.
[[gnu::used, gnu::section(".note.sentrivox.form"),
  gnu::aligned(4)]] constexpr FormProgramNote kFormProgramNote = form_program_note();

// The terminal session is told of the command interpreter while it runs,
// so that the signals that end the program reach the interpreter too.
class InterpreterWatch : public dos::ChildWatch {
  public:
    explicit InterpreterWatch(terminal::TerminalBackend& backend)
        : ChildWatch(backend.signals_with_handlers()), backend_(backend) {}
    void started(pid_t child) override { backend_.child_started(child); }
    void ended(int signal_number) override { backend_.child_ended(signal_number); }

  private:
    terminal::TerminalBackend& backend_;
};

}  // namespace

int run_on_terminal(const std::function<int(Application&)>& run) {
    base::open_closed_standard_descriptors();
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        error_line("standard input and standard output must be a terminal");
        return 1;
    }
    const std::unique_ptr<dos::HostDos> dos = dos_from_environment();
    if (!dos) {
        return 1;
    }
    const terminal::TerminalCapabilities capabilities =
        terminal::TerminalCapabilities::from_terminfo(STDOUT_FILENO);
    if (capabilities.unusable) {
        error_line(*capabilities.unusable);
        return 1;
    }
    std::optional<terminal::TerminalBackend> backend;
    try {
        backend.emplace(STDIN_FILENO, STDOUT_FILENO, capabilities,
                        DisplayCharset::from_environment(capabilities.line_drawing_set));
    } catch (const std::exception& error) {
        error_line(std::string("cannot use the terminal: ") + error.what());
        return 1;
    }
    dos->add_handled_signals(backend->signals_with_handlers());
    InterpreterWatch interpreter_watch(*backend);
    dos->watch_children(&interpreter_watch);
    try {
        Application app(*backend, *dos);
        const int code = run(app);
        backend->release();
        return code;
    } catch (const std::exception& error) {
        // Nothing the program knows of; the terminal first, then the news.
        backend->release();
        error_line(std::string("internal error: ") + error.what());
        return 255;
    }
}

}  // namespace runtime::program
