// Typed targets against every entry of the drives they touch, with our own
// command interpreter doing the copy: a target is either refused before
// anything changes, or the directory, both copies of the record and the
// marker land in that one directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/location/placify_fixture.h"

namespace location::testing {
namespace {

namespace fs = std::filesystem;
using runtime::Key;

constexpr const char* kOldRecord = "D:\\SRC\\\r\nC:\\OLD\r\nF:\r\n";
constexpr const char* kMarker = "YES\r\n0\r\n";
constexpr const char* kCommitFailed = "Cannot make directory.  Check directory name.";

// Ten nested folders C:\LEVEL000\...\LEVEL009 and a new directory in the last
// one, named so that the whole target has the given length (94 to 101).
constexpr std::size_t kDeepParentsLength = 92;  // "C:" and ten "\LEVEL00n"

std::string deep_parents(bool host_form) {
    std::string path = host_form ? "c" : "C:";
    for (int level = 0; level < 10; ++level) {
        path += host_form ? "/" : "\\";
        path += "LEVEL00" + std::to_string(level);
    }
    return path;
}

std::string deep_name(std::size_t target_length) {
    std::string name(target_length - kDeepParentsLength - 1, 'N');
    return name;
}

std::string deep_target(std::size_t target_length) {
    return deep_parents(false) + "\\" + deep_name(target_length);
}

std::string deep_host(std::size_t target_length) {
    return deep_parents(true) + "/" + deep_name(target_length);
}

// "COPY DIR.DAT " + target + "\DIR.DAT >>NUL:" is 28 characters longer than the target.
constexpr std::size_t kLongestTarget = 124 - 28;

struct TargetCase {
    std::string name;
    std::string typed;
    // The host folder of the target directory, for a target that is used;
    // empty for one that is refused.
    std::string made;
    std::string recorded;  // line 2 of the record, for a target that is used
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

std::vector<TargetCase> target_cases() {
    return {
        // The path layer reads \V\B; the interpreter a switch /V and the
        // destination \B\DIR.DAT, another folder's record.
        {"SwitchAndBlank", "/V \\B", "", ""},
        // A separator to the path layer, a switch to the interpreter.
        {"ForwardSlash", "C:/FWD", "", ""},
        // Trimmed by the path layer, splitting the line for the interpreter.
        {"TrailingBlanks", "C:\\FOO   ", "", ""},
        {"LeadingBlank", " C:\\FOO", "", ""},
        {"OutputRedirection", "C:\\A>B", "", ""},
        {"InputRedirection", "C:\\A<B", "", ""},
        {"CommandLineOf125", deep_target(kLongestTarget + 1), "", ""},
        {"Plain", "C:\\PRODUCT", "c/PRODUCT", "C:\\PRODUCT"},
        {"SmallLetters", "c:\\product", "c/PRODUCT", "C:\\PRODUCT"},
        {"CommandLineOf124", deep_target(kLongestTarget), deep_host(kLongestTarget),
         deep_target(kLongestTarget)},
    };
}

class CommitTargetTest : public PlacifyTest, public ::testing::WithParamInterface<TargetCase> {
  protected:
    // Every entry under the drives and beside them: a folder as "/", a file
    // as its bytes.
    std::map<std::string, std::string> entries() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            const std::string name = entry.path().lexically_relative(root_).generic_string();
            found[name] = entry.is_directory() ? "/" : read_file(entry.path()).value_or("?");
        }
        return found;
    }

    static std::set<std::string> changed(const std::map<std::string, std::string>& before,
                                         const std::map<std::string, std::string>& after) {
        std::set<std::string> names;
        for (const auto& [name, content] : before) {
            auto it = after.find(name);
            if (it == after.end() || it->second != content) {
                names.insert(name);
            }
        }
        for (const auto& [name, content] : after) {
            if (!before.contains(name)) {
                names.insert(name);
            }
        }
        return names;
    }
};

TEST_P(CommitTargetTest, TouchesOnlyTheOneTargetDirectory) {
    const TargetCase& c = GetParam();
    use_real_interpreter();
    for (const char* folder : {"c/V", "c/B"}) {
        fs::create_directory(host(folder));
    }
    write_file(host("c/B/DIR.DAT"), "another folder's record\r\n");
    fs::create_directories(host(deep_parents(true)));
    write_record(kOldRecord);
    start();
    const auto before = entries();

    commit_with_target(c.typed);

    const auto after = entries();
    if (c.made.empty()) {
        EXPECT_TRUE(message_shown(kCommitFailed));
        session().press(Key::Enter);
        ASSERT_FALSE(session().ended());
        EXPECT_TRUE(form().Text3.has_focus());
        EXPECT_EQ(form().Text3.text(), c.typed);
        EXPECT_EQ(changed(before, after), std::set<std::string>{});
        return;
    }
    ASSERT_TRUE(session().chained_to());
    const std::string record = "D:\\SRC\\\r\n" + c.recorded + "\r\nF: [\\\\FS1\\SYS]\r\n";
    EXPECT_EQ(changed(before, after),
              (std::set<std::string>{"c/INSTALL/DIR.DAT", c.made, c.made + "/DIR.DAT",
                                     c.made + "/INSTALL.DAT"}));
    EXPECT_EQ(after.at("c/INSTALL/DIR.DAT"), record);
    EXPECT_EQ(after.at(c.made + "/DIR.DAT"), record);
    EXPECT_EQ(after.at(c.made + "/INSTALL.DAT"), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Targets, CommitTargetTest, ::testing::ValuesIn(target_cases()),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace location::testing
