// Reading a location record whose first line is very long.

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "bench/measure.h"
#include "dos/host_dos.h"

namespace {

constexpr std::array kLineBytes{100'000, 1'000'000, 10'000'000};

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
    std::vector<double> reads;
    for (const int size : kLineBytes) {
        const bench::TempDir folder("installer-bench-record-");
        const auto bytes = static_cast<std::size_t>(size);
        write_record(folder.path() / "DIR.DAT", bytes);
        std::vector<double> times;
        std::vector<double> peaks;
        for (int i = 0; i < 3; ++i) {
            const auto result =
                bench::run_in_child([&] { return measure_read(folder.path(), bytes); });
            times.push_back(result.figures.at(0));
            peaks.push_back(result.peak_growth_kib);
        }
        const std::string n = std::to_string(size);
        const double seconds = bench::median(times);
        bench::report("record.read_line." + n, seconds * 1e3, "ms");
        bench::report("record.read_line_per_mb." + n, seconds / (size / 1e6) * 1e3, "ms");
        bench::report("record.peak_memory." + n, bench::median(peaks), "KiB");
        reads.push_back(seconds);
    }
    const std::vector<double> sizes(kLineBytes.begin(), kLineBytes.end());
    bench::report("record.read_line.growth", bench::growth_exponent(sizes, reads), "(1 = linear)");
}

const bench::Registration registration{"record", run};

}  // namespace

// The limits of the record reader: a long run of NUL bytes, which lines drop,
// and the memory it takes to return one very long line.
namespace {

constexpr std::size_t kNulRunBytes = std::size_t{1} << 30;
constexpr std::size_t kLongLineBytes = 100'000'000;
constexpr std::string_view kFirstLine = "C:\\SOURCE\\";

// A record whose first line comes after nul_bytes NUL bytes, left as a hole in
// the file so that it takes no room.
void write_nul_run_record(const std::filesystem::path& file, std::size_t nul_bytes) {
    std::ofstream(file, std::ios::binary).close();
    std::filesystem::resize_file(file, nul_bytes);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << kFirstLine << "\r\nC:\\SENTRIVO\r\nF:\\\r\n";
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// In a child: the seconds to read the first line past the NUL run, and the
// seconds to read the same bytes with nothing done to them.
std::vector<double> measure_nul_run(const std::filesystem::path& folder) {
    const auto [line, seconds] = timed_first_line(folder);
    if (line != kFirstLine) {
        throw std::runtime_error("the line after the NUL run came back wrong");
    }
    const double plain_seconds = bench::seconds_of([&] {
        std::ifstream in(folder / "DIR.DAT", std::ios::binary);
        std::vector<char> buffer(std::size_t{64} * 1024);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
        }
    });
    return {seconds, plain_seconds};
}

void run_limits() {
    {
        const bench::TempDir folder("installer-bench-nul-run-");
        write_nul_run_record(folder.path() / "DIR.DAT", kNulRunBytes);
        std::vector<double> reads;
        std::vector<double> plain_reads;
        for (int i = 0; i < 3; ++i) {
            const auto result = bench::run_in_child([&] { return measure_nul_run(folder.path()); });
            reads.push_back(result.figures.at(0));
            plain_reads.push_back(result.figures.at(1));
        }
        const double gigabytes = static_cast<double>(kNulRunBytes) / 1e9;
        bench::report("record.nul_run.speed", gigabytes / bench::median(reads), "GB/s");
        bench::report("record.nul_run.plain_read_speed", gigabytes / bench::median(plain_reads),
                      "GB/s");
    }
    {
        const bench::TempDir folder("installer-bench-long-line-");
        write_record(folder.path() / "DIR.DAT", kLongLineBytes);
        std::vector<double> peaks;
        for (int i = 0; i < 3; ++i) {
            const auto result =
                bench::run_in_child([&] { return measure_read(folder.path(), kLongLineBytes); });
            peaks.push_back(result.peak_growth_kib);
        }
        const double peak_kib = bench::median(peaks);
        bench::report("record.peak_memory.100000000", peak_kib, "KiB");
        bench::report("record.peak_memory_per_line_byte.100000000",
                      peak_kib * 1024 / static_cast<double>(kLongLineBytes), "(1 = the line)");
    }
}

const bench::Registration limits_registration{"record_limits", run_limits};

}  // namespace
