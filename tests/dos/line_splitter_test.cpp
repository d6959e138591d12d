/*
 * Feeds dos::LineSplitter from bytes in memory and compares the lines it returns with those
 * expected. The source callback fills the splitter's buffer and returns how many bytes it wrote, 0
 * at the end, after which next_line returns no value. The tables are run with several chunk sizes,
 * so that a CR and its LF, or a line and its NUL bytes, also arrive in separate fills. Further
 * tests cover a source that throws, very long lines, and a bound on the length of a line.
 */
#include "dos/line_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace std::string_literals;

// The lines of a text, read through a splitter that gets chunk bytes at a time.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t chunk) {
    std::size_t at = 0;
    dos::LineSplitter splitter(
        [&](char* buffer, std::size_t size) {
            // Never more than the buffer holds, the chunk allows or the text has left. Five bytes
            // in chunks of two come as 2, 2, 1 and then 0, the end.
            std::size_t n = std::min({size, chunk, bytes.size() - at});
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        },
        chunk);
    std::vector<std::string> lines;
    while (auto line = splitter.next_line()) {
        lines.push_back(*line);
        // A line takes at least one byte of the text, so more lines than bytes means that the
        // splitter no longer reaches the end; without this check the loop would not stop.
        if (lines.size() > bytes.size() + 1) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    // The end stays the end.
    EXPECT_FALSE(splitter.next_line().has_value());
    return lines;
}

TEST(LineSplitter, DosReadingRules) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A CR ends a line and takes one LF with it; any other LF is text, so "A\r\n\nB" gives a
    // second line that begins with LF. NUL bytes vanish from a line but still make one: a single
    // NUL after the last CR LF gives an empty line. Ctrl-Z ends the file, and gives a line only if
    // something stood before it. The s suffix keeps the bytes after a NUL, and the literals are
    // split after \x1A because a following B or C would be read as another hex digit.
    const Case cases[] = {
        {"empty file", "", {}},
        {"three lines", "C:\\\r\nC:\\SENTRIVO\r\nF:\r\n", {"C:\\", "C:\\SENTRIVO", "F:"}},
        {"no final CR LF", "A\r\nB", {"A", "B"}},
        {"CR alone ends a line", "A\rB\r", {"A", "B"}},
        {"only one LF goes with the CR", "A\r\n\nB\r\n", {"A", "\nB"}},
        {"lone LF stays", "A\nB\r\n", {"A\nB"}},
        {"LF at the end is a line", "A\r\n\n", {"A", "\n"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"NUL bytes dropped", "A\0B\0\r\n\0\0C"s, {"AB", "C"}},
        {"a NUL alone is a line", "A\r\n\0"s, {"A", ""}},
        {"Ctrl-Z ends the file",
         "A\r\nB\x1A"
         "C\r\nD\r\n",
         {"A", "B"}},
        {"Ctrl-Z before a line",
         "A\r\n\x1A"
         "B\r\n",
         {"A"}},
        {"Ctrl-Z first",
         "\x1A"
         "A\r\n",
         {}},
        {"Ctrl-Z after CR", "A\r\x1A\n", {"A"}},
        {"commas quotes blanks kept", " 1,\"2\" , 3 \r\n", {" 1,\"2\" , 3 "}},
        {"code page bytes kept", "\x81\xFF\x9A\r\n", {"\x81\xFF\x9A"}},
    };
    for (const auto& c : cases) {
        // With chunks of one byte every CR is the last byte of its fill, so whether an LF belongs
        // to it is known only after the next; with 65536 each text comes in one piece.
        for (std::size_t chunk : {1u, 2u, 3u, 7u, 65536u}) {
            EXPECT_EQ(lines_of(c.bytes, chunk), c.lines) << c.name << ", chunk " << chunk;
        }
    }
}

TEST(LineSplitter, FailureOfTheSourceIsPassedOn) {
    int calls = 0;
    // The first fill gives an A without a line end, so the splitter must ask again and meets the
    // exception. The A must not come back as a last line.
    dos::LineSplitter splitter([&](char* buffer, std::size_t) -> std::size_t {
        if (++calls > 1) {
            throw std::runtime_error("read failed");
        }
        buffer[0] = 'A';
        return 1;
    });
    EXPECT_THROW(splitter.next_line(), std::runtime_error);
}

// Lines longer than what is kept in one place, and runs of NUL bytes longer
// than a chunk, with the line's bytes starting and ending at every offset of
// the blocks they are scanned in.
TEST(LineSplitter, LongLinesAndNulRunsComeBackWhole) {
    for (std::size_t size : {65'535U, 65'536U, 65'537U, 200'001U, 3'000'000U}) {
        std::string bytes;
        std::string line;
        for (std::size_t i = 0; line.size() < size; ++i) {
            const char c = static_cast<char>('A' + i % 26);
            bytes += c;
            line += c;
            // After every 997th character come 1 to 13 NUL bytes: one at i = 0, ten at i = 997.
            // They go into the bytes only, not into the expected line.
            if (i % 997 == 0) {
                bytes.append(i % 13 + 1, '\0');
            }
            // A run longer than four chunks of 65536; only the two largest sizes get this far.
            if (i == 70'000) {
                bytes.append(300'000, '\0');
            }
        }
        bytes += "\r\nB\r\n";
        for (std::size_t chunk : {7U, 65536U}) {
            const auto lines = lines_of(bytes, chunk);
            ASSERT_EQ(lines.size(), 2U) << size << ", chunk " << chunk;
            // Compared inside EXPECT_TRUE so that a failure does not print lines of up to three
            // million characters.
            EXPECT_TRUE(lines[0] == line) << size << ", chunk " << chunk;
            EXPECT_EQ(lines[1], "B");
        }
    }
}

// A bound of 4 bytes of the file a line: what comes before a refusal, and
// that nothing is read once a line has been refused.
TEST(LineSplitter, LinesOverTheBoundAreRefusedAndTheFileWithThem) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> lines;  // returned before the refusal
        bool refused;
    };
    // What counts is the bytes of the file before the line's end, not the characters returned:
    // "AB" with three NUL bytes is 5 and refused, "A", two NUL bytes and "D" are 4 and give "AD".
    // The CR, the LF and a Ctrl-Z are not counted.
    const Case cases[] = {
        {"at the bound", "ABCD\r\nEFGH\r\n", {"ABCD", "EFGH"}, false},
        {"last line at the bound without CR", "A\r\nABCD", {"A", "ABCD"}, false},
        {"the end of a line is not counted", "ABCD\r\n\r\n", {"ABCD", ""}, false},
        {"a Ctrl-Z at the bound ends the file", "ABCD\x1A", {"ABCD"}, false},
        {"one byte over", "ABCDE\r\nF\r\n", {}, true},
        {"over in the second line", "A\r\nBCDEF\r\nG\r\n", {"A"}, true},
        {"the last line over without CR", "A\r\nBCDEF", {"A"}, true},
        {"dropped NUL bytes count", "AB\0\0\0\r\nC\r\n"s, {}, true},
        {"a run of NUL bytes alone", "\0\0\0\0\0"s, {}, true},
        {"NUL bytes at the bound", "A\0\0D\r\n"s, {"AD"}, false},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {1U, 2U, 3U, 64U}) {
            std::size_t at = 0;
            std::size_t fills_after_refusal = 0;
            bool refused = false;
            dos::LineSplitter splitter(
                [&](char* buffer, std::size_t size) {
                    // Counts only the fills asked for after the catch below has set refused; those
                    // that led up to the refusal are allowed.
                    fills_after_refusal += refused ? 1 : 0;
                    const std::size_t n = std::min({size, chunk, c.bytes.size() - at});
                    std::copy_n(c.bytes.data() + at, n, buffer);
                    at += n;
                    return n;
                },
                chunk, 4);
            std::vector<std::string> lines;
            try {
                while (auto line = splitter.next_line()) {
                    lines.push_back(*line);
                }
            } catch (const dos::LineTooLong&) {
                refused = true;
            }
            const std::string where = c.name + ", chunk " + std::to_string(chunk);
            EXPECT_EQ(lines, c.lines) << where;
            EXPECT_EQ(refused, c.refused) << where;
            if (refused) {
                // The refusal is final: a short line after the long one, such as the F in
                // "ABCDE\r\nF", is not returned either.
                EXPECT_THROW(splitter.next_line(), dos::LineTooLong) << where;
                EXPECT_THROW(splitter.next_line(), dos::LineTooLong) << where;
                EXPECT_EQ(fills_after_refusal, 0U) << where;
            }
        }
    }
}

}  // namespace
