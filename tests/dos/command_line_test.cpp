/*
 * Checks the two steps that read a command line: command_after_switch takes the command out of an
 * interpreter's /C arguments, and parse_command_line splits a line into name, arguments, text and
 * redirections. The tables pin down DOS rules, under which characters special to a host shell are
 * often ordinary text.
 */
#include "dos/command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandAfterSwitch, TheLineAfterSlashC) {
    EXPECT_EQ(dos::command_after_switch("/C COPY A B"), "COPY A B");
    EXPECT_EQ(dos::command_after_switch("  /c  copy a b"), "copy a b");
    EXPECT_EQ(dos::command_after_switch("/CCOPY A B"), "COPY A B");
    // A lone /C is a valid request with an empty command, which callers must tell apart from the
    // missing value returned when the switch is absent.
    EXPECT_EQ(dos::command_after_switch("/C"), "");
    EXPECT_FALSE(dos::command_after_switch("").has_value());
    EXPECT_FALSE(dos::command_after_switch("COPY A B").has_value());
    EXPECT_FALSE(dos::command_after_switch("/K COPY A B").has_value());
}

TEST(CommandLine, WordsAndRedirections) {
    struct Case {
        std::string line;
        std::string name;
        Words arguments;
        std::string text;
        std::optional<std::string> output;
        bool append;
    };
    // The name is put in capitals, while arguments keep their case. A redirection leaves a blank
    // in its place: "a>x b" becomes "a", that blank and " b", hence the two blanks in the text.
    // When output is redirected twice, the last target and its append mode count. Whatever follows
    // a line end is dropped.
    const Case cases[] = {
        {"COPY DIR.DAT C:\\SENTRIVO\\DIR.DAT >>NUL:",
         "COPY",
         {"DIR.DAT", "C:\\SENTRIVO\\DIR.DAT"},
         "DIR.DAT C:\\SENTRIVO\\DIR.DAT",
         "NUL:",
         true},
        {"copy a b", "COPY", {"a", "b"}, "a b", std::nullopt, false},
        {"  COPY\ta,b;c=d  ", "COPY", {"a", "b", "c", "d"}, "a,b;c=d", std::nullopt, false},
        {"COPY/B A B", "COPY", {"/B", "A", "B"}, "/B A B", std::nullopt, false},
        {"COPY A/V B", "COPY", {"A", "/V", "B"}, "A/V B", std::nullopt, false},
        {"ECHO hello > out.txt", "ECHO", {"hello"}, "hello", "out.txt", false},
        {"ECHO a>x b", "ECHO", {"a", "b"}, "a  b", "x", false},
        {">first ECHO x >>second", "ECHO", {"x"}, "x", "second", true},
        {"ECHO x >a >b", "ECHO", {"x"}, "x", "b", false},
        {"ECHO x>>  NUL", "ECHO", {"x"}, "x", "NUL", true},
        {"ECHO", "ECHO", {}, "", std::nullopt, false},
        {"", "", {}, "", std::nullopt, false},
        {"   ", "", {}, "", std::nullopt, false},
        {"COPY A B\r\nDEL C", "COPY", {"A", "B"}, "A B", std::nullopt, false},
        {"COPY A B\nDEL C", "COPY", {"A", "B"}, "A B", std::nullopt, false},
        // Nothing of what a host shell would do: no quoting, no expansion.
        {"COPY \"A B\" C", "COPY", {"\"A", "B\"", "C"}, "\"A B\" C", std::nullopt, false},
        {"COPY $(touch x) `id` 'q'",
         "COPY",
         {"$(touch", "x)", "`id`", "'q'"},
         "$(touch x) `id` 'q'",
         std::nullopt,
         false},
        {"COPY A&B C&&D", "COPY", {"A&B", "C&&D"}, "A&B C&&D", std::nullopt, false},
        {"COPY A;touch B", "COPY", {"A", "touch", "B"}, "A;touch B", std::nullopt, false},
        {"m\x81nchen", "M\x9ANCHEN", {}, "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto parsed = dos::parse_command_line(c.line);
        EXPECT_FALSE(parsed.error.has_value()) << c.line;
        EXPECT_EQ(parsed.name, c.name) << c.line;
        EXPECT_EQ(parsed.arguments, c.arguments) << c.line;
        EXPECT_EQ(parsed.text, c.text) << c.line;
        // This has to stop the test on a mismatch, because the lines below dereference
        // parsed.output whenever a target is expected.
        ASSERT_EQ(parsed.output.has_value(), c.output.has_value()) << c.line;
        if (c.output) {
            EXPECT_EQ(parsed.output->target, *c.output) << c.line;
            EXPECT_EQ(parsed.output->append, c.append) << c.line;
        }
    }
}

TEST(CommandLine, InputRedirectionIsTakenOut) {
    auto parsed = dos::parse_command_line("TYPE <in.txt >out.txt");
    EXPECT_EQ(parsed.input, "in.txt");
    EXPECT_EQ(parsed.output->target, "out.txt");
    EXPECT_EQ(parsed.arguments, Words{});
}

// A pipe is refused wherever it stands, and so is a redirection without a target. In "ECHO > > x"
// the first sign has none, since the second one cannot serve as a file name.
TEST(CommandLine, LinesThatCannotRun) {
    for (std::string line :
         {"COPY A B | touch x", "ECHO x >", "ECHO x >>   ", "TYPE <", "A|B", "ECHO > > x"}) {
        EXPECT_TRUE(dos::parse_command_line(line).error.has_value()) << line;
    }
}

}  // namespace
