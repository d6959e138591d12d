/*
 * Checks when the times of a folder are good enough to share a list read from it instead of
 * reading it again. The first three tests work on plain numbers: the granularity a time shows,
 * whether one stamp vouches for what was seen, and whether an earlier stamp still holds against a
 * later one. The last two run a HostDos on a temporary folder with a clock the test sets, so both
 * the contents time and the moment of looking are chosen. They put the contents time about a
 * minute ahead of the real clock, so that it, and not the status change, decides the outcome.
 */
#include "dos/folder_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/host_dos.h"
#include "tests/support/name_strings.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;

TEST(FolderStamp, TheGranularityATimeShows) {
    struct Case {
        std::int64_t time_ns;
        std::int64_t granularity_ns;
    };
    const Case cases[] = {
        {(10 * kSecond) + 123'456'789, 1},
        {(10 * kSecond) + 123'456'780, 10},
        {(10 * kSecond) + (370 * kMs), 10 * kMs},
        {(10 * kSecond) + (500 * kMs), 100 * kMs},
        {11 * kSecond, kSecond},
        {12 * kSecond, 2 * kSecond},
        {0, 2 * kSecond},
        {-3 * kSecond, kSecond},
        {-kSecond / 2, 100 * kMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time_ns);
        EXPECT_EQ(dos::time_granularity_ns(c.time_ns), c.granularity_ns);
    }
}

TEST(FolderStamp, AListingIsTrustedOnlyAWholeGranularityAfterTheLastChange) {
    struct Case {
        const char* what;
        std::int64_t modified_ns;
        std::int64_t status_changed_ns;
        std::int64_t looked_at_ns;
        bool vouched;
    };
    // Its last digit is not zero, so it shows a granularity of 1 ns.
    constexpr std::int64_t kFine = (10 * kSecond) + 123'456'789;
    // Each of the two times must lie a whole granularity of its own before the look, the exact
    // distance being enough. Contents of 12 s show two seconds and are settled from 14 s on, so 13
    // s is too early even though a status change at 10.37 s was settled at 10.38 s. The other way
    // round, contents in nanoseconds do not help while a status change at 11 s, settled at 12 s,
    // is looked at at 11.5 s.
    const Case cases[] = {
        {"fine times, looked at in the tick of the change", kFine, kFine, kFine, false},
        {"fine times, looked at a tick later", kFine, kFine, kFine + (4 * kMs), true},
        {"whole seconds, looked at within the second", 11 * kSecond, 11 * kSecond,
         (12 * kSecond) - 1, false},
        {"whole seconds, looked at a second later", 11 * kSecond, 11 * kSecond, 12 * kSecond, true},
        {"two seconds, looked at a second later", 12 * kSecond, 12 * kSecond,
         (13 * kSecond) + (500 * kMs), false},
        {"two seconds, looked at two seconds later", 12 * kSecond, 12 * kSecond, 14 * kSecond,
         true},
        {"two seconds of contents, a creation time of 10 ms, a second later", 12 * kSecond,
         (10 * kSecond) + (370 * kMs), 13 * kSecond, false},
        {"two seconds of contents, a creation time of 10 ms, two seconds later", 12 * kSecond,
         (10 * kSecond) + (370 * kMs), 14 * kSecond, true},
        {"fine contents, a status change within its second", kFine, 11 * kSecond,
         (11 * kSecond) + (500 * kMs), false},
        {"times of 10 ms, looked at within them", (10 * kSecond) + (370 * kMs),
         (10 * kSecond) + (370 * kMs), (10 * kSecond) + (375 * kMs), false},
        {"times of 10 ms, looked at after them", (10 * kSecond) + (370 * kMs),
         (10 * kSecond) + (370 * kMs), (10 * kSecond) + (380 * kMs), true},
        {"a change in the future", 20 * kSecond, kFine, 15 * kSecond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::FolderStamp stamp;
        stamp.modified_ns = c.modified_ns;
        stamp.status_changed_ns = c.status_changed_ns;
        stamp.looked_at_ns = c.looked_at_ns;
        EXPECT_EQ(dos::vouches(stamp), c.vouched);
        // With the same stamp on both sides nothing has changed, so the answer rests on the
        // vouching alone: a stamp looked at too early does not hold even against itself.
        EXPECT_EQ(dos::still_holds(stamp, stamp), c.vouched);
    }
    EXPECT_FALSE(dos::vouches(dos::FolderStamp{})) << "a stamp never looked at";
}

TEST(FolderStamp, AStampHoldsWhileTheFolderShowsTheSameIdentityAndTimes) {
    // Times of 11 s are odd and settled at 12 s, so this stamp, looked at at 13 s, vouches and
    // holds against itself.
    dos::FolderStamp earlier{.device = 1,
                             .inode = 2,
                             .modified_ns = 11 * kSecond,
                             .status_changed_ns = 11 * kSecond,
                             .looked_at_ns = 13 * kSecond};
    EXPECT_TRUE(dos::still_holds(earlier, earlier));
    // Each copy differs from the earlier stamp in one field, so that a comparison that left out
    // one of the four would show.
    std::vector<dos::FolderStamp> others(4, earlier);
    others[0].device = 3;
    others[1].inode = 3;
    others[2].modified_ns += kSecond;
    others[3].status_changed_ns += kSecond;
    for (const dos::FolderStamp& now : others) {
        EXPECT_FALSE(dos::still_holds(earlier, now));
    }
}

// The host looks at folders by the clock it is given: a contents time of a
// whole second set on a folder is trusted by that clock only a second later,
// two when the second is even, as on FAT.
TEST(FolderStamp, TheHostLooksAtFoldersByTheClockItIsGiven) {
    testing_support::TempFolder c;
    fs::create_directories(c / "install");
    dos::Drive drive;
    drive.letter = 'C';
    drive.host_root = c.path();
    std::int64_t now_ns = 0;
    // The clock is captured by reference: setting now_ns later moves the time for the host already
    // built.
    dos::HostDos host({drive}, c / "install", {}, [&now_ns] { return now_ns; });

    // Later than the folder's status change, which setting the time makes now.
    const std::int64_t odd_second = ((dos::coarse_real_time_ns() / kSecond) + 61) | 1;
    // The | 1 above makes odd_second odd, so it shows a granularity of one second, and odd_second
    // + 1, being even, one of two.
    struct Case {
        std::int64_t modified_second;
        std::int64_t looked_after_ns;
        bool vouched;
    };
    const Case cases[] = {
        {odd_second, kSecond - 1, false},    {odd_second, kSecond, true},
        {odd_second + 1, kSecond, false},    {odd_second + 1, (2 * kSecond) - 1, false},
        {odd_second + 1, 2 * kSecond, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.modified_second << " + " << test.looked_after_ns);
        // The access time is left as it is; the contents time gets no fraction, as a file system
        // of whole seconds would store it.
        const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                                   {.tv_sec = test.modified_second, .tv_nsec = 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (c / "install").c_str(), times, 0), 0);
        now_ns = (test.modified_second * kSecond) + test.looked_after_ns;
        const dos::FolderStamp stamp = host.folder_stamp("C:\\INSTALL");
        EXPECT_EQ(stamp.looked_at_ns, now_ns);
        EXPECT_EQ(dos::vouches(stamp), test.vouched);
        // The list carries the stamp of its own look, which must come from the same clock and get
        // the same verdict as the stamp asked for directly.
        const dos::Subdirectories listing = host.subdirectories("C:\\INSTALL");
        EXPECT_EQ(listing->stamp().looked_at_ns, now_ns);
        EXPECT_EQ(dos::vouches(listing->stamp()), test.vouched);
    }
}

// On a file system of whole seconds, a read is shared only once the folder's
// stamp vouches for it: a folder made within the second of the last change,
// which keeps its times, shows in the next listing; later listings of the
// settled folder share one list, until it changes again.
TEST(FolderStamp, AListIsSharedOnlyWhileTheStampVouchesForIt) {
    testing_support::TempFolder c;
    const fs::path install = c / "install";
    fs::create_directories(install / "alpha");
    dos::Drive drive;
    drive.letter = 'C';
    drive.host_root = c.path();
    std::int64_t now_ns = 0;
    dos::HostDos host({drive}, install, {}, [&now_ns] { return now_ns; });
    // Later than the status changes, which setting the time makes now.
    const std::int64_t second = ((dos::coarse_real_time_ns() / kSecond) + 61) | 1;
    // Makes a folder, if given a name, and then sets the contents time of the parent. The order
    // matters: creating an entry moves that time to the present, so setting it first would be
    // undone.
    const auto made_at = [&](const char* name, std::int64_t at_second) {
        if (name != nullptr) {
            fs::create_directory(install / name);
        }
        const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                                   {.tv_sec = at_second, .tv_nsec = 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, install.c_str(), times, 0), 0);
    };
    const auto names_of = [&] {
        return testing_support::strings_of(*host.subdirectories("C:\\INSTALL"));
    };

    made_at(nullptr, second);
    // Half a second into an odd second, less than the one second needed.
    now_ns = (second * kSecond) + (kSecond / 2);
    const dos::Subdirectories early = host.subdirectories("C:\\INSTALL");
    // Neither the folder nor the clock has moved between the two calls, so unequal results mean
    // two separate lists, not different contents.
    EXPECT_NE(host.subdirectories("C:\\INSTALL"), early) << "read again within the second";
    // The contents time is set back to the same second, so by that time alone the new folder
    // cannot be noticed. Only reading again brings it up.
    made_at("beta", second);
    EXPECT_EQ(names_of(), (std::vector<std::string>{"ALPHA", "BETA"}));

    // Exactly one granularity after the change: from here the list read may be shared.
    now_ns = (second + 1) * kSecond;
    const dos::Subdirectories settled = host.subdirectories("C:\\INSTALL");
    EXPECT_EQ(host.subdirectories("C:\\INSTALL"), settled);
    EXPECT_EQ(names_of(), (std::vector<std::string>{"ALPHA", "BETA"}));

    // Two seconds on, the contents time is odd again and settled one second later, at second + 3.
    // One second on, it would be even and need two.
    made_at("gamma", second + 2);
    now_ns = (second + 3) * kSecond;
    const dos::Subdirectories changed = host.subdirectories("C:\\INSTALL");
    EXPECT_NE(changed, settled);
    EXPECT_EQ(host.subdirectories("C:\\INSTALL"), changed);
    EXPECT_EQ(names_of(), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
}

}  // namespace
