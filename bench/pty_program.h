#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/counters.h"
#include "bench/measure.h"

struct VTerm;

namespace bench {

using Millis = std::chrono::milliseconds;

// What to start: the program with its arguments, the folder it starts in, and
// the variables set on top of the benchmark's own environment (an empty value
// removes the variable).
struct Command {
    std::vector<std::string> argv;
    std::filesystem::path directory;
    std::vector<std::pair<std::string, std::string>> environment;
    // The processors it may run on (none: any).
    std::vector<int> cpus;
};

// The command pinned to these processors.
Command pinned(Command command, const std::vector<int>& cpus);

// How a process ended: its wait status and when the benchmark saw the end.
struct Ending {
    int status = 0;
    Clock::time_point at;
};

// A program on an 80 x 25 pseudo-terminal of its own, in a session and
// process group of its own. Every byte it writes is kept with the time its
// read brought it, and goes through a terminal emulator (libvterm) that
// follows the cursor and answers the program's queries at once, as the
// terminal a user sits at does (the cursor position report above all). Every wait has a time-out
// and throws std::runtime_error when it passes, or when the program ends before what was waited for
// came; the destructor ends the whole process group and reaps the program.
//
// With a link rate, a relay stands between the terminal and the emulator as
// a serial line does: it carries at most that many bytes a second each way,
// a few bytes at a time, and takes the program's output only as fast as the
// line carries it, so that the program's writes wait in the terminal.
class PtyProgram {
  public:
    explicit PtyProgram(Command command, int link_bytes_per_second = 0);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // When the forked child was let go on to its exec (after the counters
    // were attached to it).
    Clock::time_point started() const { return started_; }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    std::size_t size() const { return output_.size(); }
    // When the byte at this offset of the output arrived.
    Clock::time_point arrival(std::size_t offset) const;
    Clock::time_point last_arrival() const;

    // Reads until the text is in the output at or after `from`; its offset.
    std::size_t wait_for(std::string_view text, std::size_t from = 0, Millis timeout = kTimeout);
    // Reads until the output has more than `from` bytes.
    void wait_output(std::size_t from, Millis timeout = kTimeout);
    // Reads until no byte has come for `quiet`.
    void wait_quiet(Millis quiet, Millis timeout = kTimeout);
    // Writes the bytes whole, reading the output meanwhile, so that a program
    // that writes while it reads cannot stall the write; the time just before
    // the first write.
    Clock::time_point send(std::string_view bytes, Millis timeout = kTimeout);

    // Keeps the terminal and the link going until that time.
    void run_until(Clock::time_point until);

    // The processor time the program has had so far (the kernel's
    // schedstat), read while it runs.
    double cpu_ms_now() const;

    // The peak resident memory of the program so far (the kernel's VmHWM),
    // read while it runs. The kernel's ru_maxrss would also count the copy
    // of the benchmark that the fork made before the program started.
    double peak_kib_now() const;

    // The instructions and page faults of the program (and of the children
    // it started that have ended) so far.
    ProcessCounters::Counts counts_now() const { return counters_.read(); }

    // Waits until the program ends on its own.
    Ending wait_end(Millis timeout = kTimeout);
    // Ends the program and its process group (SIGTERM, then SIGKILL after a
    // grace time) and reaps it; the ending as it was if it had already ended.
    Ending end();

    static constexpr Millis kTimeout{20'000};

  private:
    // One poll of the terminal and of the program's end, at most `wait`
    // long; reads what is there. False when nothing arrived.
    bool read_once(Millis wait);
    // The same in a wait the benchmark's user may stop.
    bool read_unless_stopped(Millis wait);
    // What the terminal answers to the bytes that came, written back.
    void answer_queries(const char* bytes, std::size_t size);
    bool reap();
    // The output that came, to the emulator: kept with its time, and the
    // terminal's answers written back.
    void take(const char* bytes, std::size_t size);
    // The direct terminal, without a link.
    bool read_direct(Millis wait);
    // Through the link.
    bool read_through_link(Millis wait);
    [[noreturn]] void fail(const std::string& what) const;

    std::string name_;
    Clock::time_point started_;
    int master_ = -1;
    int pidfd_ = -1;
    pid_t pid_ = -1;
    bool hung_up_ = false;
    std::optional<Ending> ending_;
    std::string output_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::unique_ptr<VTerm, void (*)(VTerm*)> terminal_;
    ProcessCounters counters_;
    // After each read: the output's size and the time.
    std::vector<std::pair<std::size_t, Clock::time_point>> reads_;

    // Bytes on the line of the link, and when they land.
    struct Wire {
        std::string bytes;
        Clock::time_point lands;
    };
    int link_rate_ = 0;
    Wire from_program_;
    Wire to_program_;
    // Input waiting for the line.
    std::string input_;
};

// A whole process run without a terminal (standard input, output and error
// on /dev/null): the seconds from its start (the forked child let go on to
// its exec) until the kernel reports its end.
// Throws std::runtime_error when the program cannot be started, does not end
// within the time-out, or exits other than with 0.
double run_process(const Command& command, Millis timeout = PtyProgram::kTimeout);

// The same run: its seconds and the processor time of the process (user and
// system, as the kernel counts them at its end).
struct ProcessRun {
    double seconds = 0;
    double cpu_seconds = 0;
    // The kernel's counts at its end: instructions where it lets them be
    // counted, page faults (minor and major, of its rusage).
    std::optional<double> instructions;
    double page_faults = 0;
};
ProcessRun run_process_timed(const Command& command, Millis timeout = PtyProgram::kTimeout);

// The same run, traced: the peak resident memory of the program (VmHWM) as
// it stands when the program exits, read while the kernel holds the process
// at its exit. The trace costs time, so this run is not timed.
double peak_kib_at_exit(const Command& command, Millis timeout = PtyProgram::kTimeout);

// Returns the benchmark's unused heap to the system: a forked child's peak
// memory counts what it shares with the benchmark at the fork.
void shed_memory();

}  // namespace bench
