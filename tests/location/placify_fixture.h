#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host_dos.h"
#include "forms/control.h"
#include "headless/headless_session.h"
#include "location/installd.h"

namespace location::testing {

// PLACIFY on temporary drives, driven through the headless backend:
//   A:  removable, no disk in it
//   C:  fixed, the installer folder C:\INSTALL is the current directory,
//       with C:\DISKS and C:\TOOLS beside it
//   D:  fixed, volume label DATA, with D:\SRC
//   F:  network drive \\FS1\SYS
// COMSPEC names C:\TOOLS\RECORD.SH, which appends its arguments to a log
// outside the drives; SETUP.EXE in the installer folder is a shell script.
class PlacifyTest : public ::testing::Test {
  public:
    static void write_file(const std::filesystem::path& path, std::string_view bytes,
                           bool executable = false);
    static std::optional<std::string> read_file(const std::filesystem::path& path);

  protected:
    PlacifyTest();
    ~PlacifyTest() override;

    std::filesystem::path host(std::string_view relative) const { return root_ / relative; }

    // The record in the installer folder, as bytes.
    void write_record(std::string_view bytes) { write_file(host("c/INSTALL/DIR.DAT"), bytes); }
    std::optional<std::string> record() const { return read_file(host("c/INSTALL/DIR.DAT")); }
    // A file named by its DOS path; nullopt when there is none.
    std::optional<std::string> dos_file(std::string_view dos_path);
    // The command lines the recording interpreter received, one per line.
    std::optional<std::string> command_log() const { return read_file(host("command.log")); }

    // The interpreter script COMSPEC names; it exits with exit_code.
    void make_recording_interpreter(int exit_code = 0);
    // Makes COMSPEC name our real command interpreter, copied onto drive C:,
    // and runs the test in the installer folder with DOS_DRIVES describing
    // the drives.
    void use_real_interpreter();
    void remove_drive(char letter);

    // The DOS services on the drives, made on first use.
    dos::HostDos& host_dos();
    // Starts the program on host_dos(), or on services standing in front of it.
    void start();
    void start_on(dos::Services& services);
    runtime::headless::HeadlessSession& session() { return *session_; }
    Installd& form();

    // Clicks the middle of a control.
    void click(const runtime::Control& control);
    // Clicks into a text box, empties it and types the text.
    void replace_text(runtime::TextBox& box, std::string_view text);
    // Puts the text into Text3 and presses OK.
    void commit_with_target(std::string_view target);

    bool message_shown(std::string_view text) const;

    std::filesystem::path root_;
    std::filesystem::path previous_cwd_;
    std::vector<dos::Drive> drives_;
    std::unique_ptr<dos::HostDos> dos_;
    std::unique_ptr<runtime::headless::HeadlessSession> session_;
};

}  // namespace location::testing
