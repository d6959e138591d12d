#include "bench/minimal_frame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/repertoire.h"
#include "bench/screen_cells.h"
#include "bench/sequences.h"

namespace {

using bench::Repertoire;

std::string csi(std::string_view rest) {
    return std::string(bench::sequences::kCsi) + std::string(rest);
}

// CUP to row and column (from 1).
std::string at(int row, int column) {
    return csi(std::to_string(row) + ";" + std::to_string(column) + "H");
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Whether the string has a control sequence of this final byte (CSI,
// digits and semicolons, the final).
bool has_sequence(std::string_view bytes, char final) {
    for (std::size_t at = bytes.find(bench::sequences::kCsi); at != std::string_view::npos;
         at = bytes.find(bench::sequences::kCsi, at + 1)) {
        std::size_t end = at + bench::sequences::kCsi.size();
        while (end < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 || bytes[end] == ';')) {
            ++end;
        }
        if (end < bytes.size() && bytes[end] == final) {
            return true;
        }
    }
    return false;
}

// A dialog's frame: a blue screen, a white box drawn with box glyphs, a
// highlighted word in swapped colours, text to the last column of a row.
std::string dialog_screen() {
    std::string out = csi("0;37;44m") + csi("2J");
    out += at(5, 10) + csi("30;47m") + "\u250c" + repeated("\u2500", 50) + "\u2510";
    for (int row = 6; row < 12; ++row) {
        out += at(row, 10) + "\u2502" + repeated(" ", 50) + "\u2502";
    }
    out += at(12, 10) + "\u2514" + repeated("\u2500", 50) + "\u2518";
    out += at(8, 20) + csi("37;40m") + "Highlighted" + csi("30;47m");
    out += at(20, 71) + csi("0;1;33;44m") + "last cell!" + "next row";
    out += at(3, 3) + csi("?25l");
    return out;
}

// Runs of one glyph, a single-byte one and one of two bytes; one to the
// column before the last, one to the last.
std::string runs_screen() {
    return csi("0m") + csi("2J") + at(2, 1) + repeated("=", 70) + at(4, 1) +
           repeated("\u00e9", 70) + at(6, 1) + repeated("*", 79) + "#" + at(25, 1) +
           repeated("-", 80) + at(10, 40);
}

struct Terminal {
    std::string name;
    Repertoire repertoire;
};

std::vector<Terminal> terminals() {
    const bench::TerminalEntry xterm = bench::terminal_entry("xterm-256color");
    Repertoire no_wrap = bench::repertoire_of(xterm);
    no_wrap.wraps = false;
    return {
        {"xterm-256color, everything", bench::repertoire_of(xterm)},
        {"xterm-256color, no REP nor bce",
         bench::repertoire_of(xterm, {.repeat = false,
                                      .back_colour_erase = false,
                                      .erase_characters = true,
                                      .bright_colours = false,
                                      .line_drawing_pairs = std::nullopt})},
        {"xterm-256color, no line drawing",
         bench::repertoire_of(xterm, {.repeat = true,
                                      .back_colour_erase = true,
                                      .erase_characters = true,
                                      .bright_colours = false,
                                      .line_drawing_pairs = ""})},
        {"xterm-256color, no wrap", no_wrap},
        {"tmux-256color, shifted line drawing",
         bench::repertoire_of(bench::terminal_entry("tmux-256color"))},
        {"linux, what the programs send", bench::program_repertoire("linux")},
    };
}

// The string paints the screen from a fresh terminal and from one in
// disorder: every cell, the cursor's visibility and its place.
TEST(MinimalFrame, PaintsTheSameScreenFromAnyStateOnEveryTerminal) {
    for (const std::string& program : {dialog_screen(), runs_screen()}) {
        const bench::Screen wanted = bench::screen_after(program);
        for (const Terminal& terminal : terminals()) {
            SCOPED_TRACE(terminal.name);
            const std::string painted = bench::paint_screen(wanted, terminal.repertoire);
            for (const bool disordered : {false, true}) {
                bench::Emulator replay;
                if (disordered) {
                    replay.feed(bench::sequences::kDisorder);
                }
                replay.feed(painted);
                EXPECT_EQ(bench::first_difference(replay.screen(), wanted), std::nullopt)
                    << (disordered ? "from disorder" : "fresh");
            }
            EXPECT_EQ(bench::proven_screen_bytes(program, terminal.repertoire), painted.size());
        }
    }
}

// Each way the repertoire allows makes the floor smaller where the screen
// has what it serves, and a way it leaves out is never used.
TEST(MinimalFrame, UsesWhatTheRepertoireAllowsAndNothingElse) {
    const std::vector<Terminal> all = terminals();
    const auto size = [](const std::string& program, const Repertoire& repertoire) {
        return bench::paint_screen(bench::screen_after(program), repertoire).size();
    };
    const Repertoire& everything = all[0].repertoire;
    const Repertoire& plain = all[1].repertoire;
    const Repertoire& no_line_drawing = all[2].repertoire;
    // An erase in the blue of the screen instead of 2,000 blanks written.
    EXPECT_LT(size(dialog_screen(), everything) + 1000, size(dialog_screen(), plain));
    // One byte a box glyph instead of three.
    EXPECT_LT(size(dialog_screen(), everything) + 100, size(dialog_screen(), no_line_drawing));
    const std::string painted = bench::paint_screen(bench::screen_after(dialog_screen()), plain);
    EXPECT_FALSE(has_sequence(painted, 'K')) << "no erase in blue";
    EXPECT_FALSE(has_sequence(painted, 'X')) << "no erase in blue";
    EXPECT_FALSE(has_sequence(painted, 'b')) << "no REP";
    EXPECT_TRUE(
        has_sequence(bench::paint_screen(bench::screen_after(dialog_screen()), everything), 'b'));
    const std::string shifted =
        bench::paint_screen(bench::screen_after(dialog_screen()), all[4].repertoire);
    EXPECT_NE(shifted.find(bench::sequences::kLineDrawingAsG1), std::string::npos);
    EXPECT_EQ(shifted.find(bench::sequences::kLineDrawingSet), std::string::npos);
}

// REP repeats a single-byte glyph, never one of several bytes.
TEST(MinimalFrame, RepeatsOnlySingleByteGlyphs) {
    const std::string painted =
        bench::paint_screen(bench::screen_after(runs_screen()), terminals()[0].repertoire);
    EXPECT_NE(painted.find("=" + csi("69b")), std::string::npos);
    EXPECT_NE(painted.find(repeated("\u00e9", 70)), std::string::npos);
}

// The net change of a highlight moved down one row: the two rows' pens
// change, nothing else is written, and the replay on the terminal's state
// proves it.
TEST(MinimalFrame, TheNetChangeOfAMovedHighlightIsSmall) {
    std::string before = csi("0;37;44m") + csi("2J");
    for (int row = 3; row < 8; ++row) {
        before += at(row, 5) + "folder " + std::to_string(row);
    }
    before += at(3, 5) + csi("7m") + "folder 3" + csi("27m");
    const std::string after =
        at(3, 5) + "folder 3" + at(4, 5) + csi("7m") + "folder 4" + csi("27m");
    for (const Terminal& terminal : terminals()) {
        SCOPED_TRACE(terminal.name);
        const std::size_t change = bench::proven_change_bytes(before, after, terminal.repertoire);
        EXPECT_LE(change, after.size());
        EXPECT_GT(change, 16U) << "two rows of 8 glyphs";
    }
}

}  // namespace
