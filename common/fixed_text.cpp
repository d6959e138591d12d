/*
 * Builds a fixed text from blocks of lines and puts it back into a text box.
 */
#include "common/fixed_text.h"

#include <utility>

namespace common {

std::string join_blocks(std::span<const TextBlock> blocks) {
    std::string text;
    for (const TextBlock& block : blocks) {
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            text += block.lines[i];
            // Lines "A" and "B" give "A", kLineBreak, "B", block.after; a block without lines adds
            // nothing.
            text += i + 1 < block.lines.size() ? kLineBreak : block.after;
        }
    }
    return text;
}

void restore_fixed_text(runtime::TextBox& box, std::string text) {
    box.set_text(std::move(text));
}

}  // namespace common
