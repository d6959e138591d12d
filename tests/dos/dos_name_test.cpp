/*
 * Checks how DOS names are normalised, matched against host entries and told from device names,
 * and how a DOS path is split into drive, root flag and parts. Most tests walk a table of inputs,
 * with an empty optional standing for a refusal. Splitting leaves the parts as written, blanks
 * included, so names and paths are tested apart.
 */
#include "dos/dos_name.h"

#include <gtest/gtest.h>

#include <optional>

#include "dos/dos_path.h"

namespace {

// Base and extension are cut to eight and three characters, and blanks ending either one are
// dropped: "FOO .TXT " gives FOO.TXT. A blank at the start or in the middle is refused instead, as
// is a second dot or an empty base.
TEST(DosName, NormalizedAsDosStoresIt) {
    struct Case {
        std::string given;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"readme.doc", "README.DOC"},
        {"README.DOC", "README.DOC"},
        {"sentrivo", "SENTRIVO"},
        {"readme.document", "README.DOC"},
        {"verylongname.txt", "VERYLONG.TXT"},
        {std::string(200, 'a'), "AAAAAAAA"},
        {std::string(200, 'a') + "." + std::string(200, 'b'), "AAAAAAAA.BBB"},
        {"FOO.", "FOO"},
        {"FOO  ", "FOO"},
        {"FOO .TXT ", "FOO.TXT"},
        {"A&B", "A&B"},
        {"$(TOUCH", "$(TOUCH"},
        {"`X`", "`X`"},
        {"it's", "IT'S"},
        {"m\x81nchen", "M\x9ANCHEN"},  // code-page letters are upper-cased by the table
        {"\xA4u", "\xA5U"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {".TXT", std::nullopt},
        {"   .TXT", std::nullopt},
        {"A.B.C", std::nullopt},
        {"A B", std::nullopt},
        {" A", std::nullopt},
        {"A\tB", std::nullopt},
        {std::string("A\0B", 3), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::normalize_name(c.given), c.stored) << c.given;
    }
}

TEST(DosName, EveryReservedCharacterIsRefused) {
    for (char reserved : std::string_view("\"[]:|<>+=;,*?/\\")) {
        // One name has the character in the base, the other in the extension, so a check of one
        // part alone would fail.
        for (const std::string& name :
             {std::string("A") + reserved + "B", std::string("AB.C") + reserved}) {
            EXPECT_FALSE(dos::normalize_name(name).has_value()) << name;
        }
    }
    // Zero is left to the "A\0B" row above, and 0x20 is left out because a blank at the end is
    // dropped, not refused.
    for (int control = 1; control < 0x20; ++control) {
        EXPECT_FALSE(dos::normalize_name(std::string("A") + char(control)).has_value()) << control;
    }
}

// Only a change of case is allowed here: "foo." would normalise to FOO, yet as a host entry it
// yields nothing.
TEST(DosName, HostEntriesCountOnlyWhenValidAsTheyStand) {
    struct Case {
        std::string host;
        std::optional<std::string> dos;
    };
    const Case cases[] = {
        {"readme.doc", "README.DOC"},
        {"Disks", "DISKS"},
        {"A&B", "A&B"},
        {"verylongname.txt", std::nullopt},  // would have to be cut
        {"readme.text", std::nullopt},
        {"foo.", std::nullopt},
        {"foo ", std::nullopt},
        {".git", std::nullopt},
        {"my file", std::nullopt},
        {"a.b.c", std::nullopt},
        {"nul", std::nullopt},  // devices hide files of their names
        {"con.txt", std::nullopt},
        {"lpt1", std::nullopt},
        {"com5", "COM5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::host_entry_name(c.host), c.dos) << c.host;
    }
}

// The whole base must match, so NULL and XNUL are ordinary names, and the numbers end at COM4 and
// LPT3.
TEST(DosName, DevicesWhateverTheExtension) {
    for (std::string name :
         {"NUL", "NUL.LST", "CON", "PRN", "AUX", "COM1", "COM4", "LPT1", "LPT3", "CLOCK$"}) {
        EXPECT_TRUE(dos::device_name(name).has_value()) << name;
    }
    EXPECT_EQ(dos::device_name("NUL.LST"), "NUL");
    for (std::string name : {"NULL", "CONFIG.SYS", "COM5", "LPT4", "XNUL"}) {
        EXPECT_FALSE(dos::device_name(name).has_value()) << name;
    }
}

// The trailing flag needs a part before the separator: "C:\" is only absolute, while "a/b\" is
// trailing. A colon makes a drive only after a single letter, so "NUL:" stays a part.
TEST(DosPath, Split) {
    struct Case {
        std::string text;
        std::optional<char> drive;
        bool absolute;
        std::vector<std::string> parts;
        bool trailing;
    };
    const Case cases[] = {
        {"C:\\", 'C', true, {}, false},
        {"c:", 'C', false, {}, false},
        {"", std::nullopt, false, {}, false},
        {"\\", std::nullopt, true, {}, false},
        {"C:\\A\\B", 'C', true, {"A", "B"}, false},
        {"a/b\\", std::nullopt, false, {"a", "b"}, true},
        {"C:..\\X", 'C', false, {"..", "X"}, false},
        {"NUL:", std::nullopt, false, {"NUL:"}, false},
        {"C:\\T \\", 'C', true, {"T "}, true},
    };
    for (const auto& c : cases) {
        auto path = dos::split_dos_path(c.text);
        // The optional is dereferenced below, so a refusal has to end the test here.
        ASSERT_TRUE(path.has_value()) << c.text;
        EXPECT_EQ(path->drive, c.drive) << c.text;
        EXPECT_EQ(path->absolute, c.absolute) << c.text;
        EXPECT_EQ(path->parts, c.parts) << c.text;
        EXPECT_EQ(path->trailing_separator, c.trailing) << c.text;
    }
}

TEST(DosPath, DoubledSeparatorsAndBadDrivesAreRefused) {
    for (std::string text : {"\\\\", "C:\\\\", "C:\\A\\\\B", "A//B", "//", "\\\\FS1\\SYS", "1:\\",
                             "::", "C:\\A\\\\"}) {
        EXPECT_FALSE(dos::split_dos_path(text).has_value()) << text;
    }
}

}  // namespace
