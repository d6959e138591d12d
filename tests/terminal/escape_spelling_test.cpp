#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The escape byte is spelled only in the writer's and the reader's
// vocabularies; everything else names their sequences. The headless backend,
// which types for the tests, maps a typed ESC to the Esc key as a keyboard
// would.
constexpr std::array<std::string_view, 4> kVocabularies = {
    "terminal/control_sequences.h",
    "terminal/control_sequences.cpp",
    "terminal/input_sequences.h",
    "headless/headless_session.cpp",
};
// The ways C++ spells it, in lower case.
constexpr std::array<std::string_view, 4> kSpellings = {"\\x1b", "\\033", "0x1b", "\\e["};

bool is_source(const fs::path& path) {
    return path.extension() == ".h" || path.extension() == ".cpp";
}

// The program sources: every folder of the tree but the tests, the
// benchmark, hidden ones and build trees.
bool is_program_folder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    return name != "tests" && name != "bench" && !name.starts_with('.') &&
           !fs::exists(folder / "CMakeCache.txt");
}

bool spells_escape(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::ranges::transform(line, line.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::ranges::any_of(kSpellings, [&](std::string_view s) {
                return line.find(s) != std::string::npos;
            })) {
            return true;
        }
    }
    return false;
}

TEST(EscapeSpelling, OnlyTheWriterAndTheReaderSpellTheEscapeByte) {
    const fs::path root = fs::path(TEST_SOURCE_DIR).parent_path();
    std::vector<std::string> elsewhere;
    for (const auto& folder : fs::directory_iterator(root)) {
        if (!folder.is_directory() || !is_program_folder(folder.path())) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            const std::string name = entry.path().lexically_relative(root).generic_string();
            if (entry.is_regular_file() && is_source(entry.path()) &&
                std::ranges::find(kVocabularies, name) == kVocabularies.end() &&
                spells_escape(entry.path())) {
                elsewhere.push_back(name);
            }
        }
    }
    EXPECT_EQ(elsewhere, std::vector<std::string>{});
}

}  // namespace
