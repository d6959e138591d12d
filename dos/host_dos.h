#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"

namespace dos {

// DOS_DRIVES is malformed, or no drive holds the current directory. The text
// is the one line the program writes to stderr before it exits with code 1.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses DOS_DRIVES: "L=HOSTDIR[,label=NAME|,net=NAME|,removable];...".
std::vector<Drive> parse_drive_config(std::string_view text);

// The DOS services on host directories that serve as drives.
class HostDos : public Services {
public:
    // host_cwd picks the current drive (the deepest root holding it) and its
    // current directory.
    HostDos(std::vector<Drive> drives, const std::filesystem::path& host_cwd);
    // From DOS_DRIVES (or drive C: at the current directory) and the process's
    // current directory.
    static std::unique_ptr<HostDos> from_environment();

    std::vector<Drive> drives() const override;
    char current_drive() const override;
    std::string current_directory(char drive) override;
    void change_directory(std::string_view path) override;
    std::vector<std::string> subdirectories(std::string_view directory) override;
    void make_directory(std::string_view path) override;
    std::unique_ptr<TextReader> open_input(std::string_view path) override;
    std::unique_ptr<TextWriter> create_output(std::string_view path) override;
    int run_command(std::string_view command_line) override;
    ProgramFile open_program(std::string_view name) override;

    // The host path a DOS path names, checked to stay inside its drive.
    std::filesystem::path to_host(std::string_view dos_path);

private:
    // Implementation state (drives, per-drive current directories) lives below.
};

}  // namespace dos
