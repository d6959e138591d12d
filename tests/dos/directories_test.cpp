/*
 * Tests how HostDos presents host folders as DOS directories: making them, keeping a current
 * directory for each drive, listing subfolders and translating DOS paths to host paths. Most tests
 * share a fixture with two drives and a folder that belongs to neither, which links point to in
 * order to show that no path leaves a drive. Refusals arrive as RunError and are compared by
 * number through error_of, where 0 means that nothing was thrown. HostDos may answer from an
 * earlier read of an unchanged folder, so the tests of that reuse call wait_until_settled after
 * changing a folder and before asking again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "dos/host_dos.h"
#include "dos/run_error.h"
#include "tests/support/error_of.h"
#include "tests/support/name_strings.h"
#include "tests/support/privileges.h"
#include "tests/support/settled_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using Names = std::vector<std::string>;

// Drive C starts in C:\INSTALL and drive D in its root. host_ is declared last, so it is destroyed
// before the folders its drives stand on.
class Directories : public ::testing::Test {
  protected:
    Directories() {
        fs::create_directories(c_ / "install");
        fs::create_directories(d_.path());
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        dos::Drive d;
        d.letter = 'D';
        d.host_root = d_.path();
        host_ = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c, d}, c_ / "install");
    }

    // Under a folder an unprivileged child can pass through.
    testing_support::TempFolder c_{testing_support::reachable_temp_directory()};
    testing_support::TempFolder d_;
    // On no drive: tests reach it only through links, and it must stay empty.
    testing_support::TempFolder outside_;
    std::unique_ptr<dos::HostDos> host_;

    // Gives the names as plain strings to compare. Tests that ask whether two listings are the
    // same shared list call host_->subdirectories directly.
    Names subdirectories(const std::string& path) {
        return testing_support::strings_of(*host_->subdirectories(path));
    }
};

TEST_F(Directories, MakeOneLevel) {
    // This folder has to come first, because a later call makes a folder inside it and
    // make_directory adds only the last level of a path.
    host_->make_directory("C:\\sentrivo");
    host_->make_directory("sub");
    // DOS names are bytes of a DOS code page, host names are UTF-8. The small u umlaut, byte 81,
    // is raised to its capital and stored as the bytes C3 9C.
    host_->make_directory("C:\\SENTRIVO\\m\x81nchen");
    // Names are cut to eight characters and an extension of three: verylongname.extension becomes
    // VERYLONG.EXT, and 200 times x becomes XXXXXXXX. Trailing spaces are dropped.
    host_->make_directory("C:\\verylongname.extension");
    host_->make_directory("C:\\TRAIL  ");
    host_->make_directory(std::string("C:\\") + std::string(200, 'x'));
    EXPECT_TRUE(fs::is_directory(c_ / "SENTRIVO"));
    EXPECT_TRUE(fs::is_directory(c_ / "install/SUB"));
    EXPECT_TRUE(fs::is_directory(c_ / "SENTRIVO/M\xC3\x9CNCHEN"));
    EXPECT_TRUE(fs::is_directory(c_ / "VERYLONG.EXT"));
    EXPECT_TRUE(fs::is_directory(c_ / "TRAIL"));
    EXPECT_TRUE(fs::is_directory(c_ / "XXXXXXXX"));
}

TEST_F(Directories, MakeDirectoryRefusals) {
    fs::create_directories(c_ / "Exists");
    testing_support::write_file(c_ / "afile", "x");
    fs::create_directory_symlink(outside_.path(), c_ / "OUT");
    struct Case {
        std::string path;
        int number;
    };
    // Error 75 is for a last name already taken in any case of letters, whether by a folder, a
    // file or a link. OUT itself is therefore 75, while OUT\NEW, which would lead off the drive,
    // is 76. A space inside a name is refused, unlike the trailing ones in the test above.
    const Case cases[] = {
        // DOS answers access denied: 75.
        {"C:\\EXISTS", dos::err::kPathFileAccessError},
        {"C:\\exists", dos::err::kPathFileAccessError},
        {"C:\\AFILE", dos::err::kPathFileAccessError},
        {"C:\\OUT", dos::err::kPathFileAccessError},
        {"C:\\INSTALL", dos::err::kPathFileAccessError},
        // Every other refusal: 76.
        {"C:\\NOPE\\NEW", dos::err::kPathNotFound},
        {"C:\\OUT\\NEW", dos::err::kPathNotFound},
        {"C:\\NEW\\", dos::err::kPathNotFound},
        {"C:\\", dos::err::kPathNotFound},
        {"C:", dos::err::kPathNotFound},
        {"C:\\..", dos::err::kPathNotFound},
        {"..\\..", dos::err::kPathNotFound},
        {"Q:\\NEW", dos::err::kPathNotFound},
        {"C:\\\\NEW", dos::err::kPathNotFound},
        {"C://NEW", dos::err::kPathNotFound},
        {"C:\\A|B", dos::err::kPathNotFound},
        {"C:\\A;B", dos::err::kPathNotFound},
        {"C:\\A\"B", dos::err::kPathNotFound},
        {"C:\\A B", dos::err::kPathNotFound},
        {"C:\\A>B", dos::err::kPathNotFound},
        {"C:\\A.B.C", dos::err::kPathNotFound},
        {"C:\\NUL", dos::err::kPathNotFound},
        {"C:\\CON", dos::err::kPathNotFound},
        {"C:\\AUX.DIR", dos::err::kPathNotFound},
        {"C:\\AFILE\\NEW", dos::err::kPathNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { host_->make_directory(c.path); }), c.number) << c.path;
    }
    // The error number alone would not show that OUT\NEW left nothing behind the link.
    EXPECT_TRUE(fs::is_empty(outside_.path()));
}

// The permission bits refuse with EACCES; they bind root only once it has
// become an unprivileged user.
TEST_F(Directories, MakeDirectoryOnAReadOnlyFolderIsAccessDenied) {
    // Nobody gets write permission on LOCKED. Its bits are set after the drive's folder is opened
    // to others, so they are the ones in force when the child tries.
    fs::create_directories(c_ / "LOCKED");
    ASSERT_TRUE(testing_support::open_to_others(c_.path()));
    fs::permissions(c_ / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    int code = testing_support::run_unprivileged(
        [&] { return error_of([&] { host_->make_directory("C:\\LOCKED\\NEW"); }); });
    if (code == testing_support::kCannotDropPrivileges) {
        GTEST_SKIP() << "root could not become an unprivileged user, whom permission bits bind";
    }
    EXPECT_EQ(code, dos::err::kPathFileAccessError);
    // Confirms on the host that the refused call made nothing.
    EXPECT_FALSE(fs::exists(c_ / "LOCKED/NEW"));
}

// The immutable attribute refuses root too, with EPERM.
TEST_F(Directories, MakeDirectoryInAnImmutableFolderIsAccessDenied) {
    fs::create_directories(c_ / "FROZEN");
    testing_support::ImmutableFolder frozen(c_ / "FROZEN");
    if (!frozen) {
        GTEST_SKIP() << "no immutable attribute here (it needs CAP_LINUX_IMMUTABLE): "
                     << frozen.why();
    }
    // EPERM has to end in the same DOS error as the EACCES of the test before.
    EXPECT_EQ(error_of([&] { host_->make_directory("C:\\FROZEN\\NEW"); }),
              dos::err::kPathFileAccessError);
    EXPECT_FALSE(fs::exists(c_ / "FROZEN/NEW"));
}

TEST_F(Directories, TargetsWithShellCharactersAreLiteralNamesOrRefused) {
    struct Case {
        std::string target;
        std::string host_name;  // empty: refused
    };
    // The ampersand, dollar sign, opening parenthesis, backquote and apostrophe are ordinary
    // characters in a DOS name and reach the host unchanged. The semicolon, bar and double quote
    // are refused, and $(TOUCH X) fails because of its space.
    const Case cases[] = {
        {"C:\\A&B", "A&B"},   {"C:\\$(TOUCH", "$(TOUCH"}, {"C:\\`ID`", "`ID`"},
        {"C:\\IT'S", "IT'S"}, {"C:\\$HOME", "$HOME"},     {"C:\\A;TOUCH", ""},
        {"C:\\A|TOUCH", ""},  {"C:\\\"Q\"", ""},          {"C:\\$(TOUCH X)", ""},
    };
    for (const auto& c : cases) {
        int number = error_of([&] { host_->make_directory(c.target); });
        if (c.host_name.empty()) {
            EXPECT_EQ(number, dos::err::kPathNotFound) << c.target;
        } else {
            EXPECT_EQ(number, 0) << c.target;
            EXPECT_TRUE(fs::is_directory(c_ / c.host_name)) << c.target;
        }
    }
}

TEST_F(Directories, EachDriveKeepsItsCurrentDirectory) {
    fs::create_directories(c_ / "install/disks");
    fs::create_directories(d_ / "Data/Old");
    EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL");
    EXPECT_EQ(host_->current_directory('D'), "D:\\");

    // A path with a drive letter but no leading backslash counts from that drive's own current
    // directory: first D:\, then D:\DATA. The trailing backslash is accepted here, though
    // make_directory refuses one.
    host_->change_directory("D:data");
    host_->change_directory("D:old\\");
    EXPECT_EQ(host_->current_directory('D'), "D:\\DATA\\OLD");
    EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL");
    // Moving within D does not make D the current drive.
    EXPECT_EQ(host_->current_drive(), 'C');

    host_->change_directory("disks");
    EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL\\DISKS");
    host_->change_directory("..");
    EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL");
    host_->change_directory("C:\\");
    EXPECT_EQ(host_->current_directory('C'), "C:\\");
    // Dots are worked out along the way and do not stay in the result: INSTALL, then itself, then
    // DISKS, then back up to C:\INSTALL.
    host_->change_directory("C:\\INSTALL\\.\\DISKS\\..");
    EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL");
    // A bare drive letter stands for that drive's current directory, so nothing moves.
    host_->change_directory("C:");
    EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL");
    // The host's own current directory is never changed.
    EXPECT_NE(fs::current_path(), c_ / "install");
}

TEST_F(Directories, ChangeDirectoryRefusalsKeepTheCurrentDirectory) {
    testing_support::write_file(c_ / "install/FILE.TXT", "x");
    fs::create_directory_symlink(outside_.path(), c_ / "install/OUT");
    // The paths fail for different reasons (missing, a file, above the root, a link off the drive,
    // bad characters, a device) but all give 76. One host serves the whole loop, so a path that
    // did move the directory would also upset the cases after it.
    for (std::string path : {"NOPE", "FILE.TXT", "C:\\..", "..\\..", "OUT", "C:\\\\INSTALL", "A|B",
                             "NUL", "C:\\INSTALL\\NUL"}) {
        EXPECT_EQ(error_of([&] { host_->change_directory(path); }), dos::err::kPathNotFound)
            << path;
        EXPECT_EQ(host_->current_directory('C'), "C:\\INSTALL") << path;
    }
}

TEST_F(Directories, SubdirectoriesAreSortedValidDosNames) {
    for (std::string name : {"zeta", "Alpha", "BETA.DIR", "Long Folder Name", ".hidden",
                             "verylongname", "M\xC3\x9CNCHEN", "nul"}) {
        fs::create_directories(c_ / "install" / name);
    }
    testing_support::write_file(c_ / "install/FILE.TXT", "x");
    fs::create_directory_symlink(outside_.path(), c_ / "install/OUT");
    fs::create_directory_symlink(c_ / "install/zeta", c_ / "install/INSIDE");
    // Left out are the name with spaces, the one with nothing before its dot, the one longer than
    // eight characters, the device name, the plain file and the link off the drive. A listing does
    // not shorten long names as make_directory does. INSIDE stays because its target is on the
    // drive.
    EXPECT_EQ(subdirectories("C:\\INSTALL"),
              (Names{"ALPHA", "BETA.DIR", "INSIDE", "M\x9ANCHEN", "ZETA"}));
    // An empty path lists the current directory.
    EXPECT_EQ(subdirectories(""), subdirectories("C:\\INSTALL"));
    EXPECT_EQ(subdirectories("C:\\"), Names{"INSTALL"});
    // A folder without subfolders gives an empty list, not an error.
    EXPECT_EQ(subdirectories("D:"), Names{});
    EXPECT_EQ(error_of([&] { host_->subdirectories("C:\\NOPE"); }), dos::err::kPathNotFound);
    EXPECT_EQ(error_of([&] { host_->subdirectories("OUT"); }), dos::err::kPathNotFound);
}

TEST_F(Directories, CaseVariantsOfOneNameAreListedOnce) {
    // Two folders on a host that tells case apart, but a single name in DOS.
    fs::create_directories(c_ / "install/data");
    fs::create_directories(c_ / "install/DATA");
    EXPECT_EQ(subdirectories("C:\\INSTALL"), Names{"DATA"});
}

using testing_support::wait_until_settled;

TEST_F(Directories, AFolderReadForAMissingNameIsReadAgainOnceItChanges) {
    const fs::path install = c_ / "install";
    fs::create_directories(install / "alpha");
    // The folder was only just made, so the test waits before relying on a read of it being
    // reused.
    wait_until_settled(*host_, "C:\\INSTALL");
    // The lookup of a missing name reads the whole folder; the listing that
    // follows in the unchanged folder answers from that read.
    EXPECT_EQ(error_of([&] { host_->open_input("C:\\INSTALL\\DIR.DAT"); }),
              dos::err::kFileNotFound);
    EXPECT_EQ(subdirectories("C:\\INSTALL"), Names{"ALPHA"});

    struct Change {
        const char* what;
        std::function<void()> make;
        Names subdirectories;  // listed afterwards
        bool record_found;     // whether DIR.DAT opens afterwards
    };
    // The changes build on each other and their order matters: each expected list includes the
    // folders made before it, and the record stays until the last step removes it.
    const Change changes[] = {
        {"the record written in small letters",
         [&] { testing_support::write_file(install / "dir.dat", "C:\\\r\n"); },
         {"ALPHA"},
         true},
        {"a folder made",
         [&] { fs::create_directories(install / "beta"); },
         {"ALPHA", "BETA"},
         true},
        {"a link to a folder inside the drive",
         [&] { fs::create_directory_symlink(install / "alpha", install / "gamma"); },
         {"ALPHA", "BETA", "GAMMA"},
         true},
        {"the record removed",
         [&] { fs::remove(install / "dir.dat"); },
         {"ALPHA", "BETA", "GAMMA"},
         false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        wait_until_settled(*host_, "C:\\INSTALL");
        EXPECT_EQ(error_of([&] { host_->open_input("C:\\INSTALL\\DIR.DAT"); }),
                  change.record_found ? 0 : dos::err::kFileNotFound);
        EXPECT_EQ(subdirectories("C:\\INSTALL"), change.subdirectories);
        // Another missing name sends the lookup through the folder once more, and the listing
        // after it must still show the changed state.
        EXPECT_EQ(error_of([&] { host_->open_input("C:\\INSTALL\\NOPE.DAT"); }),
                  dos::err::kFileNotFound);
        EXPECT_EQ(subdirectories("C:\\INSTALL"), change.subdirectories);
    }
}

// An unchanged folder's subfolders are the one read of it, shared: the lookup
// of a missing record and every listing after it get the same list; a change
// gives a new one, and so does every listing of a folder holding a link,
// whose target may change while the folder does not.
TEST_F(Directories, AnUnchangedFolderGivesTheSameSharedList) {
    const fs::path install = c_ / "install";
    fs::create_directories(install / "alpha");
    wait_until_settled(*host_, "C:\\INSTALL");
    EXPECT_EQ(error_of([&] { host_->open_input("C:\\INSTALL\\DIR.DAT"); }),
              dos::err::kFileNotFound);
    // Comparing two Subdirectories asks whether they are the same list object, not whether the
    // names agree; strings_of is used where the names count.
    const dos::Subdirectories first = host_->subdirectories("C:\\INSTALL");
    EXPECT_EQ(testing_support::strings_of(*first), Names{"ALPHA"});
    EXPECT_EQ(host_->subdirectories("C:\\INSTALL"), first);
    EXPECT_EQ(host_->subdirectories("C:\\INSTALL\\"), first);
    EXPECT_EQ(host_->subdirectories("C:\\"), host_->subdirectories("C:\\"));

    fs::create_directories(install / "beta");
    wait_until_settled(*host_, "C:\\INSTALL");
    const dos::Subdirectories changed = host_->subdirectories("C:\\INSTALL");
    // A change brings a new list object and leaves the old one alone, so a caller still holding
    // the first keeps reading what it was given.
    EXPECT_NE(changed, first);
    EXPECT_EQ(testing_support::strings_of(*changed), (Names{"ALPHA", "BETA"}));
    EXPECT_EQ(testing_support::strings_of(*first), Names{"ALPHA"}) << "the old list stays whole";
    EXPECT_EQ(host_->subdirectories("C:\\INSTALL"), changed);

    fs::create_directories(c_ / "other/target");
    // The target is relative to the folder holding the link, so it leads to other/target on the
    // same drive.
    fs::create_directory_symlink("../other/target", install / "gamma");
    wait_until_settled(*host_, "C:\\INSTALL");
    const dos::Subdirectories linked = host_->subdirectories("C:\\INSTALL");
    EXPECT_EQ(testing_support::strings_of(*linked), (Names{"ALPHA", "BETA", "GAMMA"}));
    // The names are equal and the folder has not changed, yet the list is a new one because it
    // contains a link.
    EXPECT_NE(host_->subdirectories("C:\\INSTALL"), linked);
    // Removing the target alters the folder other but not install, so a reused list would go on
    // showing GAMMA.
    fs::remove(c_ / "other/target");
    EXPECT_EQ(subdirectories("C:\\INSTALL"), (Names{"ALPHA", "BETA"})) << "the link's target went";
}

// In a folder of many entries, each found by its DOS name whatever the case
// of its host name, a missing one not found, whether the folder was read for
// a missing name before or not.
TEST_F(Directories, EveryCaseVariantIsFoundInAFolderOfManyNames) {
    const fs::path big = c_ / "big";
    fs::create_directories(big);
    constexpr int kCount = 3'000;
    // The number is padded to seven digits, and bits 0 to 3 of i choose capitals for f, d, a and
    // t. For 5, bits 0 and 2 are set, giving F0000005.dAt. All sixteen mixtures of case occur.
    const auto host_name = [](int i) {
        std::string digits = std::to_string(i);
        std::string name = "f" + std::string(7 - digits.size(), '0') + digits + ".dat";
        for (std::size_t at = 0; at < name.size(); ++at) {
            if (((i >> (at % 4)) & 1) != 0) {
                name[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[at])));
            }
        }
        return name;
    };
    for (int i = 0; i < kCount; ++i) {
        // Each file holds its own number, so reading it back proves that the right file was opened
        // and not merely some file.
        testing_support::write_file(big / host_name(i), std::to_string(i) + "\r\n");
    }
    fs::create_directories(big / "m\xC3\xBCnchen");
    testing_support::write_file(big / "m\xC3\xBCnchen" / "x", "x");
    testing_support::write_file(big / "verylongname.dat", "long\r\n");
    wait_until_settled(*host_, "C:\\BIG");
    // The round without a prior read has to come first, since it ends with lookups of missing
    // names.
    for (const bool read_before : {false, true}) {
        SCOPED_TRACE(read_before ? "read for a missing name before" : "not read before");
        if (read_before) {
            EXPECT_EQ(error_of([&] { host_->open_input("C:\\BIG\\NOPE.DAT"); }),
                      dos::err::kFileNotFound);
        }
        // A step of 97 opens 31 of the 3,000 files in the first round; the second round opens them
        // all.
        for (int i = 0; i < kCount; i += read_before ? 1 : 97) {
            std::string digits = std::to_string(i);
            const std::string dos_name =
                "C:\\BIG\\F" + std::string(7 - digits.size(), '0') + digits + ".DAT";
            auto reader = host_->open_input(dos_name);
            ASSERT_EQ(reader->read_line(), std::to_string(i)) << dos_name;
        }
        EXPECT_EQ(error_of([&] {
                      host_->open_input(
                          "C:\\BIG\\M\x9A"
                          "NCHEN\\X");
                  }),
                  0);
        // The host file verylongname.dat exists, but a lookup does not match a shortened form of a
        // longer host name.
        EXPECT_EQ(error_of([&] { host_->open_input("C:\\BIG\\VERYLONG.DAT"); }),
                  dos::err::kFileNotFound);
        // This name has the same shape as the files present, but its number is beyond kCount.
        EXPECT_EQ(error_of([&] { host_->open_input("C:\\BIG\\F9999999.DAT"); }),
                  dos::err::kFileNotFound);
    }
}

// In memory a folder counts a few bytes an entry, whatever the length of its
// names: one of many long names counts little but takes many blocks of a
// listing sized by it, and every DOS name among them is still listed.
TEST(DirectoriesInMemory, AFolderOfLongNamesCountedSmallIsListedWhole) {
    std::error_code ec;
    // The error code overload keeps a failed check from throwing, so the test can be skipped
    // instead.
    if (!fs::is_directory("/dev/shm", ec)) {
        GTEST_SKIP() << "no /dev/shm here";
    }
    testing_support::TempFolder c(fs::path("/dev/shm"));
    constexpr int kCount = 400;
    Names want;
    // Of 400 rounds every fourth also makes a short name, so 100 valid names lie among 400 that
    // are 234 characters long and contain spaces. The numbers run from 1000 up with four digits
    // each, so want is already in the sorted order of the listing.
    for (int i = 0; i < kCount; ++i) {
        const std::string digits = std::to_string(1000 + i);
        fs::create_directory(c / ("long name " + digits + std::string(220, 'x')));
        if (i % 4 == 0) {
            want.push_back("D" + digits);
            fs::create_directory(c / want.back());
        }
    }
    struct stat folder {};
    ASSERT_EQ(::stat(c.path().c_str(), &folder), 0);
    // The long names alone come to 93,600 bytes. A size above 16,384 means that the folder's size
    // does reflect its names, and the case under test does not arise.
    if (folder.st_size > off_t{16} * 1024) {
        GTEST_SKIP() << "this file system counts the folder's names in full";
    }
    dos::Drive drive;
    drive.letter = 'C';
    drive.host_root = c.path();
    dos::HostDos host(std::vector<dos::Drive>{drive}, c.path());
    EXPECT_EQ(testing_support::strings_of(*host.subdirectories("C:\\")), want);
}

TEST_F(Directories, ToHostStaysInsideTheDrive) {
    fs::create_directory_symlink(outside_.path(), c_ / "OUT");
    // A name that exists comes back in the host's spelling, install; one that does not exist yet
    // comes back in capitals, NEW.TXT, under the current directory.
    EXPECT_EQ(host_->to_host("C:\\INSTALL"), c_ / "install");
    EXPECT_EQ(host_->to_host("new.txt"), c_ / "install/NEW.TXT");
    EXPECT_EQ(host_->to_host("D:\\"), d_.path());
    EXPECT_EQ(host_->to_host("C:\\OUT"), c_ / "OUT");  // the link itself, never its target
    // The link may be named but not passed through.
    EXPECT_EQ(error_of([&] { host_->to_host("C:\\OUT\\X"); }), dos::err::kPathNotFound);
    // A device has no host path. The error here is kBadFileName, where make_directory answers
    // kPathNotFound for the same kind of name.
    EXPECT_EQ(error_of([&] { host_->to_host("NUL"); }), dos::err::kBadFileName);
}

}  // namespace
