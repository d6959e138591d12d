#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"

namespace common::testing {

// One line of a fixed text and the separator found after it: a line break, a
// paragraph break, nothing at the very end, or the stray CR or LF that
// malformed it.
struct SeparatedLine {
    std::string text;
    std::string after;
};

inline std::vector<SeparatedLine> split_fixed_text(std::string_view text) {
    std::vector<SeparatedLine> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        SeparatedLine line{std::string(text.substr(pos, end - pos)), ""};
        if (end == std::string_view::npos) {
            lines.push_back(line);
            return lines;
        }
        const std::string_view rest = text.substr(end);
        if (rest.starts_with(kParagraphBreak)) {
            line.after = kParagraphBreak;
        } else if (rest.starts_with(kLineBreak)) {
            line.after = kLineBreak;
        } else {
            line.after = rest.substr(0, 1);
        }
        pos = end + line.after.size();
        lines.push_back(line);
    }
}

// The separators a text made of paragraphs of the given line counts has: line
// breaks inside each, its own break after each, nothing after the last.
struct Paragraph {
    int lines;
    std::string_view after;
};

inline std::vector<std::string> expected_separators(const std::vector<Paragraph>& paragraphs) {
    std::vector<std::string> separators;
    for (const Paragraph& p : paragraphs) {
        for (int i = 1; i < p.lines; ++i) {
            separators.emplace_back(kLineBreak);
        }
        separators.emplace_back(p.after);
    }
    return separators;
}

}  // namespace common::testing
