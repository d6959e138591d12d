/*
 * Opens two kernel counters on a process, one for user-mode instructions and one for page faults,
 * and reads them back as optional figures. Both start disabled and are switched on by the
 * process's exec, so the object has to be built before that exec. A counter the kernel refuses is
 * kept as a negative descriptor, which reading turns into nullopt and closing skips.
 */
#include "bench/counters.h"

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace bench {

namespace {

int open_counter(pid_t pid, std::uint32_t type, std::uint64_t config, bool exclude_kernel) {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = type;
    attr.config = config;
    attr.disabled = 1;
    attr.enable_on_exec = 1;
    attr.inherit = 1;
    attr.exclude_kernel = exclude_kernel ? 1 : 0;
    attr.exclude_hv = 1;
    // No processor and no group is named (-1, -1), so the count follows the process across
    // processors and one counter's refusal leaves the other working.
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

std::optional<double> value_of(int fd) {
    std::uint64_t value = 0;
    if (fd < 0 || ::read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        return std::nullopt;
    }
    return static_cast<double>(value);
}

}  // namespace

ProcessCounters::ProcessCounters(pid_t pid)
    : instructions_(open_counter(pid, PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS, true)),
      page_faults_(open_counter(pid, PERF_TYPE_SOFTWARE, PERF_COUNT_SW_PAGE_FAULTS, false)) {}

ProcessCounters::~ProcessCounters() {
    close_all();
}

ProcessCounters::ProcessCounters(ProcessCounters&& other) noexcept
    : instructions_(std::exchange(other.instructions_, -1)),
      page_faults_(std::exchange(other.page_faults_, -1)) {}

ProcessCounters& ProcessCounters::operator=(ProcessCounters&& other) noexcept {
    if (this != &other) {
        // The descriptors held so far are closed first; overwriting them would leak both.
        close_all();
        instructions_ = std::exchange(other.instructions_, -1);
        page_faults_ = std::exchange(other.page_faults_, -1);
    }
    return *this;
}

void ProcessCounters::close_all() {
    for (int* fd : {&instructions_, &page_faults_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

ProcessCounters::Counts ProcessCounters::read() const {
    return {value_of(instructions_), value_of(page_faults_)};
}

}  // namespace bench
