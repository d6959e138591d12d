#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "tests/support/child_process.h"
#include "tests/support/env_guard.h"
#include "tests/support/error_of.h"
#include "tests/support/older_kernel.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CurrentFolderGuard;
using testing_support::EnvGuard;
using testing_support::error_of;
using testing_support::read_file;
using testing_support::write_file;

void make_script(const fs::path& file, const std::string& body) {
    write_file(file, "#!/bin/sh\n" + body);
    fs::permissions(file, fs::perms::owner_all);
}

// Every file below a folder whose name holds "marker", whatever its case.
std::vector<fs::path> markers_below(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().filename();
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        if (name.find("marker") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class CommandInterpreter : public ::testing::Test {
  protected:
    CommandInterpreter()
        : cwd_((fs::create_directories(c_ / "install"), c_ / "install")),
          drives_("DOS_DRIVES", "C=" + c_.path().string()) {
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        host_ = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c}, c_ / "install");
        // A recording interpreter: its arguments, one per line.
        make_script(c_ / "RECORD.COM", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                           (c_ / "args.txt").string() + "\necho \"$#\" >> " +
                                           (c_ / "args.txt").string() + "\nexit 7\n");
    }

    testing_support::TempFolder c_;
    CurrentFolderGuard cwd_;
    EnvGuard drives_;
    std::unique_ptr<dos::HostDos> host_;
};

TEST_F(CommandInterpreter, TheTailIsSlashCAndTheLineAsOneArgument) {
    EnvGuard comspec("COMSPEC", "C:\\RECORD.COM");
    EXPECT_EQ(host_->run_command("COPY DIR.DAT c:\\sentrivo\\DIR.DAT >>NUL:"), 7);
    EXPECT_EQ(read_file(c_ / "args.txt"), "/C COPY DIR.DAT c:\\sentrivo\\DIR.DAT >>NUL:\n1\n");
}

TEST_F(CommandInterpreter, WithoutComspecTheRootCommandComOfTheCurrentDrive) {
    EnvGuard comspec("COMSPEC", std::nullopt);
    fs::copy_file(c_ / "RECORD.COM", c_ / "command.com");
    EXPECT_EQ(host_->run_command("ECHO"), 7);
    EXPECT_EQ(read_file(c_ / "args.txt"), "/C ECHO\n1\n");
    fs::remove(c_ / "command.com");
    EXPECT_EQ(error_of([&] { host_->run_command("ECHO"); }), dos::err::kFileNotFound);
}

TEST_F(CommandInterpreter, LineLengthLimit) {
    EnvGuard comspec("COMSPEC", "C:\\RECORD.COM");
    std::string line124 = "COPY " + std::string(119, 'A');
    ASSERT_EQ(line124.size(), 124u);
    EXPECT_EQ(host_->run_command(line124), 7);
    EXPECT_EQ(read_file(c_ / "args.txt"), "/C " + line124 + "\n1\n");
    fs::remove(c_ / "args.txt");
    EXPECT_EQ(error_of([&] { host_->run_command(line124 + "A"); }), dos::err::kIllegalFunctionCall);
    EXPECT_EQ(error_of([&] { host_->run_command(std::string("A\0B", 3)); }),
              dos::err::kIllegalFunctionCall);
    EXPECT_FALSE(fs::exists(c_ / "args.txt"));
}

TEST_F(CommandInterpreter, InterpretersThatCannotRun) {
    fs::create_directories(c_ / "FOLDER.COM");
    for (std::string comspec :
         {"C:\\MISSING.COM", "C:\\FOLDER.COM", "C:\\NOPE\\COMMAND.COM", "NUL"}) {
        EnvGuard guard("COMSPEC", comspec);
        int number = error_of([&] { host_->run_command("ECHO"); });
        EXPECT_TRUE(number == dos::err::kFileNotFound || number == dos::err::kPathNotFound ||
                    number == dos::err::kBadFileName)
            << comspec << " " << number;
    }
}

TEST_F(CommandInterpreter, InterpretersTheHostCannotStart) {
    // Found and opened, refused by the exec: no execute permission, a file
    // that is no program, a script whose interpreter is missing.
    write_file(c_ / "PLAIN.COM", "#!/bin/sh\n");
    fs::permissions(c_ / "PLAIN.COM", fs::perms::owner_read | fs::perms::owner_write);
    write_file(c_ / "TEXT.COM", "not a program\n");
    fs::permissions(c_ / "TEXT.COM", fs::perms::owner_all);
    make_script(c_ / "ORPHAN.COM", "");
    write_file(c_ / "ORPHAN.COM", "#!/nonexistent/interpreter\n");
    const std::pair<std::string, int> cases[] = {
        {"C:\\PLAIN.COM", dos::err::kPathFileAccessError},
        {"C:\\TEXT.COM", dos::err::kBadFileMode},
        {"C:\\ORPHAN.COM", dos::err::kFileNotFound},
    };
    for (const auto& [comspec, number] : cases) {
        EnvGuard guard("COMSPEC", comspec);
        EXPECT_EQ(error_of([&] { host_->run_command("ECHO"); }), number) << comspec;
    }
}

// Where /proc is not mounted the interpreter is still started from the file
// that was opened. Hiding /proc needs a mount namespace of the test's own. The
// interpreter is the host's false, whose exit code 1 shows that it ran; a
// sanitized program cannot run without /proc.
TEST_F(CommandInterpreter, StartsWithoutProc) {
    constexpr int kNoNamespace = 200;
    const fs::path host_false = fs::exists("/bin/false") ? "/bin/false" : "/usr/bin/false";
    if (!fs::exists(host_false)) {
        GTEST_SKIP() << "no false program on this host";
    }
    fs::copy_file(host_false, c_ / "FALSE.COM");
    EnvGuard comspec("COMSPEC", "C:\\FALSE.COM");
    const int code = testing_support::run_in_child([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || fs::exists("/proc/self/fd")) {
            return kNoNamespace;
        }
        return host_->run_command("ECHO");
    });
    if (code == kNoNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own to hide /proc in";
    }
    EXPECT_EQ(code, 1);
}

// The signals ignored by the program in its own process as it is mended
// here (SIGPIPE and SIGXFSZ).
bool ignores_pipe_and_file_size(const std::string& status_line) {
    const unsigned long long mask =
        std::stoull(status_line.substr(status_line.find(':') + 1), nullptr, 16);
    const unsigned long long both = (1ULL << (SIGPIPE - 1)) | (1ULL << (SIGXFSZ - 1));
    return (mask & both) == both;
}

// The interpreter gets the actions of SIGPIPE and SIGXFSZ there were when the
// DOS services were set up, before the program ignored them for itself, which
// it goes on doing while the interpreter runs; a signal ignored from the start
// (nohup) stays ignored in the interpreter too.
TEST_F(CommandInterpreter, TheInterpreterGetsTheStartUpSignalActions) {
    make_script(c_ / "SIGNALS.COM", "grep SigIgn /proc/$$/status > " + (c_ / "child").string() +
                                        "\ngrep SigIgn /proc/$PPID/status > " +
                                        (c_ / "parent").string() + "\n");
    EnvGuard comspec("COMSPEC", "C:\\SIGNALS.COM");
    for (const bool ignored_at_start : {false, true}) {
        const int code = testing_support::run_in_child([&] {
            for (int signal_number : {SIGPIPE, SIGXFSZ}) {
                signal(signal_number, ignored_at_start ? SIG_IGN : SIG_DFL);
            }
            dos::Drive c;
            c.letter = 'C';
            c.host_root = c_.path();
            dos::HostDos host({c}, c_ / "install");
            for (int signal_number : {SIGPIPE, SIGXFSZ}) {
                signal(signal_number, SIG_IGN);  // as the program does for itself
            }
            return host.run_command("ECHO");
        });
        ASSERT_EQ(code, 0) << ignored_at_start;
        EXPECT_TRUE(ignores_pipe_and_file_size(read_file(c_ / "parent"))) << ignored_at_start;
        EXPECT_EQ(ignores_pipe_and_file_size(read_file(c_ / "child")), ignored_at_start)
            << read_file(c_ / "child");
    }
}

void on_signal(int /*signal_number*/) {}

// Whether a mask line of /proc/PID/status (SigIgn, SigBlk) holds the signal.
bool in_mask(const std::string& status_line, int signal_number) {
    const unsigned long long mask =
        std::stoull(status_line.substr(status_line.find(':') + 1), nullptr, 16);
    return (mask & (1ULL << (signal_number - 1))) != 0;
}

// The signals the program handles are named to the start of the interpreter,
// which gets them at their default action; one ignored from the start stays
// ignored beside them, and SIGPIPE gets its start-up action.
TEST_F(CommandInterpreter, HandledSignalsLeaveTheStartUpActionsAsTheyWere) {
    make_script(c_ / "SIGNALS.COM", "grep SigIgn /proc/$$/status > " + (c_ / "child").string());
    EnvGuard comspec("COMSPEC", "C:\\SIGNALS.COM");
    const int code = testing_support::run_in_child([&] {
        signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        signal(SIGPIPE, SIG_DFL);
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        dos::HostDos host({c}, c_ / "install");
        signal(SIGPIPE, SIG_IGN);
        sigset_t handled;
        sigemptyset(&handled);
        for (int signal_number : {SIGINT, SIGTERM, SIGUSR1}) {
            signal(signal_number, on_signal);
            sigaddset(&handled, signal_number);
        }
        host.add_handled_signals(handled);
        return host.run_command("ECHO");
    });
    ASSERT_EQ(code, 0);
    const std::string child = read_file(c_ / "child");
    EXPECT_TRUE(in_mask(child, SIGHUP)) << child;
    for (int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGUSR1}) {
        EXPECT_FALSE(in_mask(child, signal_number)) << signal_number << " " << child;
    }
}

// Records what the watch is told, and which of its signals this thread held
// back at each telling.
class RecordingWatch : public dos::ChildWatch {
  public:
    explicit RecordingWatch(const sigset_t& held) : ChildWatch(held) {}
    void started(pid_t child) override {
        started_ = child;
        held_at_start_ = all_held_now();
    }
    void ended(int signal_number) override {
        ended_by_ = signal_number;
        held_at_end_ = all_held_now();
    }

    pid_t started_ = 0;
    int ended_by_ = -1;
    bool held_at_start_ = false;
    bool held_at_end_ = false;

  private:
    bool all_held_now() const {
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
            if (sigismember(&held(), signal_number) == 1 && sigismember(&now, signal_number) != 1) {
                return false;
            }
        }
        return true;
    }
};

// The watch learns the interpreter's id while it runs and how it ended, both
// with its signals held back; the interpreter itself holds none of them back,
// so that Ctrl+C and a signal passed on reach it, and afterwards this thread
// holds them no more.
TEST_F(CommandInterpreter, TheWatchIsToldOfTheInterpreterWhileItRuns) {
    struct Case {
        const char* ending;
        int ended_by;
        int code;
    };
    const Case cases[] = {
        {"exit 3", 0, 3},
        {"kill -INT $$", SIGINT, 128 + SIGINT},
        {"kill -TERM $$", SIGTERM, 128 + SIGTERM},
    };
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&held, signal_number);
    }
    for (const Case& c : cases) {
        // bash keeps the signal mask it is started with (dash clears it). The
        // mask is read by bash itself: a command it starts could read it
        // while bash holds signals back around its own fork.
        write_file(c_ / "WATCHED.COM",
                   "#!/bin/bash\necho $$ > " + (c_ / "pid").string() +
                       "\nwhile IFS= read -r line; do case $line in SigBlk*) echo \"$line\" > " +
                       (c_ / "blocked").string() + ";; esac; done < /proc/$$/status\n" + c.ending +
                       "\n");
        fs::permissions(c_ / "WATCHED.COM", fs::perms::owner_all);
        EnvGuard comspec("COMSPEC", "C:\\WATCHED.COM");
        RecordingWatch watch(held);
        host_->watch_children(&watch);
        EXPECT_EQ(host_->run_command("ECHO"), c.code) << c.ending;
        host_->watch_children(nullptr);
        EXPECT_EQ(std::to_string(watch.started_) + "\n", read_file(c_ / "pid")) << c.ending;
        EXPECT_EQ(watch.ended_by_, c.ended_by) << c.ending;
        EXPECT_TRUE(watch.held_at_start_) << c.ending;
        EXPECT_TRUE(watch.held_at_end_) << c.ending;
        const std::string blocked = read_file(c_ / "blocked");
        EXPECT_EQ(blocked.rfind("SigBlk:", 0), 0u) << c.ending << " " << blocked;
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            EXPECT_FALSE(in_mask(blocked, signal_number)) << c.ending << " " << blocked;
        }
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        EXPECT_NE(sigismember(&now, SIGINT), 1) << c.ending;
    }
}

// A script's interpreter reads it by a name under /proc: without /proc it
// could not, and the script is reported as not started instead of running
// an interpreter that fails.
TEST_F(CommandInterpreter, AScriptWithoutProcIsNotStarted) {
    constexpr int kNoNamespace = 200;
    EnvGuard comspec("COMSPEC", "C:\\RECORD.COM");
    const int number = testing_support::run_in_child([&] {
        if (!testing_support::hide_proc()) {
            return kNoNamespace;
        }
        return error_of([&] { host_->run_command("ECHO"); });
    });
    if (number == kNoNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own to hide /proc in";
    }
    EXPECT_EQ(number, dos::err::kFileNotFound);
    EXPECT_FALSE(fs::exists(c_ / "args.txt"));
}

TEST_F(CommandInterpreter, ShellCharactersInATargetNeverRunAHostCommand) {
    // The real COMMAND.COM, inside the drive.
    fs::copy_file(COMMAND_COM, c_ / "COMMAND.COM");
    EnvGuard comspec("COMSPEC", "C:\\COMMAND.COM");
    write_file(c_ / "install/DIR.DAT", "C:\\\r\n");
    const std::string marker = (c_ / "marker").string();
    const std::string targets[] = {
        "C:\\A;touch " + marker,
        "C:\\A&touch " + marker,
        "C:\\A|touch " + marker,
        "C:\\$(touch " + marker + ")",
        "C:\\`touch " + marker + "`",
        "C:\\'; touch " + marker + "; '",
        "C:\\\"; touch " + marker + "; \"",
        "C:\\A&&touch${IFS}" + marker,
        "C:\\$(touch${IFS}marker)",
        "C:\\`touch${IFS}marker`",
    };
    for (const auto& target : targets) {
        std::string line = "COPY DIR.DAT " + target + "\\DIR.DAT >>NUL:";
        if (line.size() > 124) {
            ADD_FAILURE() << "too long for the test: " << line;
            continue;
        }
        host_->run_command(line);
        EXPECT_EQ(markers_below(c_.path()), std::vector<fs::path>{}) << line;
        EXPECT_FALSE(fs::exists(marker)) << line;
    }
}

}  // namespace
