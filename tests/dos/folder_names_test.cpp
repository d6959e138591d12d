#include "dos/folder_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "dos/short_name.h"
#include "tests/support/name_strings.h"

namespace {

using Kind = dos::FolderNames::Kind;
using Entry = dos::FolderNames::Entry;
using Names = std::vector<std::string>;

std::string numbered(int i) {
    std::string digits = std::to_string(i);
    return "D" + std::string(6 - digits.size(), '0') + digits;
}

// Folders D000000.. in a scrambled order, as a host folder gives them, with
// a file among them.
std::vector<Entry> scrambled_folders(int count) {
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        entries.push_back({dos::ShortName(numbered(i)), Kind::Folder, false});
    }
    entries.push_back({dos::ShortName("README.TXT"), Kind::Other, false});
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    return entries;
}

// Whatever place is looked at first, and in whatever order the others
// follow, each shows what a full sort puts there.
TEST(FolderNames, EveryPlaceShowsWhatAFullSortPutsThere) {
    constexpr int kCount = 20'000;
    struct Visit {
        const char* what;
        std::vector<std::size_t> places;
    };
    const Visit visits[] = {
        {"the first page, then page by page", {0, 5, 6, 11, 12, 63, 64, 200, 5000}},
        {"the end first", {kCount - 1, 0, 1, kCount / 2}},
        {"the middle, then row by row down", {9'000, 9'001, 9'002, 9'003}},
        {"row by row from the top", {0, 1, 2, 3, 4, 5, 6, 7, 64, 65, 128, 129, 1025, 1026}},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        const dos::FolderNames names(dos::FolderStamp{}, scrambled_folders(kCount), false);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
        for (const std::size_t place : visit.places) {
            EXPECT_EQ(names[place].str(), numbered(static_cast<int>(place))) << place;
        }
        for (std::size_t place = 0; place < names.size(); ++place) {
            ASSERT_EQ(names[place].str(), numbered(static_cast<int>(place))) << place;
        }
    }
}

// A DOS name that two host folders share, one of them taken in other case,
// is listed once; a file of a folder's name does not hide it; every name,
// a file's too, is held.
TEST(FolderNames, EachFolderOnceAndEveryNameHeld) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        Names subfolders;
    };
    const dos::ShortName data("DATA");
    const dos::ShortName data_file("DATA.TXT");
    const Case cases[] = {
        {"one as it stands, one renamed",
         {{data, Kind::Folder, false}, {data, Kind::Folder, true}},
         {"DATA"}},
        {"the renamed one first",
         {{data, Kind::Folder, true},
          {dos::ShortName("ALPHA"), Kind::Folder, false},
          {data, Kind::Folder, false}},
         {"ALPHA", "DATA"}},
        {"three renamed",
         {{data, Kind::Folder, true}, {data, Kind::Folder, true}, {data, Kind::Folder, true}},
         {"DATA"}},
        {"a file and a folder",
         {{data_file, Kind::Other, true}, {data, Kind::Folder, true}},
         {"DATA"}},
        {"a link not looked at", {{data, Kind::Link, false}, {data_file, Kind::Other, false}}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const dos::FolderNames names(dos::FolderStamp{}, test.entries, false);
        EXPECT_EQ(testing_support::strings_of(names), test.subfolders);
        for (const Entry& entry : test.entries) {
            EXPECT_TRUE(names.holds(entry.name)) << entry.name.view();
        }
        EXPECT_FALSE(names.holds(dos::ShortName("DAT")));
    }
}

// Names order byte by byte on unsigned values, a shorter name before its
// longer continuations, in every one of the twelve places.
TEST(ShortName, OrdersByteByByteOnUnsignedValues) {
    const std::string names[] = {
        "A",        "A.B", "AB",    "ABCDEFGH", "ABCDEFGH.A", "ABCDEFGH.AB", "ABCDEFGH.B",
        "ABCDEFGI", "B",   "Z\x80", "Z\x9A",    "\x80",       "\x9A\x41",    "\xFF",
    };
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            EXPECT_EQ(dos::ShortName(a) < dos::ShortName(b),
                      std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) {
                                                       return static_cast<unsigned char>(x) <
                                                              static_cast<unsigned char>(y);
                                                   }))
                << a << " < " << b;
        }
    }
}

}  // namespace
