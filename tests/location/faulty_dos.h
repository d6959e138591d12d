#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/services.h"

namespace location::testing {

// DOS services that pass everything to the real ones, except what a test
// makes fail: the output files of a given name (a full disk:
// the chosen write or the close fails) and the paths of a refusing drive.
class FaultyDos : public dos::Services {
  public:
    explicit FaultyDos(dos::Services& inner) : inner_(inner) {}

    // Output files named `name` fail with `error` at write number `at_write`
    // (1-based), or at their close when at_write is 0.
    void fail_output(const std::string& name, int at_write, int error);
    // Creating directories on the drive fails with mkdir_error, creating
    // files there with create_error.
    void refuse_drive(char letter, int mkdir_error, int create_error);
    // Every fault is gone: the disk has room again.
    void heal();

    std::vector<dos::Drive> drives() const override { return inner_.drives(); }
    char current_drive() const override { return inner_.current_drive(); }
    std::string current_directory(char drive) override { return inner_.current_directory(drive); }
    void change_directory(std::string_view path) override { inner_.change_directory(path); }
    dos::Subdirectories subdirectories(std::string_view directory) override {
        return inner_.subdirectories(directory);
    }
    dos::FolderStamp folder_stamp(std::string_view directory) override {
        return inner_.folder_stamp(directory);
    }
    void make_directory(std::string_view path) override;
    std::unique_ptr<dos::TextReader> open_input(std::string_view path) override {
        return inner_.open_input(path);
    }
    std::unique_ptr<dos::TextWriter> create_output(std::string_view path) override;
    int run_command(std::string_view command_line) override {
        return inner_.run_command(command_line);
    }
    dos::ProgramFile open_program(std::string_view name) override {
        return inner_.open_program(name);
    }

  private:
    bool on_refusing_drive(std::string_view path) const;

    dos::Services& inner_;
    std::string failing_name_;
    int failing_write_ = 0;
    int output_error_ = 0;
    char refusing_drive_ = 0;
    int mkdir_error_ = 0;
    int create_error_ = 0;
};

}  // namespace location::testing
