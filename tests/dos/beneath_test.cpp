/*
 * Opens paths in a real folder tree through dos::open_beneath and dos::open_without_links and
 * checks which ones open and with what errno the others fail. The table tests use a tree at rest,
 * with links that stay inside, leave it or loop. The race tests repeat an open 20000 times while a
 * LinkSwapper exchanges part of the path with a link to outside_. They tell the two sides apart by
 * the first byte of a file, by an inode number or by a listing of outside_.
 */
#include "dos/beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/unique_fd.h"
#include "tests/support/link_swapper.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dos::Confinement;
using testing_support::write_file;

// The kernel's confinement and the walk that stands in for it on older
// kernels answer every path alike.
class Beneath : public ::testing::TestWithParam<Confinement> {
  protected:
    Beneath() {
        fs::create_directories(root_ / "A/B");
        write_file(root_ / "A/B/FILE.TXT", "inside");
        write_file(outside_ / "SECRET.TXT", "outside");
        fs::create_symlink("B/FILE.TXT", root_ / "A/REL.TXT");
        fs::create_symlink("../A/B", root_ / "A/UPDOWN");
        // Link targets are resolved from the folder A that holds them: one ".." reaches root_ and
        // the second leaves it. UPDOWN above goes up only once and comes back down, so it stays
        // inside.
        fs::create_symlink("../..", root_ / "A/ESCAPE");
        fs::create_symlink(outside_ / "SECRET.TXT", root_ / "A/ABS.TXT");
        fs::create_symlink("ESCAPE", root_ / "A/CHAIN");
        fs::create_symlink("LOOP", root_ / "A/LOOP");
    }

    // Gives 0 if the path opened, otherwise the errno of the failure. The return value is worked
    // out before the two descriptors are closed, so closing them cannot change it.
    int open(const std::string& path, int flags = O_RDONLY) {
        base::UniqueFd root(::open(root_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        base::UniqueFd fd(dos::open_beneath(root.get(), path, flags, 0644, GetParam()));
        return fd ? 0 : errno;
    }

    testing_support::TempFolder root_;
    testing_support::TempFolder outside_;
};

TEST_P(Beneath, PathsAndLinksStayInsideTheFolder) {
    struct Case {
        std::string path;
        int error;  // 0: opened
    };
    // A ".." is allowed as long as the path stays below root_. Leaving gives EXDEV whether or not
    // the target exists: A/../../x climbs from A to root_ and then above it, and is refused there
    // rather than reported as missing.
    const Case cases[] = {
        {"A/B/FILE.TXT", 0},
        {"A/REL.TXT", 0},
        {"A/UPDOWN/FILE.TXT", 0},
        {"A/B/../B/FILE.TXT", 0},
        {"A/ESCAPE/SECRET.TXT", EXDEV},
        {"A/ABS.TXT", EXDEV},
        {"A/CHAIN", EXDEV},
        {"..", EXDEV},
        {"A/../../x", EXDEV},
        {"/etc/passwd", EXDEV},
        {"A/LOOP", ELOOP},
        {"A/NONE.TXT", ENOENT},
        {"A/B/FILE.TXT/X", ENOTDIR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.path), c.error) << c.path;
    }
    // The same link opens in the table above. With O_NOFOLLOW a link as the last component is an
    // error even though its target is inside.
    EXPECT_EQ(open("A/REL.TXT", O_RDONLY | O_NOFOLLOW), ELOOP);
    EXPECT_EQ(open("A/NEW.TXT", O_WRONLY | O_CREAT | O_EXCL), 0);
    EXPECT_TRUE(fs::exists(root_ / "A/NEW.TXT"));
}

// A folder on the way exchanged with a link to outside, again and again:
// every open either finds the folder or fails, and none reaches outside.
TEST_P(Beneath, AFolderSwappedForALinkNeverLeadsOutside) {
    // Gives the folder outside a file of the same name, so an open that followed the link would
    // succeed and read 'o' instead of the 'i' of "inside".
    write_file(outside_ / "FILE.TXT", "outside");
    base::UniqueFd root(::open(root_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    int inside = 0;
    {
        testing_support::LinkSwapper swapper(root_ / "A/B", outside_.path());
        for (int i = 0; i < 20000; ++i) {
            base::UniqueFd fd(
                dos::open_beneath(root.get(), "A/B/FILE.TXT", O_RDONLY, 0, GetParam()));
            if (fd) {
                char byte = 0;
                ASSERT_EQ(::read(fd.get(), &byte, 1), 1);
                ASSERT_EQ(byte, 'i');
                ++inside;
            }
            // A new name each round keeps O_EXCL from failing on a file of an earlier round. A
            // file created through the link would remain in outside_ and be counted below.
            base::UniqueFd created(dos::open_beneath(root.get(), "A/B/N" + std::to_string(i),
                                                     O_WRONLY | O_CREAT | O_EXCL, 0644,
                                                     GetParam()));
        }
    }
    // If no open had ever succeeded, the checks in the loop would have proved nothing.
    EXPECT_GT(inside, 0);
    // The two entries are SECRET.TXT and FILE.TXT, both written by the test itself.
    EXPECT_EQ(testing_support::snapshot(outside_.path()).size(), 2u);
}

// The last component, a file, exchanged with a link to a file outside, again
// and again: every open reads or writes the file inside or fails.
TEST_P(Beneath, AFileSwappedForALinkNeverLeadsOutside) {
    const auto outside_before = testing_support::snapshot(outside_.path());
    base::UniqueFd root(::open(root_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    int inside = 0;
    {
        testing_support::LinkSwapper swapper(root_ / "A/B/FILE.TXT", outside_ / "SECRET.TXT");
        for (int i = 0; i < 20000; ++i) {
            base::UniqueFd fd(
                dos::open_beneath(root.get(), "A/B/FILE.TXT", O_RDONLY, 0, GetParam()));
            if (fd) {
                char byte = 0;
                ASSERT_EQ(::read(fd.get(), &byte, 1), 1);
                ASSERT_EQ(byte, 'i');
                ++inside;
            }
            // Appending leaves the first byte alone, so the reads of later rounds still find 'i'
            // in the inside file. A byte added to SECRET.TXT would show up in the final
            // comparison.
            base::UniqueFd written(
                dos::open_beneath(root.get(), "A/B/FILE.TXT", O_WRONLY | O_APPEND, 0, GetParam()));
            if (written) {
                ASSERT_EQ(::write(written.get(), "+", 1), 1);
            }
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(testing_support::snapshot(outside_.path()), outside_before);
}

// An absolute path opened without following a link, on the way or at its end.
TEST_P(Beneath, AnAbsolutePathOpenedWithoutLinks) {
    // This link stays inside root_ and is refused all the same: open_without_links objects to the
    // link itself, not to where it leads.
    fs::create_directory_symlink(root_ / "A", root_ / "LINKED");
    struct Case {
        fs::path path;
        int flags;
        int error;  // 0: opened
    };
    // LINKED is tried with O_PATH alone too, since Linux can then hand out a descriptor for the
    // link itself, and that must fail with ELOOP as well. The cases that open also need the path
    // of root_ to be free of links.
    const Case cases[] = {
        {root_ / "A/B", O_PATH | O_DIRECTORY, 0},
        {root_ / "A/B/FILE.TXT", O_RDONLY, 0},
        {"/", O_PATH | O_DIRECTORY, 0},
        {root_ / "LINKED", O_PATH | O_DIRECTORY, ELOOP},
        {root_ / "LINKED", O_PATH, ELOOP},
        {root_ / "LINKED/B", O_PATH | O_DIRECTORY, ELOOP},
        {root_ / "A/REL.TXT", O_RDONLY, ELOOP},
        {root_ / "A/NONE", O_PATH | O_DIRECTORY, ENOENT},
        {root_ / "A/B/FILE.TXT", O_PATH | O_DIRECTORY, ENOTDIR},
    };
    for (const auto& c : cases) {
        base::UniqueFd fd(dos::open_without_links(c.path, c.flags, GetParam()));
        EXPECT_EQ(fd ? 0 : errno, c.error) << c.path;
    }
}

// The folder at the end of the path exchanged with a link to a folder
// outside: every open finds the folder itself or fails.
TEST_P(Beneath, AFolderOpenedWithoutLinksIsNeverTheLinkedOne) {
    // Noted before the swapping starts. The inode number stays with the folder whatever name it
    // has at the moment, so it tells the folder from the linked one where the path cannot.
    struct stat folder {};
    ASSERT_EQ(::stat((root_ / "A/B").c_str(), &folder), 0);
    int opened = 0;
    {
        testing_support::LinkSwapper swapper(root_ / "A/B", outside_.path());
        for (int i = 0; i < 20000; ++i) {
            base::UniqueFd fd(
                dos::open_without_links(root_ / "A/B", O_PATH | O_DIRECTORY, GetParam()));
            if (fd) {
                struct stat info {};
                ASSERT_EQ(::fstat(fd.get(), &info), 0);
                ASSERT_EQ(info.st_ino, folder.st_ino);
                ++opened;
            }
        }
    }
    EXPECT_GT(opened, 0);
}

// Runs each test of the suite once per Confinement, so both ways must meet the same expected
// errors.
INSTANTIATE_TEST_SUITE_P(Confinements, Beneath,
                         ::testing::Values(Confinement::Best, Confinement::Walk),
                         [](const ::testing::TestParamInfo<Confinement>& param_info) {
                             // Anything but Best is called Walk, so a third value in the list
                             // would need a name of its own: GoogleTest requires the names in a
                             // suite to be unique.
                             return param_info.param == Confinement::Best ? "Kernel" : "Walk";
                         });

}  // namespace
