#include "dos/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/host_io.h"
#include "base/unique_fd.h"
#include "dos/form_program_note.h"
#include "dos/handed_drives.h"
#include "dos/host_errors.h"
#include "dos/run_error.h"

namespace dos {
namespace {

int exit_code(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw_host_error(errno, HostOperation::Program);
        }
    }
    return exit_code(status);
}

// Waits for the child to end without reaping it, so that its id stays its
// own; the signal that ended it, 0 when it exited.
int wait_for_end(pid_t child) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) {
            throw_host_error(errno, HostOperation::Program);
        }
    }
    return info.si_code == CLD_EXITED ? 0 : info.si_status;
}

// Holds back a set of signals for as long as it lives.
class HeldSignals {
  public:
    explicit HeldSignals(const sigset_t& held) { ::pthread_sigmask(SIG_BLOCK, &held, &before_); }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // The signals held back before, which a child started meanwhile gets.
    const sigset_t& before() const { return before_; }

  private:
    sigset_t before_{};
};

bool is_script(std::string_view head) {
    return head.starts_with("#!");
}

bool is_script(int fd) {
    char header[2] = {};
    const ssize_t n = base::read_some_at(fd, header, sizeof header, 0);
    return is_script(std::string_view(header, n > 0 ? static_cast<std::size_t>(n) : 0));
}

// Starts the open program file in place of the process. A script's
// interpreter reads the script through the descriptor, which must then stay
// open across the exec; a program's is closed by it. Returns only when the
// exec fails, with errno set. Async-signal-safe.
void exec_file(int fd, bool script, char* const argv[], const HandedOnDrives& drives) {
    drives.keep_open_across_exec();
    if (script) {
        int flags = ::fcntl(fd, F_GETFD);
        ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    ::fexecve(fd, argv, drives.environment());
}

// An ELF binary or a "#!" script. Anything else is not a program the host
// can start: 54 "Bad file mode".
void check_header(int fd, std::string_view head) {
    if (!head.starts_with("\x7f"
                          "ELF") &&
        !is_script(head)) {
        throw RunError(err::kBadFileMode);
    }
    // Checked now, while the program can still report it: the exec would
    // refuse a file that may not be executed only after everything is closed.
    if (::faccessat(fd, "", X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
        throw_host_error(errno, HostOperation::Program);
    }
}

// Marks every descriptor above the standard three close-on-exec, so that the
// exec closes them and a failed exec leaves them as they were.
void close_on_exec_above_standard() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    // Older kernels: the open descriptors are listed in /proc.
    auto mark = [](int fd) {
        int flags = ::fcntl(fd, F_GETFD);
        if (fd > 2 && flags >= 0) {
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    };
    std::error_code ec;
    bool listed = false;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        mark(std::atoi(it->path().filename().c_str()));
        listed = true;
    }
    if (!listed) {
        long max = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (max > 0 ? max : 1024); ++fd) {
            mark(fd);
        }
    }
}

// The actions of a spawn, released with it.
class SpawnActions {
  public:
    SpawnActions() {
        if (int error = ::posix_spawn_file_actions_init(&actions_); error != 0) {
            throw_host_error(error, HostOperation::Program);
        }
    }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // Keeps the descriptor open across the exec: a duplication onto itself
    // clears its close-on-exec in the child only.
    void keep_open(int fd) {
        if (int error = ::posix_spawn_file_actions_adddup2(&actions_, fd, fd); error != 0) {
            throw_host_error(error, HostOperation::Program);
        }
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

// The attributes of a spawn, released with it: the signals the child gets
// back at their default action, and the signals it holds back.
class SpawnAttributes {
  public:
    SpawnAttributes(const StartUpSignals& signals, const sigset_t& mask) {
        if (int error = ::posix_spawnattr_init(&attributes_); error != 0) {
            throw_host_error(error, HostOperation::Program);
        }
        ::posix_spawnattr_setsigdefault(&attributes_, &signals.defaulted());
        ::posix_spawnattr_setsigmask(&attributes_, &mask);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
};

// Starts the open program file in a copy of this process, which holds back
// the signals of the mask; the copy's id. The exec failing is reported
// through the pipe, which the exec closes.
pid_t fork_and_exec(int fd, bool script, char* const argv[], const HandedOnDrives& drives,
                    const StartUpSignals& signals, const sigset_t& mask) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        throw_host_error(errno, HostOperation::Program);
    }
    base::UniqueFd report_read(report[0]);
    base::UniqueFd report_write(report[1]);
    pid_t child = ::fork();
    if (child < 0) {
        throw_host_error(errno, HostOperation::Program);
    }
    if (child == 0) {
        signals.set_defaults();
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        exec_file(fd, script, argv, drives);
        int error = errno;
        if (::write(report_write.get(), &error, sizeof error) < 0) {
            // Nothing more to tell: the exit code says the exec failed.
        }
        ::_exit(127);
    }
    report_write.reset();
    int error = 0;
    if (base::read_some(report_read.get(), &error, sizeof error) == sizeof error) {
        wait_for(child);
        throw_host_error(error, HostOperation::Program);
    }
    return child;
}

bool names_the_file(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A script started from its descriptor is handed to its interpreter by the
// name /dev/fd/N, which leads nowhere without /proc: then the interpreter
// could not read it.
bool interpreter_can_read_script(int fd) {
    return names_the_file(fd, "/dev/fd/" + std::to_string(fd));
}

// Starts the open program file as a child process; its id. The child shares
// this process's memory until its exec, which spares copying the page tables
// of the form program and the faults of its writes afterwards. The exec names
// the open file by its descriptor under /proc, so it starts the very file that
// was opened and checked. ENOENT means /proc is missing (or a script's
// interpreter is): a copy of the process then execs the descriptor itself,
// and reports what fails. The child gets the start-up actions of the signals
// this program ignores, and holds back the signals of the mask.
pid_t start_program(int fd, bool script, char* const argv[], const HandedOnDrives& drives,
                    const StartUpSignals& signals, const sigset_t& mask) {
    SpawnActions actions;
    const SpawnAttributes attributes(signals, mask);
    if (script) {
        // Its interpreter reads the script through the descriptor.
        actions.keep_open(fd);
    }
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    pid_t child = -1;
    const int error = ::posix_spawn(&child, by_descriptor.c_str(), actions.get(), attributes.get(),
                                    argv, drives.environment());
    if (error == ENOENT) {
        if (script && !interpreter_can_read_script(fd)) {
            throw RunError(err::kFileNotFound);
        }
        return fork_and_exec(fd, script, argv, drives, signals, mask);
    }
    if (error != 0) {
        throw_host_error(error, HostOperation::Program);
    }
    return child;
}

}  // namespace

int run_program(int fd, const std::filesystem::path& host_path, std::string argument,
                const DriveHandles& drives, const StartUpSignals& signals, ChildWatch* watch) {
    bool script = is_script(fd);
    std::string program = host_path.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    HandedOnDrives handed(drives);
    sigset_t none;
    sigemptyset(&none);
    const sigset_t& held_set = watch != nullptr ? watch->held() : none;
    pid_t child = -1;
    {
        const HeldSignals held(held_set);
        child = start_program(fd, script, argv, handed, signals, held.before());
        if (watch != nullptr) {
            watch->started(child);
        }
    }
    if (watch == nullptr) {
        return wait_for(child);
    }
    int signal_number = 0;
    try {
        signal_number = wait_for_end(child);
    } catch (const RunError&) {
        const HeldSignals held(held_set);
        watch->ended(0);
        throw;
    }
    const HeldSignals held(held_set);
    watch->ended(signal_number);
    return wait_for(child);
}

std::string read_program_head(int fd) {
    std::string head(kProgramHeadSize, '\0');
    const ssize_t n = base::read_some_at(fd, head.data(), head.size(), 0);
    if (n < 0) {
        throw_host_error(errno, HostOperation::Program);
    }
    head.resize(static_cast<std::size_t>(n));
    return head;
}

void check_program(int fd, std::string_view head) {
    check_header(fd, head);
    if (is_script(head) && !interpreter_can_read_script(fd)) {
        throw RunError(err::kFileNotFound);
    }
}

void replace_process(const ProgramFile& program) {
    if (!program.file || !*program.file) {
        throw RunError(err::kFileNotFound);
    }
    int fd = program.file->get();
    bool script = is_script(fd);
    HandedOnDrives drives(program.drive_roots);
    close_on_exec_above_standard();
    sigset_t none;
    sigset_t previous;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, &previous);
    std::string path = program.host_path.string();
    char* argv[] = {path.data(), nullptr};
    exec_file(fd, script, argv, drives);
    int error = errno;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    throw_host_error(error, HostOperation::Program);
}

}  // namespace dos
