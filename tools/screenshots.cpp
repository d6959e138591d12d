// Drives the real forms on the headless backend to the screens the README
// shows and writes each as an SVG picture into the folder given as argument:
// welcome.svg, location.svg, help.svg and error.svg.
//
//   screenshots docs

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos/host_dos.h"
#include "headless/headless_session.h"
#include "location/helpdir.h"
#include "location/installd.h"
#include "pictures/screen_svg.h"
#include "welcome/welcome.h"

namespace {

namespace fs = std::filesystem;
using runtime::headless::HeadlessSession;

// A folder of its own under the temporary folder, removed with all it holds.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "installer-screenshots-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The machine the pictures are taken on: a hard disk C: with a few folders,
// the installer started from C:\INSTALL without a record, and a file server's
// volume on F:.
class PictureMachine {
  public:
    PictureMachine() {
        const fs::path& root = folder_.path();
        for (const char* folder :
             {"c/DOS", "c/INSTALL", "c/NETWARE", "c/UTILS", "c/WINDOWS", "f/PUBLIC", "f/SYSTEM"}) {
            fs::create_directories(root / folder);
        }
        dos::Drive c;
        c.letter = 'C';
        c.host_root = root / "c";
        dos::Drive f;
        f.letter = 'F';
        f.kind = dos::DriveKind::Network;
        f.network_name = R"(\\FS1\SYS)";
        f.host_root = root / "f";
        dos_ =
            std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c, f}, root / "c" / "INSTALL");
    }

    dos::Services& dos() { return *dos_; }

  private:
    TempFolder folder_;
    std::unique_ptr<dos::HostDos> dos_;
};

// Fails when the screen does not show what the picture is meant to show, so
// that a change of the forms cannot silently give a wrong picture.
void expect_shown(const HeadlessSession& session, std::string_view text, std::string_view what) {
    if (session.ended() || !session.find(text)) {
        throw std::runtime_error(std::string(what) + ": the screen does not show \"" +
                                 std::string(text) + "\"");
    }
}

// Written beside the file and renamed over it, so that the folder never holds
// half a picture.
void write_picture(const HeadlessSession& session, const fs::path& file) {
    fs::path partial = file;
    partial += ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << runtime::pictures::screen_to_svg(session.screen());
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, file);
    std::printf("%s\n", file.string().c_str());
}

void welcome_picture(const fs::path& folder) {
    PictureMachine machine;
    HeadlessSession session(machine.dos());
    session.start<welcome::Welcome>();
    expect_shown(session, "Sentrivox", "welcome screen");
    write_picture(session, folder / "welcome.svg");
}

void location_pictures(const fs::path& folder) {
    PictureMachine machine;
    HeadlessSession session(machine.dos());
    session.start<location::Installd>();
    expect_shown(session, "Installation Location", "location screen");
    expect_shown(session, "C:\\SENTRIVO", "location screen");
    write_picture(session, folder / "location.svg");

    session.click(58, 22);  // Help
    expect_shown(session, "Installation Help", "help window");
    write_picture(session, folder / "help.svg");

    session.click(40, 18);  // OK of the help window
    if (session.app().find<location::Helpdir>() != nullptr) {
        throw std::runtime_error("help window: OK did not close it");
    }
    // Empty the target box, then OK.
    session.click(6, 16);
    session.press(runtime::Key::End);
    for (std::size_t i = 0; i < std::string_view("C:\\SENTRIVO").size(); ++i) {
        session.press(runtime::Key::Backspace);
    }
    session.click(18, 22);
    expect_shown(session, "You Must Enter Installation Drive and Directory.", "error box");
    write_picture(session, folder / "error.svg");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        fs::create_directories(folder);
        welcome_picture(folder);
        location_pictures(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshots: %s\n", e.what());
        return 1;
    }
    return 0;
}
