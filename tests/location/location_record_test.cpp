/*
 * Runs recorded_source over a table of folder paths and compares each result with the text
 * expected for that folder.
 */
#include "location/location_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace location {
namespace {

TEST(LocationRecordTest, SourceGetsExactlyOneTrailingBackslash) {
    struct Case {
        const char* dir_path;
        const char* line;
    };
    // An existing final backslash is enough, so a path ending in two keeps both; a trailing space
    // stays and the backslash follows it.
    for (const Case& c : std::vector<Case>{{"", "\\"},
                                           {"C:\\", "C:\\"},
                                           {"C:\\DISKS", "C:\\DISKS\\"},
                                           {"C:\\DISKS\\", "C:\\DISKS\\"},
                                           {"C:\\DISKS\\\\", "C:\\DISKS\\\\"},
                                           {"C:\\DISKS ", "C:\\DISKS \\"}}) {
        EXPECT_EQ(recorded_source(c.dir_path), c.line) << '"' << c.dir_path << '"';
    }
}

}  // namespace
}  // namespace location
