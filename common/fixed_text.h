#pragma once

#include <span>
#include <string>
#include <string_view>

namespace common {

// The two separators of the fixed texts both programs show in a multi-line
// text box. A paragraph break is a line break and a lone CR, which the text
// box shows as one empty row.
inline constexpr std::string_view kLineBreak = "\r\n";
inline constexpr std::string_view kParagraphBreak = "\r\n\r";

// Constant lines joined by line breaks, and what follows the last of them.
struct TextBlock {
    std::span<const std::string_view> lines;
    std::string_view after;
};

// The blocks in order, each line followed by its separator, in one string.
std::string join_blocks(std::span<const TextBlock> blocks);

}  // namespace common
