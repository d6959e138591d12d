#pragma once

#include <sys/types.h>

#include <optional>

namespace bench {

// What a process and the children it starts have done so far, by the
// kernel's counters (perf_event_open): the instructions they ran in user
// mode, where the kernel lets the benchmark count them, and the page faults
// they took. Attached between the fork and the exec, counting from the exec
// on; a child's counts join when it ends.
class ProcessCounters {
  public:
    ProcessCounters() = default;
    explicit ProcessCounters(pid_t pid);
    ~ProcessCounters();
    ProcessCounters(ProcessCounters&& other) noexcept;
    ProcessCounters& operator=(ProcessCounters&& other) noexcept;
    ProcessCounters(const ProcessCounters&) = delete;
    ProcessCounters& operator=(const ProcessCounters&) = delete;

    struct Counts {
        std::optional<double> instructions;
        std::optional<double> page_faults;
    };
    Counts read() const;

  private:
    void close_all();

    int instructions_ = -1;
    int page_faults_ = -1;
};

}  // namespace bench
