/*
 * Turns the kernel's running tick counters in /proc/stat into busy shares, which takes the
 * difference of two readings. One function takes both readings itself, a short sleep apart, to
 * rank the processors. The watch takes its first reading when constructed and another at each
 * request for text, so every text covers the time since construction.
 */
#include "bench/machine.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

namespace bench {

namespace {

constexpr std::chrono::milliseconds kLook{300};

// Every processor's busy and total ticks, by its number.
std::vector<std::pair<int, std::pair<long long, long long>>> all_ticks() {
    std::ifstream stat("/proc/stat");
    std::vector<std::pair<int, std::pair<long long, long long>>> ticks;
    std::string line;
    while (std::getline(stat, line)) {
        // The summed line, "cpu" with a space after it, fails the digit test, so only numbered
        // processors are kept. The size test comes first because it guards line[3].
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9') {
            continue;
        }
        std::istringstream in(line.substr(3));
        int cpu = 0;
        in >> cpu;
        // user nice system idle iowait irq softirq steal
        std::array<long long, 8> fields{};
        for (long long& field : fields) {
            in >> field;
        }
        const long long total = std::accumulate(fields.begin(), fields.end(), 0LL);
        // Idle and iowait both count as not busy: fields 100 0 50 800 50 0 0 0 give a total of
        // 1000 and 150 busy.
        ticks.push_back({cpu, {total - fields[3] - fields[4], total}});
    }
    return ticks;
}

}  // namespace

std::vector<int> quietest_cpus(int count) {
    const auto before = all_ticks();
    std::this_thread::sleep_for(kLook);
    const auto after = all_ticks();
    std::vector<std::pair<double, int>> busy;
    for (const auto& [cpu, ticks] : after) {
        for (const auto& [was_cpu, was] : before) {
            if (was_cpu == cpu) {
                // A processor missing from either reading gets no entry. One whose counters did
                // not advance counts as fully busy, which also avoids a division by zero.
                const long long total = ticks.second - was.second;
                busy.emplace_back(total > 0 ? static_cast<double>(ticks.first - was.first) /
                                                  static_cast<double>(total)
                                            : 1.0,
                                  cpu);
            }
        }
    }
    std::sort(busy.begin(), busy.end());
    std::vector<int> cpus;
    for (std::size_t i = 0; i < busy.size() && cpus.size() < static_cast<std::size_t>(count); ++i) {
        cpus.push_back(busy[i].second);
    }
    // Ordered by number from here on; which one was quietest is no longer visible. The result is
    // shorter than count when fewer processors were seen.
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

std::string cpus_text(const std::vector<int>& cpus) {
    std::string text = cpus.size() == 1 ? "CPU " : "CPUs ";
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(cpus[i]);
    }
    return text;
}

// The ticks are read from the member, as the parameter has been moved from. This relies on cpus_
// being declared before start_.
LoadWatch::LoadWatch(std::vector<int> cpus) : cpus_(std::move(cpus)), start_(read_ticks(cpus_)) {}

std::vector<LoadWatch::Ticks> LoadWatch::read_ticks(const std::vector<int>& cpus) {
    const auto all = all_ticks();
    std::vector<Ticks> ticks;
    for (const int cpu : cpus) {
        Ticks found;
        for (const auto& [number, pair] : all) {
            if (number == cpu) {
                found = {pair.first, pair.second};
            }
        }
        // A processor not found still adds a zero entry, so that index i means the same processor
        // here and in cpus_.
        ticks.push_back(found);
    }
    return ticks;
}

std::string LoadWatch::text() const {
    std::ifstream loadavg("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    loadavg >> one >> five >> fifteen;
    std::string text = "load " + one + " " + five + " " + fifteen;
    const auto now = read_ticks(cpus_);
    for (std::size_t i = 0; i < cpus_.size(); ++i) {
        const long long total = now[i].total - start_[i].total;
        const double busy = total > 0 ? 100.0 * static_cast<double>(now[i].busy - start_[i].busy) /
                                            static_cast<double>(total)
                                      : 0;
        std::array<char, 48> part{};
        std::snprintf(part.data(), part.size(), "%sCPU %d %.0f%% busy", i == 0 ? "; " : ", ",
                      cpus_[i], busy);
        text += part.data();
    }
    return text;
}

}  // namespace bench
