// DOS paths resolved on a real drive with links inside and outside it: any
// text as a path must name something inside the drive or fail with a
// run-time error.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dos/host_dos.h"
#include "dos/host_lookup.h"
#include "dos/run_error.h"

namespace fs = std::filesystem;

namespace {

// The folder tree the paths are tried on. OUT, LEAK.TXT and UP lead out of root, UP by way of
// ../.. to base, while IN leads to a folder inside it. The folder given to A is not created here.
struct Drive {
    Drive() {
        std::string pattern = (fs::temp_directory_path() / "dos-fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so pattern has to be a string that may be
        // changed.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        // Resolved first, because the checks compare canonical paths with root and the temporary
        // folder may itself lie behind a link.
        base = fs::canonical(pattern);
        root = base / "c";
        fs::create_directories(root / "install/Disks");
        fs::create_directories(root / "sentrivo");
        fs::create_directories(base / "outside");
        std::ofstream(root / "install/DIR.DAT") << "C:\\\r\n";
        std::ofstream(base / "outside/SECRET.TXT") << "secret\r\n";
        fs::create_directory_symlink(base / "outside", root / "OUT");
        fs::create_symlink(base / "outside/SECRET.TXT", root / "install/LEAK.TXT");
        fs::create_directory_symlink("../..", root / "install/UP");
        fs::create_directory_symlink(root / "sentrivo", root / "install/IN");
        dos::Drive c;
        c.letter = 'C';
        c.host_root = root;
        dos::Drive a;
        a.letter = 'A';
        a.kind = dos::DriveKind::Removable;
        a.host_root = base / "floppy";
        host = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{a, c}, root / "install");
    }
    ~Drive() {
        // With an error_code a file system error does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path base;
    fs::path root;
    std::unique_ptr<dos::HostDos> host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one tree and one HostDos serve all inputs of the process.
    static Drive drive;
    std::string path(reinterpret_cast<const char*>(data), size);
    try {
        auto location = drive.host->locate(path);
        using Kind = dos::HostDos::Location::Kind;
        if (location.kind != Kind::Device) {
            // canonical fails on a path that does not exist, so for a missing entry only the
            // folder above it is resolved and tested.
            fs::path host = location.kind == Kind::Missing
                                ? fs::weakly_canonical(location.host_path.parent_path())
                                : fs::canonical(location.host_path);
            if (!dos::is_within(host, drive.root) || !location.dos_path.starts_with("C:\\")) {
                std::abort();
            }
        }
    } catch (const dos::RunError&) {
    }
    try {
        const dos::Subdirectories names = drive.host->subdirectories(path);
        for (std::size_t i = 0; i < names->size(); ++i) {
            // IN is allowed although it is a link, since its target lies on the drive.
            const std::string_view name = (*names)[i].view();
            if (name != "DISKS" && name != "IN" && name != "INSTALL" && name != "SENTRIVO") {
                std::abort();  // nothing from outside, nothing that is not a folder
            }
        }
        drive.host->change_directory(path);
        // Goes back to one folder, because the host outlives this call and the next input would
        // otherwise start where this one ended.
        drive.host->change_directory("C:\\INSTALL");
    } catch (const dos::RunError&) {
    }
    return 0;
}
