// Reading a location record whose first line is long: up to the 64 KiB a
// line may hold, and beyond, where the line is refused.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "bench/measure.h"
#include "bench/scenes.h"
#include "dos/host_dos.h"
#include "dos/host_text_files.h"
#include "dos/run_error.h"

namespace {

constexpr int kRuns = 11;
constexpr std::array kLineBytes{1'000, 10'000, static_cast<int>(dos::kMaxTextLineBytes)};

void write_record(const std::filesystem::path& file, std::size_t line_bytes) {
    std::string line;
    line.reserve(line_bytes);
    const std::string_view pattern = "C:\\SOURCE\\";
    while (line.size() < line_bytes) {
        line += pattern.substr(0, line_bytes - line.size());
    }
    std::ofstream out(file, std::ios::binary);
    out << line << "\r\nC:\\SENTRIVO\r\nF:\\\r\n";
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// The first line of the record DIR.DAT in the folder, and the seconds it took
// to open the record and read that line.
std::pair<std::string, double> timed_first_line(const std::filesystem::path& folder) {
    dos::HostDos dos({bench::drive_c(folder)}, folder);
    std::string line;
    const double seconds = bench::seconds_of([&] {
        auto reader = dos.open_input("C:\\DIR.DAT");
        line = reader->read_line();
        reader->close();
    });
    return {std::move(line), seconds};
}

// The seconds it took to open the record and have its first line refused.
double timed_refusal(const std::filesystem::path& folder) {
    dos::HostDos dos({bench::drive_c(folder)}, folder);
    int number = 0;
    const double seconds = bench::seconds_of([&] {
        auto reader = dos.open_input("C:\\DIR.DAT");
        try {
            reader->read_line();
        } catch (const dos::RunError& e) {
            number = e.number();
        }
        reader->close();
    });
    if (number != dos::err::kOutOfMemory) {
        throw std::runtime_error("the long line was not refused");
    }
    return seconds;
}

// In a child: the time to open the record and read its first line.
std::vector<double> measure_read(const std::filesystem::path& folder, std::size_t line_bytes) {
    const auto [line, seconds] = timed_first_line(folder);
    if (line.size() != line_bytes) {
        throw std::runtime_error("the line came back with " + std::to_string(line.size()) +
                                 " bytes");
    }
    return {seconds};
}

void run() {
    for (const int size : kLineBytes) {
        const bench::TempDir folder("installer-bench-record-");
        const auto bytes = static_cast<std::size_t>(size);
        write_record(folder.path() / "DIR.DAT", bytes);
        bench::Figures ms;
        std::vector<double> peaks;
        for (int i = 0; i < kRuns; ++i) {
            const auto result =
                bench::run_in_child([&] { return measure_read(folder.path(), bytes); });
            ms.add(result.figures.at(0) * 1e3);
            peaks.push_back(result.peak_growth_kib);
        }
        const std::string n = std::to_string(size);
        bench::report("record.read_line." + n, ms, "ms");
        bench::report("record.peak_memory." + n, bench::median(peaks), "KiB");
    }
}

const bench::Registration registration{"record", run};

}  // namespace

// Lines over the bound: a sparse line of NUL bytes as long as a file system
// lets a file be made for nothing, and a line of text; each is refused after
// its first 64 KiB, whatever its length.
namespace {

constexpr std::uintmax_t kSparseLineBytes = std::uintmax_t{20'000'000'000};
constexpr std::size_t kLongLineBytes = 100'000'000;

// A record whose first line is nul_bytes NUL bytes, left as a hole in the
// file so that it takes no room.
void write_sparse_record(const std::filesystem::path& file, std::uintmax_t nul_bytes) {
    std::ofstream(file, std::ios::binary).close();
    std::filesystem::resize_file(file, nul_bytes);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << "\r\nC:\\SENTRIVO\r\nF:\\\r\n";
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void report_refusal(const std::string& name, const std::filesystem::path& folder) {
    bench::Figures ms;
    std::vector<double> peaks;
    for (int i = 0; i < kRuns; ++i) {
        const auto result =
            bench::run_in_child([&] { return std::vector<double>{timed_refusal(folder)}; });
        ms.add(result.figures.at(0) * 1e3);
        peaks.push_back(result.peak_growth_kib);
    }
    bench::report("record.refused." + name, ms, "ms");
    bench::report("record.refused_peak_memory." + name, bench::median(peaks), "KiB");
}

void run_limits() {
    {
        const bench::TempDir folder("installer-bench-sparse-line-");
        write_sparse_record(folder.path() / "DIR.DAT", kSparseLineBytes);
        report_refusal(std::to_string(kSparseLineBytes) + "_sparse", folder.path());
    }
    {
        const bench::TempDir folder("installer-bench-long-line-");
        write_record(folder.path() / "DIR.DAT", kLongLineBytes);
        report_refusal(std::to_string(kLongLineBytes), folder.path());
    }
}

const bench::Registration limits_registration{"record_limits", run_limits};

}  // namespace
