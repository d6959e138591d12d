// The stand-in for SETUP.EXE, the installer program that follows PLACIFY: it
// shows what it was handed, the current DOS directory and the record files,
// and ends.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "base/standard_descriptors.h"
#include "dos/host_dos.h"
#include "dos/run_error.h"

namespace {

// Record lines may hold any byte: control bytes are shown as "?", so that
// nothing from a file reaches the terminal as a control sequence.
void print(std::string_view cp850) {
    std::string shown(cp850);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    std::string text = base::cp850_to_utf8(shown);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputs("\r\n", stdout);
}

// Prints the first lines of a record file; false when it cannot be read.
bool print_lines(dos::Services& dos, const std::string& path, int count) {
    print(path + ":");
    std::unique_ptr<dos::TextReader> file;
    try {
        file = dos.open_input(path);
    } catch (const dos::RunError& e) {
        print("  " + std::string(e.what()));
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        try {
            print("  " + std::to_string(i) + ": " + file->read_line());
        } catch (const dos::RunError& e) {
            print("  " + std::to_string(i) + ": " + e.what());
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    base::open_closed_standard_descriptors();
    std::unique_ptr<dos::HostDos> dos;
    try {
        dos = dos::HostDos::from_environment();
    } catch (const dos::ConfigError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::string current = dos->current_directory(dos->current_drive());
    print("SETUP stand-in: the installation would go on here.");
    print("Current directory: " + current);
    bool ok = print_lines(*dos, "DIR.DAT", 3);
    std::string target;
    try {
        auto file = dos->open_input("DIR.DAT");
        file->read_line();
        target = file->read_line();
    } catch (const dos::RunError&) {
        ok = false;
    }
    if (!target.empty()) {
        ok = print_lines(*dos, target + "\\INSTALL.DAT", 2) && ok;
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
