#pragma once

#include <span>
#include <string>
#include <string_view>

#include "forms/text_box.h"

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

// Undoes an edit of a box that shows a fixed text by assigning the text again.
// That assignment raises Change once more, and the next one finds the text
// equal and raises nothing.
void restore_fixed_text(runtime::TextBox& box, std::string text);

}  // namespace common
