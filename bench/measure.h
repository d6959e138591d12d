#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to);

template <class Work>
double seconds_of(Work&& work) {
    const auto start = Clock::now();
    work();
    return seconds_between(start, Clock::now());
}

double median(std::vector<double> values);

// How a figure grows with the size of its input, from the smallest to the
// largest size: the exponent k of value ~ size^k. 1 is linear growth, 0 none.
double growth_exponent(const std::vector<double>& sizes, const std::vector<double>& values);

// Where a temporary folder is made: in memory (/dev/shm) where the machine
// has it, else in the temporary folder; or in the temporary folder, on the
// file system a user's folders are on.
enum class TempBase { memory, temporary_folder };

// A folder of its own; removed with all it holds.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "installer-bench-",
                     TempBase base = TempBase::memory);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A fixed drive C: on the host folder.
dos::Drive drive_c(const std::filesystem::path& root);

// What a measurement run in a child process gave: its figures and how far its
// resident memory rose above what it had when the work began.
struct ChildResult {
    std::vector<double> figures;
    double peak_growth_kib = 0;
};

// Runs the work in a forked child, so that each measurement starts from the
// same heap and its peak memory is its own. A failure in the child is thrown
// here as std::runtime_error with its message.
ChildResult run_in_child(const std::function<std::vector<double>()>& work);

// The same in two steps, so that children run side by side: the child
// started, then its result waited for.
struct StartedChild {
    pid_t pid = -1;
    int fd = -1;
};
StartedChild start_in_child(const std::function<std::vector<double>()>& work);
ChildResult result_of(StartedChild child);

// The folder of the assembled installer: INSTALLER_DISK if set, else the
// folder "disk" beside the benchmark program's folder.
std::filesystem::path installer_disk();

}  // namespace bench
