#include "bench/repertoire.h"

#include <array>
#include <utility>

#include "bench/sequences.h"
#include "terminal/terminal_capabilities.h"

namespace bench {

namespace {

// The box and block glyphs of the DEC line-drawing set, by the VT100
// character that shows each there.
constexpr std::array<std::pair<char, char32_t>, 16> kLineDrawing{{
    {'j', U'\u2518'},
    {'k', U'\u2510'},
    {'l', U'\u250c'},
    {'m', U'\u2514'},
    {'n', U'\u253c'},
    {'q', U'\u2500'},
    {'t', U'\u251c'},
    {'u', U'\u2524'},
    {'v', U'\u2534'},
    {'w', U'\u252c'},
    {'x', U'\u2502'},
    {'a', U'\u2592'},
    {'`', U'\u25c6'},
    {'f', U'\u00b0'},
    {'g', U'\u00b1'},
    {'~', U'\u00b7'},
}};

}  // namespace

Repertoire repertoire_of(const TerminalEntry& entry, const Sends& sends) {
    Repertoire r;
    r.name = entry.name;
    r.wraps = entry.wraps;
    r.back_colour_erase = entry.back_colour_erase && sends.back_colour_erase;
    r.repeat = entry.repeat && sends.repeat;
    r.erase_characters = entry.erase_characters && sends.erase_characters;
    r.clear_to_end = entry.clear_to_end;
    r.clear_below = entry.clear_below;
    r.reverse = entry.reverse;
    r.to_column = entry.to_column;
    r.to_row = entry.to_row;
    r.right = entry.right;
    r.left = entry.left;
    r.down = entry.down;
    r.up = entry.up;
    r.backspace = entry.left1 == "\b";
    r.line_feed = entry.down1 == "\n";
    const bool as_g0 = entry.enter_line_drawing == sequences::kLineDrawingSet &&
                       entry.leave_line_drawing == sequences::kAsciiSet;
    const bool as_g1 =
        entry.enter_line_drawing == sequences::kShiftOut &&
        entry.leave_line_drawing == sequences::kShiftIn &&
        entry.enable_line_drawing.find(sequences::kLineDrawingAsG1) != std::string::npos;
    if (as_g0 || as_g1) {
        r.enter_line_drawing = entry.enter_line_drawing;
        r.leave_line_drawing = entry.leave_line_drawing;
        r.enable_line_drawing = as_g1 ? entry.enable_line_drawing : "";
        const std::string& pairs = sends.line_drawing_pairs.value_or(entry.line_drawing_pairs);
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            for (const auto& [vt100, glyph] : kLineDrawing) {
                // Only where the entry sends each character as itself.
                if (pairs[i] == vt100 && pairs[i + 1] == vt100) {
                    r.line_drawing[glyph] = vt100;
                }
            }
        }
    }
    r.fg = entry.fg;
    r.bg = entry.bg;
    constexpr int kBright = 8;
    for (int i = 0; sends.bright_colours && i < kBright; ++i) {
        const std::size_t at = static_cast<std::size_t>(kBright) + static_cast<std::size_t>(i);
        if (r.fg.at(at).empty()) {
            r.fg.at(at) = std::to_string(90 + i);
            r.bg.at(at) = std::to_string(100 + i);
        }
    }
    return r;
}

Sends program_sends(const std::string& type) {
    const runtime::terminal::TerminalCapabilities caps =
        runtime::terminal::TerminalCapabilities::from_terminfo(-1, type.c_str());
    Sends sends;
    sends.repeat = caps.repertoire.repeats_single_bytes;
    sends.back_colour_erase = caps.repertoire.erases_in_colour;
    // ECH is no VT100 sequence: the writer sends it only where erases fill
    // in colour.
    sends.erase_characters = caps.repertoire.erases_in_colour;
    // The programs run in a UTF-8 locale here, where they draw box lines as
    // UTF-8 characters, never by the line-drawing set.
    sends.line_drawing_pairs = std::string{};
    sends.bright_colours = caps.colours >= 16;
    return sends;
}

Repertoire program_repertoire(const std::string& type) {
    return repertoire_of(terminal_entry(type), program_sends(type));
}

}  // namespace bench
