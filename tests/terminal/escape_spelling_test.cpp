#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The escape byte is spelled only in the writer's and the reader's
// vocabularies; everything else names their sequences. The reader's takes
// the byte from the Esc key's definition, which the headless typist uses too.
constexpr std::array<std::string_view, 4> kVocabularies = {
    "terminal/control_sequences.h",
    "terminal/control_sequences.cpp",
    "terminal/input_sequences.h",
    "screen/event.h",
};

// The ways C++ spells the byte, in lower case: escapes in a literal (hex,
// octal, universal, and the compilers' \e after an odd run of backslashes),
// the hex number, and the number 27 (or 033) where it stands for a character:
// cast or built into one, compared, a case of a switch. A 27 that means
// something else is named where it is defined, as the DOS error numbers are.
const std::array<std::regex, 6> kSpellings = {
    std::regex(R"(\\x0*1b|\\u0*1b\b|\\0?33(?![0-7])|(^|[^\\])(\\\\)*\\e)"),
    std::regex(R"(\b0x0*1b\b)"),
    std::regex(
        R"(\b(char|char8_t|char16_t|char32_t|wchar_t|u?int8_t|byte)\s*>?\s*[({]\s*(27|0+33)\s*[)}])"),
    std::regex(R"(\(\s*((un)?signed\s+)?char\s*\)\s*(27|0+33)\b)"),
    std::regex(R"([=!]=\s*(27|0+33)\b|\b(27|0+33)\s*[=!]=|\bcase\s+(27|0+33)\s*:)"),
    std::regex(R"(\bstring(\s+\w+)?\s*[({]\s*\w+\s*,\s*(27|0+33)\s*[)}])"),
};

bool spells_escape(std::string line) {
    std::ranges::transform(line, line.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::any_of(kSpellings,
                               [&](const std::regex& s) { return std::regex_search(line, s); });
}

bool is_source(const fs::path& path) {
    return path.extension() == ".h" || path.extension() == ".cpp";
}

// Every folder of the tree holds sources checked (the programs, the
// benchmark, the tools, the fuzz targets) but the tests, hidden ones and
// build trees.
bool is_checked_folder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    return name != "tests" && !name.starts_with('.') && !fs::exists(folder / "CMakeCache.txt");
}

bool file_spells_escape(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (spells_escape(line)) {
            return true;
        }
    }
    return false;
}

TEST(EscapeSpelling, EverySpellingOfTheByteIsSeen) {
    for (const char* line : {
             R"(constexpr std::string_view kDown = "\x1b[B";)",
             R"(out += "\x1B[0m";)",
             R"(out += "\033[0m";)",
             R"(const char esc = '\33';)",
             R"(return "\e[H";)",
             R"(if (c == '\e') {)",
             R"(path + "\\\e[H")",
             R"(std::u32string text = U"\u001b[A";)",
             R"(case 0x1B:)",
             R"(if (byte == 27) {)",
             R"(if (27 != b) {)",
             R"(case 27:)",
             R"(out += char(27);)",
             R"(out += char{27};)",
             R"(out += static_cast<char>(27);)",
             R"(const auto esc = std::uint8_t{27};)",
             R"(out.push_back((char)27);)",
             R"(out.push_back((unsigned char) 033);)",
             R"(std::string prefix(1, 27);)",
             R"(return std::string(1, 033) + "[A";)",
         }) {
        EXPECT_TRUE(spells_escape(line)) << line;
    }
}

TEST(EscapeSpelling, OtherTwentySevensAndBackslashesAreNot) {
    for (const char* line : {
             R"(inline constexpr int kOutOfPaper = 27;)",
             R"(flag(from.reverse, to.reverse, "7", "27");)",
             R"(graphic_rendition("1;27m");)",
             R"(constexpr int kRows = 270;)",
             R"(std::array<int, 27> letters{};)",
             R"(const std::string target = "C:\\ELSEWHERE";)",
             R"(const char* folder = "\\\\SERVER\\EXE";)",
             R"(out += "\x1c\x1f";)",
             R"(constexpr char kOctal[] = "\0033";)",
             R"(int code = 0x1bc;)",
         }) {
        EXPECT_FALSE(spells_escape(line)) << line;
    }
}

TEST(EscapeSpelling, OnlyTheWriterAndTheReaderSpellTheEscapeByte) {
    const fs::path root = fs::path(TEST_SOURCE_DIR).parent_path();
    std::vector<std::string> elsewhere;
    for (const auto& folder : fs::directory_iterator(root)) {
        if (!folder.is_directory() || !is_checked_folder(folder.path())) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            const std::string name = entry.path().lexically_relative(root).generic_string();
            if (entry.is_regular_file() && is_source(entry.path()) &&
                std::ranges::find(kVocabularies, name) == kVocabularies.end() &&
                file_spells_escape(entry.path())) {
                elsewhere.push_back(name);
            }
        }
    }
    EXPECT_EQ(elsewhere, std::vector<std::string>{});
}

}  // namespace
