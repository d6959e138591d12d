#pragma once

#include <string>
#include <vector>

namespace bench {

// The processors the measured programs are pinned to: the `count` least
// busy over a short look at /proc/stat.
std::vector<int> quietest_cpus(int count);

// "CPUs 3, 7".
std::string cpus_text(const std::vector<int>& cpus);

// The machine's load over a measurement, from its start: the load average
// (/proc/loadavg) and how busy each pinned processor was (/proc/stat).
class LoadWatch {
  public:
    explicit LoadWatch(std::vector<int> cpus);
    // "load 1.02 0.87 0.66; CPU 3 12% busy, CPU 7 9%", as it stands now.
    std::string text() const;

  private:
    struct Ticks {
        long long busy = 0;
        long long total = 0;
    };
    static std::vector<Ticks> read_ticks(const std::vector<int>& cpus);

    std::vector<int> cpus_;
    std::vector<Ticks> start_;
};

}  // namespace bench
