/*
 * Checks how drive configuration text becomes a table of drives, and how a HostDos built on such a
 * table finds, refuses and reports drives while the host folders beneath it change. The parser
 * tests hand text to parse_drive_config, the fixture tests build Drive values over a temporary
 * folder, and the environment tests go through HostDos::from_environment. Many cases build the
 * host first, then rename, link or mount something over a root and call the same host again, so
 * the order of these steps is what is being tested. Failures are compared as error numbers through
 * error_of, or as the text of a ConfigError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos/host_dos.h"
#include "dos/host_lookup.h"
#include "dos/run_error.h"
#include "tests/support/env_guard.h"
#include "tests/support/error_of.h"
#include "tests/support/link_swapper.h"
#include "tests/support/name_strings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using dos::Drive;
using dos::DriveKind;
using testing_support::error_of;

TEST(DriveConfig, WellFormedEntries) {
    // The entries come in the order F, a, C and end in a semicolon. The result is sorted by
    // letter, with "a" raised to 'A' and the label "System" to "SYSTEM"; the closing semicolon
    // adds no fourth drive.
    auto drives = dos::parse_drive_config(
        "F=/mnt/fs1,net=\\\\FS1\\SYS;a=/media/floppy,removable;C=/srv/dosc,label=System;");
    // Asserted, not just expected, because the indexing below would run past the end of a shorter
    // vector.
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'A');
    EXPECT_EQ(drives[0].kind, DriveKind::Removable);
    EXPECT_EQ(drives[0].host_root, "/media/floppy");
    EXPECT_EQ(drives[1].letter, 'C');
    EXPECT_EQ(drives[1].kind, DriveKind::Fixed);
    EXPECT_EQ(drives[1].label, "SYSTEM");
    EXPECT_EQ(drives[2].letter, 'F');
    EXPECT_EQ(drives[2].kind, DriveKind::Network);
    EXPECT_EQ(drives[2].network_name, "\\\\FS1\\SYS");
}

TEST(DriveConfig, CodePageLettersInALabel) {
    // The two UTF-8 bytes C3 BC are one small u with diaeresis. The label holds its capital as the
    // single code page byte 9A, so both the change of case and the conversion are checked.
    auto drives = dos::parse_drive_config("C=/x,label=m\xC3\xBCnchen");
    EXPECT_EQ(drives[0].label, "M\x9ANCHEN");
}

TEST(DriveConfig, MalformedEntriesNameTheEntry) {
    struct Case {
        // The whole configuration text handed to the parser.
        std::string config;
        // The one entry the message has to quote, exactly as it was written, with neither case nor
        // spaces changed.
        std::string bad_entry;
    };
    // Less obvious refusals: a label of 12 characters, a label on a removable drive, removable
    // together with net, a euro sign that the code page cannot hold, and a leading space, which is
    // not trimmed. In "C=/x;D=/y;c=/z" the letters clash once case is ignored, and the later entry
    // "c=/z" is blamed.
    const Case cases[] = {
        {"C", "C"},
        {"C=", "C="},
        {"=/x", "=/x"},
        {"CD=/x", "CD=/x"},
        {"1=/x", "1=/x"},
        {"C:/x", "C:/x"},
        {"C=relative/dir", "C=relative/dir"},
        {"C=/x,label=", "C=/x,label="},
        {"C=/x,label=TOOLONGLABEL", "C=/x,label=TOOLONGLABEL"},
        {"C=/x,net=", "C=/x,net="},
        {"C=/x,bogus", "C=/x,bogus"},
        {"C=/x,removable,net=\\\\A", "C=/x,removable,net=\\\\A"},
        {"A=/x,removable,label=X", "A=/x,removable,label=X"},
        {"C=/x,label=\xE2\x82\xAC", "C=/x,label=\xE2\x82\xAC"},
        {"C=/x;D=/y;c=/z", "c=/z"},
        {" C=/x", " C=/x"},
    };
    for (const auto& c : cases) {
        try {
            dos::parse_drive_config(c.config);
            ADD_FAILURE() << "accepted: " << c.config;
        } catch (const dos::ConfigError& e) {
            std::string message = e.what();
            // The search includes the quotation marks, so the bare entry "C" is not matched by
            // some other capital C in the message.
            EXPECT_NE(message.find("\"" + c.bad_entry + "\""), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // A closing semicolon is accepted after an entry, but separators alone configure no drive and
    // are an error.
    EXPECT_THROW(dos::parse_drive_config(";;"), dos::ConfigError);
    try {
        // The refused entry itself holds a line feed and an escape sequence; the message must not
        // carry either of those bytes through raw.
        dos::parse_drive_config("C=/x\n\x1B[2J,bogus");
        ADD_FAILURE() << "accepted";
    } catch (const dos::ConfigError& e) {
        EXPECT_EQ(std::string(e.what()).find_first_of("\n\x1B"), std::string::npos) << e.what();
    }
}

TEST(DriveListEntry, LetterColonAndBracketedName) {
    // The initialisers follow the field order: letter, kind, label, network name, host root.
    Drive fixed{'C', DriveKind::Fixed, "SYSTEM", "", "/"};
    Drive bare{'D', DriveKind::Fixed, "", "", "/"};
    Drive network{'F', DriveKind::Network, "", "\\\\FS1\\SYS", "/"};
    Drive floppy{'A', DriveKind::Removable, "", "", "/"};
    // The brackets hold the label of a fixed drive or the network name of a network drive. With no
    // name the brackets are left out too, so the entry is "D:" and not "D: []".
    EXPECT_EQ(dos::drive_list_entry(fixed), "C: [SYSTEM]");
    EXPECT_EQ(dos::drive_list_entry(bare), "D:");
    EXPECT_EQ(dos::drive_list_entry(network), "F: [\\\\FS1\\SYS]");
    EXPECT_EQ(dos::drive_list_entry(floppy), "A:");
}

// GoogleTest makes a new fixture object for each test, so the folders one test creates, moves or
// links are not seen by the next.
class DriveSetup : public ::testing::Test {
  protected:
    // Label and network name keep their defaults, as these tests care just about letter, kind and
    // root.
    Drive drive(char letter, const std::filesystem::path& root, DriveKind kind = DriveKind::Fixed) {
        Drive d;
        d.letter = letter;
        d.kind = kind;
        d.host_root = root;
        return d;
    }
    // Being a member, it outlives a HostDos declared in a test body, which is destroyed before the
    // fixture.
    testing_support::TempFolder temp_;
};

TEST_F(DriveSetup, TheDeepestRootHoldingTheCurrentFolderIsTheCurrentDrive) {
    std::filesystem::create_directories(temp_ / "inner/sub/deeper");
    // Both roots contain the current folder, and E: wins as the deeper one. Its path is what
    // remains below the root: inner/sub/deeper less inner gives \SUB\DEEPER. C: starts at its own
    // root although it holds the folder as well.
    dos::HostDos host({drive('C', temp_.path()), drive('E', temp_ / "inner")},
                      temp_ / "inner/sub/deeper");
    EXPECT_EQ(host.current_drive(), 'E');
    EXPECT_EQ(host.current_directory('E'), "E:\\SUB\\DEEPER");
    EXPECT_EQ(host.current_directory('C'), "C:\\");
    EXPECT_EQ(host.current_directory('c'), "C:\\");
}

TEST_F(DriveSetup, CurrentFolderFoundThroughALinkedRoot) {
    std::filesystem::create_directories(temp_ / "real/sub");
    std::filesystem::create_directory_symlink(temp_ / "real", temp_ / "link");
    // The root is given through the link and the current folder by its real path. Compared as
    // text, "link" is no prefix of "real/sub"; they match only once the link is resolved.
    dos::HostDos host({drive('D', temp_ / "link")}, temp_ / "real/sub");
    EXPECT_EQ(host.current_directory('D'), "D:\\SUB");
}

TEST_F(DriveSetup, ConfigurationErrors) {
    namespace fs = std::filesystem;
    fs::create_directories(temp_ / "c");
    fs::create_directories(temp_ / "elsewhere");
    fs::create_directories(temp_ / "c/Long Folder Name");
    testing_support::write_file(temp_ / "file", "x");
    // A link that points to itself, so resolving it fails with ELOOP and not with a missing file.
    fs::create_symlink(temp_ / "loop", temp_ / "loop");
    // Returns a callable that builds the host later, inside the try block. The inner lambda copies
    // name because it outlives this call's parameter.
    const auto fixed = [&](const char* name) {
        return [this, name] { dos::HostDos({drive('C', temp_ / name)}, temp_ / "c"); };
    };
    const auto text = [&](const char* name) { return (temp_ / name).string(); };
    struct Case {
        std::function<void()> make;
        std::string message;
    };
    // A path below a plain file ("file/sub") is reported as not existing, the same as a missing
    // folder, while another failure such as the loop adds the system's own text. The last case
    // shows that a repeated letter is refused even when both entries name the same folder.
    const Case cases[] = {
        {fixed("missing"),
         "DOS_DRIVES: the folder " + text("missing") + " of drive C: does not exist"},
        {fixed("file"),
         "DOS_DRIVES: drive C: is given " + text("file") + ", which is not a folder"},
        {fixed("file/sub"),
         "DOS_DRIVES: the folder " + text("file/sub") + " of drive C: does not exist"},
        {fixed("loop"), "DOS_DRIVES: the folder " + text("loop") +
                            " of drive C: cannot be reached: " + std::strerror(ELOOP)},
        {[&] { dos::HostDos({drive('C', temp_ / "c")}, temp_ / "elsewhere"); },
         "the current folder " + text("elsewhere") + " lies on no drive of DOS_DRIVES"},
        {[&] { dos::HostDos({drive('C', temp_ / "c")}, temp_ / "c/Long Folder Name"); },
         "the current folder " + text("c/Long Folder Name") +
             " has no DOS path: \"Long Folder Name\" is no DOS name"},
        {[&] {
             dos::HostDos({drive('C', temp_ / "c"), drive('C', temp_ / "c")}, temp_ / "c");
         },
         "DOS_DRIVES: drive C: is given twice"},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << "no error, expected " << c.message;
        } catch (const dos::ConfigError& e) {
            // The full text is compared, so a change of wording in these messages has to be made
            // here as well.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// Host folder names may hold line breaks and terminal controls; the report
// stays one plain line whatever they hold.
TEST_F(DriveSetup, ConfigurationErrorsAboutHostFoldersStayOnePlainLine) {
    // Line feed, an escape sequence, carriage return, DEL, and C2 9B, the UTF-8 form of the
    // control character U+009B, which some terminals treat like ESC followed by a bracket.
    const std::string controls = "\n\x1B[2J\r\x7F\xC2\x9B";
    std::filesystem::create_directories(temp_ / "c");
    std::filesystem::create_directories(temp_ / ("else" + controls + "where"));
    std::filesystem::create_directories(temp_ / ("c/bad" + controls + "name"));
    struct Case {
        std::string what;
        std::function<void()> make;
    };
    // The folder name enters the message by a different route in each case: as a configured root,
    // as a current folder off the drives, and as a path component that has no DOS name. The "gone"
    // folder is deliberately not created.
    const Case cases[] = {
        {"missing root",
         [&] { dos::HostDos({drive('C', temp_ / ("gone" + controls))}, temp_ / "c"); }},
        {"current folder on no drive",
         [&] { dos::HostDos({drive('C', temp_ / "c")}, temp_ / ("else" + controls + "where")); }},
        {"current folder without DOS path",
         [&] { dos::HostDos({drive('C', temp_ / "c")}, temp_ / ("c/bad" + controls + "name")); }},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const dos::ConfigError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.find_first_of("\n\r\x1B\x7F"), std::string::npos) << c.what;
            // Searched as a pair, because either byte alone may be part of an ordinary UTF-8
            // character.
            EXPECT_EQ(message.find("\xC2\x9B"), std::string::npos) << c.what;
            // The message still has to name the folder: dropping the path altogether would satisfy
            // the checks above but tell the user nothing.
            EXPECT_NE(message.find(temp_.path().string()), std::string::npos) << c.what;
        }
    }
}

TEST_F(DriveSetup, RemovableDriveWithoutItsFolderIsNotReady) {
    // A missing folder stops construction for a fixed drive, but a removable one may start without
    // its disk.
    dos::HostDos host(
        {drive('A', temp_ / "floppy", DriveKind::Removable), drive('C', temp_.path())},
        temp_.path());
    // The drive without a disk stays in the table, so its letter is known and the calls below fail
    // as not ready, not as an unknown device.
    ASSERT_EQ(host.drives().size(), 2u);
    auto expect_not_ready = [](const std::function<void()>& action) {
        EXPECT_EQ(error_of(action), dos::err::kDiskNotReady);
    };
    // Even asking for the current directory needs the disk, although no file is touched.
    expect_not_ready([&] { host.current_directory('A'); });
    expect_not_ready([&] { host.change_directory("A:\\"); });
    expect_not_ready([&] { host.subdirectories("A:"); });
    expect_not_ready([&] { host.open_input("A:\\DIR.DAT"); });
    expect_not_ready([&] { host.create_output("A:\\DIR.DAT"); });
    expect_not_ready([&] { host.make_directory("A:\\X"); });

    // The disk is put in.
    std::filesystem::create_directories(temp_ / "floppy/disk1");
    // The same host object sees the new folder without being rebuilt, so the folder is looked for
    // again on later calls.
    EXPECT_EQ(host.current_directory('A'), "A:\\");
    // The host folder is "disk1"; the listing gives it as a DOS name in capitals.
    EXPECT_EQ(testing_support::strings_of(*host.subdirectories("A:")),
              std::vector<std::string>{"DISK1"});
}

namespace fs = std::filesystem;

// The first line of a file on the drives.
std::string first_line(dos::HostDos& host, std::string_view dos_path) {
    // The stream is a temporary that lasts until the end of this statement, and the line is
    // returned by value. Its line ending is not part of the result: "inside\r\n" gives "inside".
    return host.open_input(dos_path)->read_line();
}

// A removable drive's folder replaced by a link to a folder outside, by
// whoever may rename entries beside it: the drive has no disk then, and
// nothing outside is read, made or changed.
TEST_F(DriveSetup, ARemovableDrivesFolderReplacedByALinkIsNotReady) {
    fs::create_directories(temp_ / "disks/floppy");
    fs::create_directories(temp_ / "outside/SUB");
    fs::create_directories(temp_ / "c");
    testing_support::write_file(temp_ / "disks/floppy/FILE.TXT", "inside\r\n");
    testing_support::write_file(temp_ / "outside/FILE.TXT", "outside\r\n");
    dos::HostDos host(
        {drive('A', temp_ / "disks/floppy", DriveKind::Removable), drive('C', temp_ / "c")},
        temp_ / "c");
    // Shows that the drive works before the swap, so the failures below can be put down to the
    // link.
    EXPECT_EQ(first_line(host, "A:\\FILE.TXT"), "inside");
    // Taken before the link exists, as the state the outside folder must still have at the end.
    const auto outside_before = testing_support::snapshot(temp_ / "outside");

    fs::rename(temp_ / "disks/floppy", temp_ / "disks/away");
    fs::create_directory_symlink(temp_ / "outside", temp_ / "disks/floppy");
    // The outside folder has its own SUB and FILE.TXT, so following the link would let these calls
    // succeed instead of failing for want of a name. The outputs are closed so that a file made by
    // mistake would be complete and show in the snapshot.
    const std::function<void()> actions[] = {
        [&] { host.current_directory('A'); },
        [&] { host.change_directory("A:\\SUB"); },
        [&] { host.subdirectories("A:"); },
        [&] { host.folder_stamp("A:\\"); },
        [&] { host.open_input("A:\\FILE.TXT"); },
        [&] { host.create_output("A:\\FILE.TXT")->close(); },
        [&] { host.create_output("A:\\NEW.TXT")->close(); },
        [&] { host.make_directory("A:\\DIR"); },
    };
    for (const auto& action : actions) {
        EXPECT_EQ(error_of(action), dos::err::kDiskNotReady);
    }
    EXPECT_EQ(testing_support::snapshot(temp_ / "outside"), outside_before);

    // The disk is back.
    fs::remove(temp_ / "disks/floppy");
    // The rename brings back the very same folder, and the host takes it up again without being
    // rebuilt.
    fs::rename(temp_ / "disks/away", temp_ / "disks/floppy");
    EXPECT_EQ(first_line(host, "A:\\FILE.TXT"), "inside");
}

// Every operation on a fixed drive whose root is no longer the folder it
// opened at start-up.
std::vector<std::function<void()>> fixed_drive_actions(dos::HostDos& host, char letter) {
    // With braces this is the two characters, such as "C:"; parentheses would mean a count and a
    // fill character. The lambdas below copy the string because they outlive this function, but
    // hold the host by reference, so it must outlive them.
    const std::string drive{letter, ':'};
    return {
        [&host, drive] { host.change_directory(drive + "\\SUB"); },
        [&host, drive] { host.subdirectories(drive); },
        [&host, drive] { host.folder_stamp(drive + "\\"); },
        [&host, drive] { host.open_input(drive + "\\FILE.TXT"); },
        [&host, drive] { host.create_output(drive + "\\FILE.TXT")->close(); },
        [&host, drive] { host.create_output(drive + "\\NEW.TXT")->close(); },
        [&host, drive] { host.make_directory(drive + "\\DIR"); },
    };
}

// A fixed drive is the folder opened at start-up only while its configured
// path still names that very folder: moved away, with another folder or a
// link in its place, the drive fails every operation with 76, and neither
// the folder moved away nor what took its place is changed. Put back, it is
// the drive again.
TEST_F(DriveSetup, AFixedDrivesFolderMovedAwayIsNoLongerTheDrive) {
    // Each FILE.TXT holds the name of its folder, so the line read tells which folder answered.
    for (const char* folder : {"c", "outside"}) {
        fs::create_directories(temp_ / folder / "SUB");
        testing_support::write_file(temp_ / folder / "FILE.TXT", std::string(folder) + "\r\n");
    }
    fs::create_directories(temp_ / "d");
    // The current folder lies on D:, so moving the folder of C: does not take the current folder
    // away with it.
    dos::HostDos host({drive('C', temp_ / "c"), drive('D', temp_ / "d")}, temp_ / "d");
    ASSERT_EQ(first_line(host, "C:\\FILE.TXT"), "c");
    struct Case {
        const char* name;
        std::function<void()> put_in_place;
    };
    // One replacement is a real folder at the same path, which a check for links alone would let
    // through; the other is a link to a complete folder.
    const Case cases[] = {
        {"another folder", [&] { fs::create_directories(temp_ / "c/SUB"); }},
        {"a link", [&] { fs::create_directory_symlink(temp_ / "outside", temp_ / "c"); }},
    };
    for (const auto& c : cases) {
        fs::rename(temp_ / "c", temp_ / "away");
        c.put_in_place();
        // Both snapshots are taken after the swap and before the actions, so a difference
        // afterwards can come only from the actions.
        const auto away_before = testing_support::snapshot(temp_ / "away");
        const auto in_place_before = testing_support::snapshot(temp_ / "c");
        for (const auto& action : fixed_drive_actions(host, 'C')) {
            EXPECT_EQ(error_of(action), dos::err::kPathNotFound) << c.name;
        }
        EXPECT_EQ(testing_support::snapshot(temp_ / "away"), away_before) << c.name;
        EXPECT_EQ(testing_support::snapshot(temp_ / "c"), in_place_before) << c.name;

        // For the link case this removes the link and not the folder it points to. The place must
        // be free before the original is renamed back.
        fs::remove_all(temp_ / "c");
        fs::rename(temp_ / "away", temp_ / "c");
        EXPECT_EQ(first_line(host, "C:\\FILE.TXT"), "c") << c.name;
    }
}

// A file system mounted over a fixed drive's root puts another folder in its
// place, one that may have the same inode number: the device tells them apart.
TEST_F(DriveSetup, AFileSystemMountedOverAFixedDrivesRootIsNotTheDrive) {
    fs::create_directories(temp_ / "m");
    fs::create_directories(temp_ / "d");
    // This mount becomes the drive's proper root. The second one further down covers it at the
    // same path.
    testing_support::TmpfsMount first(temp_ / "m", "64k");
    // Mounting needs rights that a test machine may not grant, so the test is skipped rather than
    // failed.
    if (!first.engaged()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    fs::create_directories(temp_ / "m/SUB");
    testing_support::write_file(temp_ / "m/FILE.TXT", "first\r\n");
    dos::HostDos host({drive('D', temp_ / "d"), drive('M', temp_ / "m")}, temp_ / "d");
    ASSERT_EQ(first_line(host, "M:\\FILE.TXT"), "first");
    struct stat below {};
    ASSERT_EQ(::stat((temp_ / "m").c_str(), &below), 0);
    {
        // Lives only in this block; when the block ends the first file system is visible again at
        // the same path.
        testing_support::TmpfsMount over(temp_ / "m", "64k");
        ASSERT_TRUE(over.engaged());
        fs::create_directories(temp_ / "m/SUB");
        testing_support::write_file(temp_ / "m/FILE.TXT", "over\r\n");
        struct stat above {};
        ASSERT_EQ(::stat((temp_ / "m").c_str(), &above), 0);
        // A precondition of the test: if the two devices were equal, the case would not show that
        // the device is compared.
        ASSERT_NE(above.st_dev, below.st_dev);
        const auto over_before = testing_support::snapshot(temp_ / "m");
        for (const auto& action : fixed_drive_actions(host, 'M')) {
            // The inode numbers go into the failure text, because equal ones point to a comparison
            // that leaves out the device.
            EXPECT_EQ(error_of(action), dos::err::kPathNotFound)
                << "inode " << above.st_ino << " over inode " << below.st_ino;
        }
        EXPECT_EQ(testing_support::snapshot(temp_ / "m"), over_before);
    }
    // With the upper mount gone, the path names the folder opened at start-up again and the drive
    // works as before.
    EXPECT_EQ(first_line(host, "M:\\FILE.TXT"), "first");
}

// The configured path of a removable drive is resolved once, at start-up:
// links above its folder count as they were then; a link in the folder's own
// place is never the disk.
TEST_F(DriveSetup, ARemovableDrivesFolderIsResolvedAtStartUp) {
    // The file in each folder holds the name of its mount, so the line read shows which one the
    // drive resolved to.
    for (const char* mount : {"mnt1", "mnt2"}) {
        fs::create_directories(temp_ / mount / "floppy");
        testing_support::write_file(temp_ / mount / "floppy/FILE.TXT", std::string(mount) + "\r\n");
    }
    fs::create_directories(temp_ / "c");
    fs::create_directory_symlink(temp_ / "mnt1", temp_ / "media");
    fs::create_directory_symlink(temp_ / "mnt1/floppy", temp_ / "floppy-link");
    // A: has a link in the middle of its path (media) and a real folder at the end, while B: ends
    // in a link. That difference decides the two results below: A: reads "mnt1" and B: is not
    // ready.
    dos::HostDos host(
        {drive('A', temp_ / "media/floppy", DriveKind::Removable),
         drive('B', temp_ / "floppy-link", DriveKind::Removable), drive('C', temp_ / "c")},
        temp_ / "c");
    EXPECT_EQ(first_line(host, "A:\\FILE.TXT"), "mnt1");
    EXPECT_EQ(error_of([&] { host.open_input("B:\\FILE.TXT"); }), dos::err::kDiskNotReady);

    fs::remove(temp_ / "media");
    fs::create_directory_symlink(temp_ / "mnt2", temp_ / "media");
    // The path kept for A: is mnt1/floppy, so pointing media at mnt2 does not move the drive.
    EXPECT_EQ(first_line(host, "A:\\FILE.TXT"), "mnt1");
}

// A drive's root is opened by the path resolved at start-up, without
// following a link: one put in the folder's place after the resolution is
// refused.
TEST_F(DriveSetup, ARootIsOpenedWithoutFollowingALinkInItsPlace) {
    fs::create_directories(temp_ / "real");
    fs::create_directories(temp_ / "outside");
    // Called directly, without a HostDos, so that the swap can be placed exactly between two
    // openings of the same path.
    auto root = dos::open_drive_root(temp_ / "real");
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->path, temp_ / "real");
    fs::rename(temp_ / "real", temp_ / "away");
    fs::create_directory_symlink(temp_ / "outside", temp_ / "real");
    EXPECT_FALSE(dos::open_drive_root(temp_ / "real").has_value());
    // The reason is handed over in errno, so open_drive_root must not overwrite it while cleaning
    // up, and it is read here before anything else is called.
    EXPECT_EQ(errno, ELOOP);
}

TEST_F(DriveSetup, DrivesThatDoNotExist) {
    dos::HostDos host({drive('C', temp_.path())}, temp_.path());
    struct Case {
        std::function<void()> action;
        int number;
    };
    // The error depends on the operation: make_directory answers kPathNotFound for an unknown
    // letter where the others answer kDeviceUnavailable. "Q:X" also covers a path relative to the
    // drive's current folder.
    const Case cases[] = {
        {[&] { host.current_directory('Q'); }, dos::err::kDeviceUnavailable},
        {[&] { host.change_directory("Q:\\"); }, dos::err::kDeviceUnavailable},
        {[&] { host.open_input("Q:X"); }, dos::err::kDeviceUnavailable},
        {[&] { host.create_output("Q:\\X"); }, dos::err::kDeviceUnavailable},
        {[&] { host.make_directory("Q:\\X"); }, dos::err::kPathNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.action), c.number);
    }
}

// Entered through a link, the current folder is the folder itself: drive C:
// is the real folder, as is a configured drive named through the link, and a
// link swapped meanwhile changes neither.
TEST(DriveEnvironment, ACurrentFolderEnteredThroughALinkIsTheFolderItself) {
    testing_support::TempFolder temp;
    std::filesystem::create_directories(temp / "real/SUB");
    std::filesystem::create_directory(temp / "other");
    std::filesystem::create_directory_symlink(temp / "real", temp / "link");
    // The empty string stands for an unset variable, and the second round names the link in the
    // configuration. Both must lead to the same real folder.
    for (const std::string& config : {std::string(), "C=" + (temp / "link").string()}) {
        SCOPED_TRACE(config.empty() ? "DOS_DRIVES unset" : config);
        const testing_support::EnvGuard drives(
            "DOS_DRIVES", config.empty() ? std::nullopt : std::optional<std::string>(config));
        // Declared outside the block so that the host outlives the guard and is questioned after
        // the current folder has been left.
        std::unique_ptr<dos::HostDos> host;
        {
            const testing_support::CurrentFolderGuard inside(temp / "link");
            host = dos::HostDos::from_environment();
        }
        // From here the link leads to "other", which has no SUB. A host that kept the link's path
        // would list nothing.
        std::filesystem::remove(temp / "link");
        std::filesystem::create_directory_symlink(temp / "other", temp / "link");
        EXPECT_EQ(host->drives().at(0).host_root, temp / "real");
        EXPECT_EQ(host->current_directory('C'), "C:\\");
        EXPECT_EQ(testing_support::strings_of(*host->subdirectories("C:\\")),
                  std::vector<std::string>{"SUB"});
        // Points the link back at the real folder, as the second round enters through it again.
        std::filesystem::remove(temp / "link");
        std::filesystem::create_directory_symlink(temp / "real", temp / "link");
    }
}

TEST(DriveEnvironment, UnsetMeansDriveCAtTheCurrentFolder) {
    testing_support::TempFolder temp;
    auto previous = std::filesystem::current_path();
    const char* saved = std::getenv("DOS_DRIVES");
    // Copied because the changes to the variable below may invalidate the pointer from getenv.
    // Afterwards that pointer serves only to tell whether the variable was set.
    std::string saved_value = saved ? saved : "";
    ::unsetenv("DOS_DRIVES");
    std::filesystem::current_path(temp.path());
    auto host = dos::HostDos::from_environment();
    ::setenv("DOS_DRIVES", "", 1);
    // A variable set to nothing counts as unset and gives the same single drive.
    auto host_empty = dos::HostDos::from_environment();
    ::setenv("DOS_DRIVES", "C=/nonexistent-dos-drive", 1);
    // A configured fixed root that does not exist is an error; there is no fallback to the current
    // folder.
    EXPECT_THROW(dos::HostDos::from_environment(), dos::ConfigError);
    // Folder and variable are put back before the assertions below, since a failing ASSERT returns
    // from the test at once.
    std::filesystem::current_path(previous);
    if (saved) {
        ::setenv("DOS_DRIVES", saved_value.c_str(), 1);
    } else {
        ::unsetenv("DOS_DRIVES");
    }
    // Both hosts are questioned after the process has left the folder, so their drive and current
    // directory must come from construction time.
    for (auto* h : {host.get(), host_empty.get()}) {
        ASSERT_EQ(h->drives().size(), 1u);
        EXPECT_EQ(h->drives()[0].letter, 'C');
        EXPECT_EQ(h->drives()[0].host_root, temp.path());
        EXPECT_EQ(h->current_drive(), 'C');
        EXPECT_EQ(h->current_directory('C'), "C:\\");
    }
}

}  // namespace
