/*
 * Gives the benchmarks their arithmetic, their temporary folders and a way to measure the memory
 * of a piece of work. The work runs in a forked child, which resets its own peak, does the work
 * and sends its figures back as text through a pipe. start_in_child and result_of are separate, so
 * the caller can act while the child works; run_in_child joins the two. Each started child must go
 * to result_of once, which closes the pipe and reaps it.
 */
#include "bench/measure.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Sorts its own copy, so the caller's order stays. {3, 1, 2} gives 2, {4, 1, 3, 2} gives 2.5, and
// no values give 0.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

// Memory-backed where the machine has it: removing 100,000 folders from a
// journalled disk takes minutes, from memory a second.
std::filesystem::path memory_base() {
    std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (std::filesystem::is_directory(shm, ec) && access(shm.c_str(), W_OK) == 0) {
        return shm;
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace

// The slope between the first and last points on logarithmic scales; those between are not used.
// From 10,000 to 300,000 folders, 10 ms growing to 300 ms gives 1, and to 9,000 ms gives 2. Input
// without a slope gives 0.
double growth_exponent(const std::vector<double>& sizes, const std::vector<double>& values) {
    if (sizes.size() < 2 || sizes.size() != values.size() || values.front() <= 0 ||
        sizes.front() <= 0) {
        return 0;
    }
    return std::log(values.back() / values.front()) / std::log(sizes.back() / sizes.front());
}

TempDir::TempDir(std::string_view prefix, TempBase base) {
    const std::filesystem::path parent =
        base == TempBase::memory ? memory_base() : std::filesystem::temp_directory_path();
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X's, so afterwards the pattern is the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Errors are dropped, because an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

dos::Drive drive_c(const std::filesystem::path& root) {
    dos::Drive drive;
    drive.letter = 'C';
    drive.host_root = root;
    return drive;
}

namespace {

// A kB figure of a process's status ("VmRSS", "VmHWM").
double status_kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon must follow at once, so a longer field name that starts alike does not match.
        // From "VmRSS:  5120 kB", strtod skips the blanks and stops before the unit: 5120.
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::strtod(line.c_str() + field.size() + 1, nullptr);
        }
    }
    return 0;
}

// Sets the peak resident size back to the current one, so that the next
// reading of VmHWM covers only what follows.
bool reset_peak_memory() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    // Without the flush the write could wait for the destructor, and a refusal would not show in
    // the result.
    clear_refs.flush();
    return static_cast<bool>(clear_refs);
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void child_main(int fd, const std::function<std::vector<double>()>& work) {
    std::ostringstream out;
    try {
        if (!reset_peak_memory()) {
            throw std::runtime_error("cannot reset the peak memory figure");
        }
        // Read after the reset and before the work: 8,000 KiB here and a peak of 20,000 give a
        // growth of 12,000.
        const double before = status_kib("VmRSS");
        const std::vector<double> figures = work();
        const double peak = status_kib("VmHWM");
        // 17 digits bring a double back unchanged from text.
        out.precision(17);
        out << "ok " << (peak - before);
        for (double figure : figures) {
            out << ' ' << figure;
        }
    } catch (const std::exception& e) {
        out << "error " << e.what();
    }
    write_all(fd, out.str());
    close(fd);
    // _exit skips the parent's exit handlers copied by the fork, but also the flushing of stdio,
    // so that is done by hand.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

ChildResult run_in_child(const std::function<std::vector<double>()>& work) {
    return result_of(start_in_child(work));
}

StartedChild start_in_child(const std::function<std::vector<double>()>& work) {
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    // Text still buffered would be copied by the fork and printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        close(fds[0]);
        child_main(fds[1], work);
    }
    // While the parent held this end open, result_of would never see the end of the pipe.
    close(fds[1]);
    return {pid, fds[0]};
}

ChildResult result_of(StartedChild child) {
    std::string text;
    std::array<char, 4096> buffer{};
    // Read to the end before waiting: a child with more text than the pipe holds could not finish
    // until someone reads.
    for (ssize_t n; (n = read(child.fd, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(child.fd);
    int status = 0;
    waitpid(child.pid, &status, 0);

    std::istringstream in(text);
    std::string verdict;
    in >> verdict;
    // A child that died before writing leaves the verdict empty.
    if (verdict != "ok") {
        std::string message;
        std::getline(in, message);
        throw std::runtime_error(verdict == "error" ? message : "the measuring child died");
    }
    ChildResult result;
    in >> result.peak_growth_kib;
    for (double figure; in >> figure;) {
        result.figures.push_back(figure);
    }
    return result;
}

std::filesystem::path installer_disk() {
    if (const char* disk = std::getenv("INSTALLER_DISK"); disk != nullptr && *disk != '\0') {
        return disk;
    }
    // Two levels up from the program: /w/build/bench gives /w/disk.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "disk";
}

}  // namespace bench
