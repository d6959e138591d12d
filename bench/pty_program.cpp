/*
 * Starts programs for the benchmarks, either on a pseudo-terminal that is read and answered as a
 * user's terminal would be, or on /dev/null and run to their end. In both cases the child is
 * forked, held on a pipe while its counters are attached, and let go when the parent closes the
 * write end. After that the waits of PtyProgram keep calling one step, read_once, which collects
 * output with its time, feeds the emulator, sends its answers back and reaps the program when its
 * pidfd reports the end. With a link rate that step moves bytes over two timed wires, and send()
 * queues its bytes for it. hung_up_ (the terminal has closed) and ending_ (the process has been
 * reaped) are set separately, and either can come first.
 */
#include "bench/pty_program.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "bench/bench.h"

namespace bench {

namespace {

// end() sends SIGKILL this long after its SIGTERM. kKillTime counts on from there, so end() gives
// up 1,000 + 5,000 = 6,000 ms after the SIGTERM.
constexpr Millis kGraceTime{1'000};
constexpr Millis kKillTime{5'000};

// A forked child waits here until the benchmark has attached its counters:
// until the other end of the pipe is closed.
void wait_for_release(int release) {
    char byte = 0;
    // No byte is ever sent: the read returns 0 once the last copy of the write end is closed. The
    // child must therefore close its own copy before it comes here, or it would wait for itself.
    while (read(release, &byte, 1) < 0 && errno == EINTR) {
    }
    close(release);
}

// Runs in the forked child. It leaves by _exit, so that the benchmark's exit handlers do not run
// and its buffered output is not flushed a second time. Status 126 means the folder could not be
// entered, 127 that the exec failed; fail() looks for 127.
[[noreturn]] void exec_command(const Command& command) {
    if (chdir(command.directory.c_str()) != 0) {
        _exit(126);
    }
    // An empty list leaves the affinity inherited from the benchmark.
    if (!command.cpus.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int cpu : command.cpus) {
            CPU_SET(cpu, &set);
        }
        sched_setaffinity(0, sizeof set, &set);
    }
    for (const auto& [name, value] : command.environment) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // Closes every descriptor from 3 up, so that the program holds no pipe or terminal of the
    // benchmark's; standard input, output and error stay.
    close_range(3, ~0U, 0);
    // An ignored signal and the signal mask both survive an exec, so they are put back to their
    // defaults here, whatever the benchmark has set for itself.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The pointers lead into command.argv, which outlives the exec. execvp needs the null pointer
    // at the end of the array.
    std::vector<char*> args;
    args.reserve(command.argv.size() + 1);
    for (const auto& arg : command.argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// The terminal declares the speed of the line it stands on, as a serial line
// does: 9600 baud for the slow link's 960 bytes a second (ten bits a byte).
// Programs that pace their output by it (curses does, and so do ours) see
// the same declaration.
void declare_line_speed(int bytes_per_second) {
    constexpr int kBitsPerByte = 10;
    // A rate of 960 gives 9600 and goes on; every other rate, 0 for no link included, leaves the
    // terminal's speed as it is.
    if (bytes_per_second * kBitsPerByte != 9600) {
        return;
    }
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) == 0 && cfsetospeed(&modes, B9600) == 0 &&
        cfsetispeed(&modes, B9600) == 0) {
        tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
    }
}

// A pidfd becomes readable when its process ends, so one poll can watch the terminal and the
// program's end together. The child must not have been reaped yet, or its number could belong to
// another process.
int open_pidfd(pid_t pid) {
    const auto fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "pidfd_open");
    }
    return fd;
}

// Reads the VmHWM line: "VmHWM:   5120 kB" gives 5120, since strtod starts after the six
// characters of the label, skips the blanks and stops at the unit. The result is 0 when the
// process is gone or has given up its memory, as it has once it is a zombie.
double peak_kib_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::strtod(line.c_str() + 6, nullptr);
        }
    }
    return 0;
}

// poll takes a negative time as "wait for ever", so a wait that has already passed becomes 0. The
// upper bound keeps the value well inside an int.
int poll_ms(Millis wait) {
    return static_cast<int>(std::clamp<Millis::rep>(wait.count(), 0, 60'000));
}

// Reaps every child that has ended and that nobody waits for: the orphans of
// a program's process group come to the benchmark, which is their subreaper.
void reap_orphans() {
    // waitpid gives 0 when children remain but none has ended, and -1 when there are none; both
    // stop the loop. It takes the status of any ended child, so callers reap their own program
    // first.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

void shed_memory() {
    malloc_trim(0);
}

// Works on its own copy, so the caller's command stays as it was. The list replaces the processors
// set before; it is not added to them.
Command pinned(Command command, const std::vector<int>& cpus) {
    command.cpus = cpus;
    return command;
}

namespace {

// The pipe a forked child waits on: its read end and its write end.
std::array<int, 2> release_pipe() {
    std::array<int, 2> fds{};
    // Close-on-exec keeps the ends out of an exec'd program: a stray copy of the write end would
    // hold the waiting child back.
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    return fds;
}

}  // namespace

// An empty argv throws from at(0) before anything is started. The emulator is made ahead of the
// fork, so a failure there leaves no child behind.
PtyProgram::PtyProgram(Command command, int link_bytes_per_second)
    : name_(command.argv.at(0)),
      terminal_(vterm_new(25, 80), vterm_free),
      link_rate_(link_bytes_per_second) {
    if (!terminal_) {
        throw std::runtime_error("cannot make the terminal emulator");
    }
    vterm_set_utf8(terminal_.get(), 1);
    // The state layer is what follows the cursor and produces the answers to queries; it is reset
    // before the first input.
    vterm_state_reset(vterm_obtain_state(terminal_.get()), 1);
    shed_memory();
    winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    const auto release = release_pipe();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
        close(release[0]);
        close(release[1]);
        throw std::system_error(errno, std::generic_category(), "forkpty");
    }
    if (pid_ == 0) {
        close(release[1]);
        wait_for_release(release[0]);
        declare_line_speed(link_rate_);
        exec_command(command);
    }
    close(release[0]);
    // The order matters: counters first, then the clock, then the release. Counting thus covers
    // the whole exec, and the time of attaching stays out of the measured time.
    counters_ = ProcessCounters(pid_);
    started_ = Clock::now();
    close(release[1]);
    // A constructor that throws gets no destructor call, so the child and the terminal are cleaned
    // up by hand here.
    try {
        pidfd_ = open_pidfd(pid_);
    } catch (...) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
        throw;
    }
    // Close-on-exec keeps the master out of programs started later. Non-blocking mode is what lets
    // send() see a full input as EAGAIN and turn to reading instead.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    output_.reserve(1 << 16);
}

PtyProgram::~PtyProgram() {
    try {
        end();
    } catch (...) {
        // A destructor keeps going: the group has had its SIGKILL.
    }
    // The descriptors go only after end(), which still polls both.
    close(master_);
    close(pidfd_);
    reap_orphans();
}

// Each entry of reads_ holds the output's size after a read, so the sizes rise and can be searched
// by halves for the first one above the offset. Reads of 10 and then 5 bytes leave 10 and 15:
// offset 9 belongs to the first, offset 10 to the second, and offset 15 fails.
Clock::time_point PtyProgram::arrival(std::size_t offset) const {
    const auto read = std::upper_bound(
        reads_.begin(), reads_.end(), offset,
        [](std::size_t wanted, const auto& entry) { return wanted < entry.first; });
    if (read == reads_.end()) {
        fail("no byte at offset " + std::to_string(offset));
    }
    return read->second;
}

// Before any output this is the start time.
Clock::time_point PtyProgram::last_arrival() const {
    return reads_.empty() ? started_ : reads_.back().second;
}

bool PtyProgram::read_once(Millis wait) {
    return link_rate_ > 0 ? read_through_link(wait) : read_direct(wait);
}

// The size is recorded after the append, as arrival() expects. The time is taken before the
// emulator runs, so its work does not count into the arrival.
void PtyProgram::take(const char* bytes, std::size_t size) {
    output_.append(bytes, size);
    reads_.emplace_back(output_.size(), Clock::now());
    answer_queries(bytes, size);
}

bool PtyProgram::read_direct(Millis wait) {
    // poll skips an entry whose descriptor is -1. Without that, a hung-up terminal or an ended
    // program would stay ready and wake every poll at once.
    std::array<pollfd, 2> fds{{{.fd = hung_up_ ? -1 : master_, .events = POLLIN, .revents = 0},
                               {.fd = ending_ ? -1 : pidfd_, .events = POLLIN, .revents = 0}}};
    if (poll(fds.data(), fds.size(), poll_ms(wait)) < 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "poll");
    }
    bool arrived = false;
    if (fds[0].revents != 0) {
        // One read per call, of at most the buffer's 65,536 bytes; what is left makes the next
        // poll return at once.
        const ssize_t n = read(master_, buffer_.data(), buffer_.size());
        if (n > 0) {
            take(buffer_.data(), static_cast<std::size_t>(n));
            arrived = true;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // EIO: every holder of the terminal's other side has closed it.
            hung_up_ = true;
        }
    }
    if (fds[1].revents != 0) {
        reap();
    }
    return arrived;
}

namespace {

// A serial line's bytes go a few at a time: the lag of a byte is at most
// the time of this many.
constexpr std::size_t kLinkChunk = 4;

void write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
    }
}

// ppoll refuses a negative time, so a moment already passed becomes zero. Nanoseconds are kept
// because a link's landings fall between whole milliseconds; 1.5 s becomes 1 and 500,000,000.
timespec timespec_of(Clock::duration wait) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::max(wait, Clock::duration::zero()))
                        .count();
    return {.tv_sec = static_cast<time_t>(ns / 1'000'000'000),
            .tv_nsec = static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

// Each wire carries one chunk at a time, and `lands` is when its last byte is through. A pass
// sleeps until the next event, delivers what has landed, then loads the freed wires. At 960 bytes
// a second a byte takes about 1.04 ms and a chunk of four about 4.17 ms. The result is true when a
// chunk lands, not when it is taken from the program.
bool PtyProgram::read_through_link(Millis wait) {
    const auto per_byte = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / link_rate_));
    auto now = Clock::now();
    auto until = now + wait;
    // Sleep no longer than the next landing, even if the caller allows more.
    for (const Wire* wire : {&from_program_, &to_program_}) {
        if (!wire->bytes.empty()) {
            until = std::min(until, wire->lands);
        }
    }
    // Input waits and its wire is free: do not sleep, load it in this pass.
    if (to_program_.bytes.empty() && !input_.empty()) {
        until = now;
    }
    // While a chunk is still on the wire the terminal is not polled. The program's further output
    // stays in the terminal, which is how the slow line holds the program back.
    std::array<pollfd, 2> fds{{{.fd = hung_up_ || !from_program_.bytes.empty() ? -1 : master_,
                                .events = POLLIN,
                                .revents = 0},
                               {.fd = ending_ ? -1 : pidfd_, .events = POLLIN, .revents = 0}}};
    const timespec timeout = timespec_of(until - now);
    if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "ppoll");
    }
    now = Clock::now();
    // A line carries its bytes back to back: bytes that already wait when
    // the line frees go on from that moment, not from when this loop wakes
    // up to see it, or every chunk would add the loop's own latency.
    const auto start_of = [now](const std::optional<Clock::time_point>& freed) {
        return freed ? *freed : now;
    };
    bool arrived = false;
    std::optional<Clock::time_point> from_program_freed;
    // This goes before the input wire is loaded, because take() may queue the emulator's answers
    // in input_, and they can then leave in the same pass.
    if (!from_program_.bytes.empty() && now >= from_program_.lands) {
        const std::string landed = std::move(from_program_.bytes);
        from_program_.bytes.clear();
        take(landed.data(), landed.size());
        arrived = true;
        from_program_freed = from_program_.lands;
    }
    std::optional<Clock::time_point> to_program_freed;
    if (!to_program_.bytes.empty() && now >= to_program_.lands) {
        write_whole(master_, to_program_.bytes);
        to_program_.bytes.clear();
        to_program_freed = to_program_.lands;
    }
    // A chunk that landed at 10.0 ms but was noticed at 10.3 ms is followed by one that lands at
    // 14.17 ms, not 14.47 ms.
    if (to_program_.bytes.empty() && !input_.empty()) {
        const std::size_t n = std::min(kLinkChunk, input_.size());
        to_program_ = {input_.substr(0, n),
                       start_of(to_program_freed) + per_byte * static_cast<long>(n)};
        input_.erase(0, n);
    }
    // The terminal was not polled while the wire was busy, so a wire just freed tries a read
    // regardless; EAGAIN then means that nothing was waiting. Since reads happen only with an
    // empty wire, hung_up_ is set after the last chunk has been delivered.
    if (from_program_.bytes.empty() && !hung_up_ && (fds[0].revents != 0 || from_program_freed)) {
        const ssize_t n = read(master_, buffer_.data(), kLinkChunk);
        if (n > 0) {
            from_program_ = {std::string(buffer_.data(), static_cast<std::size_t>(n)),
                             start_of(from_program_freed) + per_byte * static_cast<long>(n)};
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            hung_up_ = true;
        }
    }
    if (fds[1].revents != 0) {
        reap();
    }
    return arrived;
}

void PtyProgram::run_until(Clock::time_point until) {
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        // Rounding up keeps a rest of 0.3 ms from becoming a wait of 0, which would spin. The
        // waits below round up for the same reason.
        read_unless_stopped(std::chrono::ceil<Millis>(until - now));
    }
}

void PtyProgram::answer_queries(const char* bytes, std::size_t size) {
    vterm_input_write(terminal_.get(), bytes, size);
    std::array<char, 256> answer{};
    for (std::size_t n;
         (n = vterm_output_read(terminal_.get(), answer.data(), answer.size())) > 0;) {
        // Over a link the answer queues behind input already waiting and takes its share of the
        // line.
        if (link_rate_ > 0) {
            input_.append(answer.data(), n);
            continue;
        }
        // The answer is short; a program that does not read its input loses it.
        if (write(master_, answer.data(), n) < 0) {
            return;
        }
    }
}

// end() calls read_once directly, so ending a program does not go through this stop check.
bool PtyProgram::read_unless_stopped(Millis wait) {
    stop_if_asked();
    return read_once(wait);
}

// The program has ended: the rest of its process group goes with it, then
// the program is reaped.
bool PtyProgram::reap() {
    if (ending_) {
        return true;
    }
    // Taken before the kill and the wait, so their cost stays out of the recorded end.
    const auto seen = Clock::now();
    siginfo_t info{};
    // WNOWAIT leaves the ended program unreaped, so its number, which is also its group's, cannot
    // be reused before the kill below. With WNOHANG a running program leaves si_pid at the 0 it
    // was set to.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0) {
        return false;
    }
    kill(-pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) {
        throw std::system_error(errno, std::generic_category(), "wait4");
    }
    ending_ = Ending{.status = status, .at = seen};
    return true;
}

// The output is searched before the hang-up and the deadline are checked, so text that came with
// the last read still counts.
std::size_t PtyProgram::wait_for(std::string_view text, std::size_t from, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    for (std::size_t scanned = from;;) {
        if (const auto found = output_.find(text, scanned); found != std::string::npos) {
            return found;
        }
        if (output_.size() >= text.size()) {
            // Skips what cannot begin a match any more. With 100 bytes searched for a text of 5,
            // the next search starts at 96: a match may begin in the last 4 bytes and end in the
            // next read.
            scanned = std::max(scanned, output_.size() - text.size() + 1);
        }
        // The hang-up decides here, not ending_: output can still wait in the terminal after the
        // program has been reaped.
        if (hung_up_) {
            fail("ended before \"" + std::string(text) + "\" came");
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            fail("\"" + std::string(text) + "\" did not come in time");
        }
        read_unless_stopped(std::chrono::ceil<Millis>(deadline - now));
    }
}

void PtyProgram::wait_output(std::size_t from, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (output_.size() <= from) {
        if (hung_up_) {
            fail("ended before it answered");
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            fail("did not answer in time");
        }
        read_unless_stopped(std::chrono::ceil<Millis>(deadline - now));
    }
}

// Silence is counted from the call, not from the last byte before it. A terminal that hangs up
// counts as quiet, and quiet reached by the deadline wins over the time-out.
void PtyProgram::wait_quiet(Millis quiet, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    auto silent_since = Clock::now();
    while (!hung_up_) {
        const auto now = Clock::now();
        if (now - silent_since >= quiet) {
            return;
        }
        if (now >= deadline) {
            fail("did not fall silent in time");
        }
        if (read_unless_stopped(
                std::chrono::ceil<Millis>(std::min(silent_since + quiet, deadline) - now))) {
            silent_since = Clock::now();
        }
    }
}

Clock::time_point PtyProgram::send(std::string_view bytes, Millis timeout) {
    if (link_rate_ > 0) {
        if (hung_up_ || ending_) {
            fail("ended while its input was written");
        }
        // Nothing is written yet: the bytes leave in later reads, so the caller must go on waiting
        // or running, and the time returned is when they were queued.
        input_ += bytes;
        return Clock::now();
    }
    const auto deadline = Clock::now() + timeout;
    std::optional<Clock::time_point> first;
    while (!bytes.empty()) {
        if (hung_up_ || ending_) {
            fail("ended while its input was written");
        }
        if (Clock::now() >= deadline) {
            fail("did not take its input in time");
        }
        // Kept from the first attempt, even if that one finds the input full.
        if (!first) {
            first = Clock::now();
        }
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "write to the terminal");
        }
        // Its input is full: take its output while it reads.
        pollfd fd{.fd = master_, .events = POLLOUT, .revents = 0};
        // Asks without waiting whether there is room; if there is none, output is read for up to 1
        // ms before the next try.
        if (poll(&fd, 1, 0) == 0) {
            read_unless_stopped(Millis(1));
        }
    }
    return first.value_or(Clock::now());
}

// The first number in schedstat is the time on a processor in nanoseconds: 2,500,000 gives 2.5 ms.
// Once the program is reaped the file is gone and this fails.
double PtyProgram::cpu_ms_now() const {
    std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = 0;
    if (!(schedstat >> ns)) {
        fail("has no processor time to read");
    }
    return ns / 1e6;
}

double PtyProgram::peak_kib_now() const {
    return peak_kib_of(pid_);
}

// Output is read while waiting, since a program blocked on a full terminal would not reach its
// end.
Ending PtyProgram::wait_end(Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!ending_) {
        const auto now = Clock::now();
        if (now >= deadline) {
            fail("did not end in time");
        }
        read_unless_stopped(std::chrono::ceil<Millis>(deadline - now));
    }
    return *ending_;
}

Ending PtyProgram::end() {
    if (ending_) {
        return *ending_;
    }
    // The negative number addresses the whole group. forkpty made the child a session leader, so
    // its group has the number of its pid.
    kill(-pid_, SIGTERM);
    const auto start = Clock::now();
    bool killed = false;
    // read_once may reap the program too; reap() then finds ending_ set and ends the loop.
    while (!reap()) {
        const auto waited = Clock::now() - start;
        if (!killed && waited >= kGraceTime) {
            kill(-pid_, SIGKILL);
            killed = true;
        }
        if (waited >= kGraceTime + kKillTime) {
            fail("did not end even when killed");
        }
        // Keep its output flowing, so that it can write its last bytes.
        read_once(Millis(10));
    }
    return *ending_;
}

// An exit status of 127 is how exec_command reports a failed exec, so it replaces whatever the
// caller was waiting for.
void PtyProgram::fail(const std::string& what) const {
    if (ending_ && WIFEXITED(ending_->status) && WEXITSTATUS(ending_->status) == 127) {
        throw std::runtime_error(name_ + " could not be started");
    }
    throw std::runtime_error(name_ + " " + what + " (" + std::to_string(output_.size()) +
                             " bytes of output)");
}

namespace {

// Starts the command in a process group of its own without a terminal, its
// counters attached; the time it was let go on to its exec.
struct Started {
    pid_t pid = -1;
    Clock::time_point at;
    ProcessCounters counters;
};

Started start_process(const Command& command, bool traced) {
    stop_if_asked();
    shed_memory();
    const auto release = release_pipe();
    const pid_t pid = fork();
    if (pid < 0) {
        close(release[0]);
        close(release[1]);
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        close(release[1]);
        wait_for_release(release[0]);
        // Parent and child both set the group, so it exists whichever runs first, and kill(-pid)
        // reaches it from the moment start_process returns.
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // With this the exec stops the child with a SIGTRAP, the first stop that peak_kib_at_exit
        // handles.
        if (traced) {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        }
        exec_command(command);
    }
    setpgid(pid, pid);
    close(release[0]);
    Started started{pid, {}, ProcessCounters(pid)};
    started.at = Clock::now();
    close(release[1]);
    return started;
}

// The message shows the raw wait status: an exit with 1 appears as 256.
void check_success(const Command& command, int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command.argv.at(0) + " failed with status " +
                                 std::to_string(status));
    }
}

}  // namespace

double run_process(const Command& command, Millis timeout) {
    return run_process_timed(command, timeout).seconds;
}

ProcessRun run_process_timed(const Command& command, Millis timeout) {
    const Started started = start_process(command, false);
    const pid_t pid = started.pid;
    const int pidfd = open_pidfd(pid);
    pollfd fd{.fd = pidfd, .events = POLLIN, .revents = 0};
    const bool ended = poll(&fd, 1, poll_ms(timeout)) > 0;
    // The end is stamped before the cleanup below, which is not part of the run.
    const auto end = Clock::now();
    close(pidfd);
    // Sent in either case: it ends a program that ran out of time, and what an ended one left in
    // its group. The program is not reaped until wait4, so the number is still its own, and a
    // status it already has does not change.
    kill(-pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    reap_orphans();
    // Thrown only now, so that a time-out leaves no process behind.
    if (!ended) {
        throw std::runtime_error(command.argv.at(0) + " did not end in time");
    }
    check_success(command, status);
    const auto cpu = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {.seconds = seconds_between(started.at, end),
            .cpu_seconds = cpu(usage.ru_utime) + cpu(usage.ru_stime),
            .instructions = started.counters.read().instructions,
            .page_faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt)};
}

double peak_kib_at_exit(const Command& command, Millis timeout) {
    const pid_t pid = start_process(command, true).pid;
    const auto deadline = Clock::now() + timeout;
    double peak_kib = 0;
    int status = 0;
    for (;;) {
        // Asks without blocking, every 200 microseconds, so that the deadline is also noticed
        // while the program runs.
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == 0) {
            if (Clock::now() >= deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                throw std::runtime_error(command.argv.at(0) + " did not end in time");
            }
            usleep(200);
            continue;
        }
        if (got < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        // Stopped: after the exec, at the exit, or by a signal it is given.
        int signal = 0;
        // An event stop carries its event above the signal: SIGTRAP is 5 and the exit event 6, so
        // the shifted status is 0x605. The process still has its memory at this point, so VmHWM
        // can be read.
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            // Until this is set, a plain SIGTRAP is taken for the stop after the exec: the options
            // are set and the signal is not passed on.
            peak_kib = peak_kib_of(pid);
        } else if (WSTOPSIG(status) == SIGTRAP && peak_kib == 0) {
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
        } else {
            // Other signals are handed on with PTRACE_CONT, so the program gets them as it would
            // without the trace.
            signal = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, signal);
    }
    reap_orphans();
    // A failed exec exits with 127 before the exit event was asked for, so it is reported here and
    // not as a peak of 0.
    check_success(command, status);
    return peak_kib;
}

}  // namespace bench
