// Reading a location record whose first line is very long.

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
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

// In a child: the time to open the record and read its first line.
std::vector<double> measure_read(const std::filesystem::path& folder, std::size_t line_bytes) {
    dos::HostDos dos({bench::drive_c(folder)}, folder);
    std::string line;
    const double seconds = bench::seconds_of([&] {
        auto reader = dos.open_input("C:\\DIR.DAT");
        line = reader->read_line();
        reader->close();
    });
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
