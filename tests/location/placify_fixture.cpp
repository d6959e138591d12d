/*
 * Builds a throwaway tree of DOS drives in the host's temporary folder, runs the installer form on
 * it in a headless session and removes it afterwards. The constructor lays out files, drive list
 * and COMSPEC; the program itself runs only from start() or start_on(). The DOS services are made
 * from the drive list on first use, so remove_drive() belongs before that. The input helpers go
 * through the session's clicks and keys, not through the controls' data.
 */
#include "tests/location/placify_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dos/run_error.h"

namespace location::testing {

namespace fs = std::filesystem;

PlacifyTest::PlacifyTest() {
    // mkdtemp writes the unique name over the X characters, so it needs a writable string, and
    // root_ can be set only after the call.
    std::string pattern = (fs::temp_directory_path() / "placify-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    // No folder is made for A:, so its host_root below names a path that does not exist: the drive
    // without a disk. The folders come first because write_file() creates none.
    for (const char* dir : {"c/INSTALL", "c/DISKS", "c/TOOLS", "d/SRC", "f/LOGIN"}) {
        fs::create_directories(host(dir));
    }
    write_file(host("c/INSTALL/SETUP.EXE"), "#!/bin/sh\nexit 0\n", true);
    make_recording_interpreter();
    drives_ = {
        {.letter = 'A',
         .kind = dos::DriveKind::Removable,
         .label = "",
         .network_name = "",
         .host_root = host("a")},
        {.letter = 'C',
         .kind = dos::DriveKind::Fixed,
         .label = "",
         .network_name = "",
         .host_root = host("c")},
        {.letter = 'D',
         .kind = dos::DriveKind::Fixed,
         .label = "DATA",
         .network_name = "",
         .host_root = host("d")},
        {.letter = 'F',
         .kind = dos::DriveKind::Network,
         .label = "",
         .network_name = "\\\\FS1\\SYS",
         .host_root = host("f")},
    };
    setenv("COMSPEC", "C:\\TOOLS\\RECORD.SH", 1);
}

PlacifyTest::~PlacifyTest() {
    // The session was built on the DOS services, so it goes first.
    session_.reset();
    dos_.reset();
    if (!previous_cwd_.empty()) {
        // The process has to leave the tree before it is deleted. A non-empty previous_cwd_ also
        // tells that DOS_DRIVES was set.
        fs::current_path(previous_cwd_);
        unsetenv("DOS_DRIVES");
    }
    std::error_code ignored;
    // Read-only folders made by fault tests must not survive the test.
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
        // A folder is handed out before the iterator enters it, so rights added here come in time
        // to reach its contents.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
}

void PlacifyTest::write_file(const fs::path& path, std::string_view bytes, bool executable) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (executable) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }
}

// An empty file gives an empty string and one that cannot be opened gives nullopt, so tests can
// tell the two apart.
std::optional<std::string> PlacifyTest::read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> PlacifyTest::dos_file(std::string_view dos_path) {
    try {
        return read_file(host_dos().to_host(dos_path));
    } catch (const dos::RunError&) {
        return std::nullopt;
    }
}

// Arguments a and b are logged as one line, "a b". A later call replaces the script but keeps the
// log.
void PlacifyTest::make_recording_interpreter(int exit_code) {
    write_file(host("c/TOOLS/RECORD.SH"),
               "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + host("command.log").string() + "'\nexit " +
                   std::to_string(exit_code) + "\n",
               true);
}

void PlacifyTest::use_real_interpreter() {
    fs::copy_file(COMMAND_COM, host("c/COMMAND.COM"), fs::copy_options::overwrite_existing);
    setenv("COMSPEC", "C:\\COMMAND.COM", 1);
    // The interpreter finds its drives as every program of the installer
    // does: from DOS_DRIVES and the process's current directory.
    std::string config;
    // With the full list this gives
    // A=ROOT/a,removable;C=ROOT/c;D=ROOT/d,label=DATA;F=ROOT/f,net=\\FS1\SYS, where ROOT is the
    // temporary folder.
    for (const dos::Drive& drive : drives_) {
        config +=
            std::string(config.empty() ? "" : ";") + drive.letter + "=" + drive.host_root.string();
        if (drive.kind == dos::DriveKind::Removable) {
            config += ",removable";
        } else if (drive.kind == dos::DriveKind::Network) {
            config += ",net=" + drive.network_name;
        } else if (!drive.label.empty()) {
            config += ",label=" + drive.label;
        }
    }
    setenv("DOS_DRIVES", config.c_str(), 1);
    // Two fixtures alive at once nest: the one destroyed first returns to the other's folder, and
    // that one to the original.
    previous_cwd_ = fs::current_path();
    fs::current_path(host("c/INSTALL"));
}

void PlacifyTest::remove_drive(char letter) {
    std::erase_if(drives_, [letter](const dos::Drive& d) { return d.letter == letter; });
}

dos::HostDos& PlacifyTest::host_dos() {
    if (!dos_) {
        dos_ = std::make_unique<dos::HostDos>(drives_, host("c/INSTALL"));
    }
    return *dos_;
}

void PlacifyTest::start() {
    start_on(host_dos());
}

void PlacifyTest::start_on(dos::Services& services) {
    session_ = std::make_unique<runtime::headless::HeadlessSession>(services);
    session_->start<Installd>();
}

Installd& PlacifyTest::form() {
    Installd* installd = session_->app().find<Installd>();
    if (installd == nullptr) {
        throw std::runtime_error("Installd is not loaded");
    }
    return *installd;
}

void PlacifyTest::click(const runtime::Control& control) {
    const runtime::Rect r = control.bounds();
    // Halves round down, so a control one row high is hit on its own row: Text3 at (23, 16).
    session_->click(r.left + r.width / 2, r.top + r.height / 2);
}

void PlacifyTest::replace_text(runtime::TextBox& box, std::string_view text) {
    click(box);
    // The click lands inside the box, so End moves the caret behind the text before one Backspace
    // per character is sent.
    session_->press(runtime::Key::End);
    for (std::size_t n = box.text().size(); n > 0; --n) {
        session_->press(runtime::Key::Backspace);
    }
    if (!text.empty()) {
        session_->type(text);
    }
}

void PlacifyTest::commit_with_target(std::string_view target) {
    replace_text(form().Text3, target);
    click(form().Command1);
}

bool PlacifyTest::message_shown(std::string_view text) const {
    // The text alone could also stand on the form, as the default target does, so the box's
    // "Error" is required too.
    return session_->find(text).has_value() && session_->find("Error").has_value();
}

}  // namespace location::testing
