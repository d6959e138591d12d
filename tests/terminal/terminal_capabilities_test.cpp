#include "terminal/terminal_capabilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "screen/display_charset.h"
#include "screen/glyphs.h"
#include "tests/support/env_guard.h"
#include "tests/terminal/known_terminal.h"
#include "tests/terminal/palette_name.h"

namespace runtime::terminal {
namespace {

using testing_support::EnvGuard;

// The palette each terminal type's entry and the environment lead to.
TEST(TerminalCapabilities, PaletteFromEntryAndEnvironment) {
    struct Case {
        const char* term;
        std::optional<std::string> colorterm;
        std::optional<std::string> requested;  // INSTALLER_COLOURS
        Palette palette;
        const char* known = nullptr;  // the one variable that names the terminal
    };
    for (const auto& c : {
             Case{"xterm-256color", {}, {}, Palette::Fixed256},
             Case{"tmux-256color", {}, {}, Palette::Fixed256},
             Case{"screen-256color", {}, {}, Palette::Fixed256},
             Case{"rxvt-unicode-256color", {}, {}, Palette::Fixed256},
             Case{"xterm-direct", {}, {}, Palette::Direct},  // the entry's RGB
             Case{"xterm-256color", "truecolor", {}, Palette::Direct},
             Case{"xterm-256color", "24bit", {}, Palette::Direct},
             Case{"tmux-256color", "truecolor", {}, Palette::Direct},
             Case{"xterm-256color", "yes", {}, Palette::Fixed256},
             Case{"xterm", {}, {}, Palette::Theme},  // eight colours in its entry
             Case{"screen", {}, {}, Palette::Theme},
             Case{"linux", {}, {}, Palette::Theme},
             Case{"vt100", {}, {}, Palette::Theme},
             Case{"xterm", "truecolor", {}, Palette::Direct},
             // GNU screen keeps the COLORTERM of the terminal it runs in, and
             // before version 5 reads a direct colour as other attributes.
             Case{"screen", "truecolor", {}, Palette::Theme},
             Case{"screen-256color", "truecolor", {}, Palette::Fixed256},
             Case{"xterm-256color", "truecolor", {}, Palette::Fixed256, "STY"},
             Case{"xterm-direct", {}, {}, Palette::Fixed256, "STY"},
             // tmux reads direct colours whatever TERM says.
             Case{"screen", "truecolor", {}, Palette::Direct, "TMUX"},
             Case{"xterm-256color", "truecolor", {}, Palette::Direct, "TMUX"},
             // The user's choice of the theme's colours.
             Case{"xterm-256color", {}, "16", Palette::Theme},
             Case{"xterm-256color", "truecolor", "16", Palette::Theme},
             Case{"xterm-direct", {}, "16", Palette::Theme},
             Case{"xterm-256color", {}, "256", Palette::Fixed256},
             // No entry: xterm-like, with what the environment says.
             Case{"no-such-terminal", {}, {}, Palette::Theme},
             Case{"no-such-terminal", "truecolor", {}, Palette::Direct},
         }) {
        const EnvGuard colorterm("COLORTERM", c.colorterm);
        const EnvGuard requested("INSTALLER_COLOURS", c.requested);
        const KnownTerminalGuard known(c.known);
        const TerminalCapabilities caps =
            TerminalCapabilities::from_terminfo(STDOUT_FILENO, c.term);
        EXPECT_STREQ(name_of(caps.repertoire.palette), name_of(c.palette))
            << c.term << " COLORTERM=" << c.colorterm.value_or("")
            << " INSTALLER_COLOURS=" << c.requested.value_or("") << " " << (c.known ? c.known : "");
    }
}

const char* name_of(Emulator emulator) {
    switch (emulator) {
        case Emulator::Unknown:
            return "unknown";
        case Emulator::Tmux:
            return "tmux";
        case Emulator::GnuScreen:
            return "GNU screen";
        case Emulator::TmuxOrScreen:
            return "tmux or GNU screen";
        case Emulator::Xterm:
            return "xterm";
        case Emulator::Vte:
            return "VTE";
        case Emulator::Kitty:
            return "kitty";
        case Emulator::Konsole:
            return "Konsole";
        case Emulator::WindowsTerminal:
            return "Windows Terminal";
        case Emulator::ITerm2:
            return "iTerm2";
        case Emulator::AppleTerminal:
            return "Terminal.app";
        case Emulator::WezTerm:
            return "WezTerm";
    }
    return "?";
}

// The terminal behind TERM and what the writer sends beyond the core, from
// the entry and the variables multiplexers and emulators set. A multiplexer
// is the terminal the program talks to, whatever the emulator outside it
// left in the environment; without any variable (a remote login from inside
// tmux) only the core. The scroll that keeps the lines it scrolls off is
// xterm's alone.
TEST(TerminalCapabilities, RepertoireFromEnvironment) {
    struct Variable {
        const char* name;
        const char* value;
    };
    struct Case {
        const char* term;
        std::vector<Variable> environment;
        Emulator emulator;
        bool repeats;
        bool erases_in_colour;
        bool joins_modes;
        bool scroll_up_keeps_lines = false;
    };
    const Case cases[] = {
        {"xterm-256color", {}, Emulator::Unknown, false, false, false},
        {"xterm", {}, Emulator::Unknown, false, false, false},
        {"linux", {}, Emulator::Unknown, false, false, false},
        {"xterm-256color",
         {{"TMUX", "/tmp/tmux-0/default,1,0"}},
         Emulator::Tmux,
         false,
         false,
         true},
        {"xterm", {{"TMUX", "/tmp/tmux-0/default,1,0"}}, Emulator::Tmux, false, false, true},
        {"xterm-256color",
         {{"TMUX", "/tmp/tmux-0/default,1,0"}, {"XTERM_VERSION", "XTerm(379)"}},
         Emulator::Tmux,
         false,
         false,
         true},
        {"xterm-256color", {{"TERM_PROGRAM", "tmux"}}, Emulator::Tmux, false, false, true},
        {"tmux-256color", {}, Emulator::Tmux, false, false, true},
        {"xterm-256color", {{"STY", "1234.pts-0.host"}}, Emulator::GnuScreen, false, false, true},
        {"xterm-256color",
         {{"STY", "1234.pts-0.host"}, {"VTE_VERSION", "7006"}},
         Emulator::GnuScreen,
         false,
         false,
         true},
        {"xterm-256color",
         {{"STY", "1234.pts-0.host"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         Emulator::TmuxOrScreen,
         false,
         false,
         true},
        {"screen-256color", {}, Emulator::TmuxOrScreen, false, false, true},
        {"screen", {{"XTERM_VERSION", "XTerm(379)"}}, Emulator::TmuxOrScreen, false, false, true},
        {"xterm-256color",
         {{"XTERM_VERSION", "XTerm(379)"}},
         Emulator::Xterm,
         true,
         true,
         true,
         true},
        {"xterm", {{"XTERM_VERSION", "XTerm(379)"}}, Emulator::Xterm, true, true, true, true},
        // The entry lacks them: not even in xterm.
        {"vt100", {{"XTERM_VERSION", "XTerm(379)"}}, Emulator::Xterm, false, false, true},
        {"xterm-256color", {{"VTE_VERSION", "7006"}}, Emulator::Vte, false, true, true},
        {"xterm-256color", {{"KITTY_WINDOW_ID", "1"}}, Emulator::Kitty, false, true, true},
        {"xterm-256color", {{"KONSOLE_VERSION", "230402"}}, Emulator::Konsole, false, true, true},
        {"xterm-256color", {{"WT_SESSION", "0a1b"}}, Emulator::WindowsTerminal, false, true, true},
        {"xterm-256color", {{"TERM_PROGRAM", "iTerm.app"}}, Emulator::ITerm2, false, true, true},
        {"xterm-256color",
         {{"TERM_PROGRAM", "Apple_Terminal"}},
         Emulator::AppleTerminal,
         false,
         true,
         true},
        {"xterm-256color", {{"TERM_PROGRAM", "WezTerm"}}, Emulator::WezTerm, false, true, true},
        // A program whose variables say nothing, or two emulators at once
        // (one started from the other): only the core.
        {"xterm-256color", {{"TERM_PROGRAM", "vscode"}}, Emulator::Unknown, false, false, false},
        {"xterm-256color",
         {{"XTERM_VERSION", "XTerm(379)"}, {"VTE_VERSION", "7006"}},
         Emulator::Unknown,
         false,
         false,
         false},
        {"no-such-terminal",
         {{"XTERM_VERSION", "XTerm(379)"}},
         Emulator::Xterm,
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        std::string name = c.term;
        const KnownTerminalGuard nothing_known;
        std::list<EnvGuard> guards;  // after it, so that they are undone before it
        guards.emplace_back("COLORTERM", std::nullopt);
        guards.emplace_back("INSTALLER_COLOURS", std::nullopt);
        for (const Variable& v : c.environment) {
            guards.emplace_back(v.name, v.value);
            name += std::string(" ") + v.name;
        }
        const TerminalCapabilities caps =
            TerminalCapabilities::from_terminfo(STDOUT_FILENO, c.term);
        EXPECT_STREQ(name_of(caps.emulator), name_of(c.emulator)) << name;
        EXPECT_EQ(caps.repertoire.repeats_single_bytes, c.repeats) << name;
        EXPECT_EQ(caps.repertoire.erases_in_colour, c.erases_in_colour) << name;
        EXPECT_EQ(caps.repertoire.joins_private_modes, c.joins_modes) << name;
        EXPECT_EQ(caps.repertoire.scroll_up_keeps_lines, c.scroll_up_keeps_lines) << name;
    }
}

// The multiplexers' entries promise arrows and a block that the terminal
// outside may lack: only the lines and the checkerboard are taken from them.
TEST(TerminalCapabilities, MultiplexersAreTrustedWithLinesAndCheckerboardOnly) {
    for (const char* term : {"screen", "screen-256color", "tmux-256color", "tmux"}) {
        const TerminalCapabilities caps = TerminalCapabilities::from_terminfo(STDOUT_FILENO, term);
        // The set is a string of pairs, a VT100 graphics letter and then the byte to send for it:
        // twelve pairs here, from the checkerboard "aa" to the vertical line "xx".
        EXPECT_EQ(caps.line_drawing_set, "aajjkkllmmnnqqttuuvvwwxx") << term;
        const DisplayCharset charset(DisplayCharset::Encoding::Ascii, caps.line_drawing_set);
        struct Glyph {
            std::uint8_t byte;
            const char* shown;
            // When true, shown is the letter sent while the line-drawing set is in force: "q" then
            // stands for a horizontal line, not for a visible q.
            bool line_drawing;
        };
        // Both shades come out as the one checkerboard "a", while the arrows and the full block,
        // having no pair in the set, fall back to plain ASCII.
        for (const auto& g : {
                 Glyph{glyph::kArrowUp, "^", false}, Glyph{glyph::kArrowDown, "v", false},
                 Glyph{glyph::kTriangleUp, "^", false}, Glyph{glyph::kTriangleDown, "v", false},
                 Glyph{0x10, ">", false},  // ►, a closed folder's mark
                 Glyph{0x11, "<", false},  // ◄
                 Glyph{glyph::kFullBlock, "#", false}, Glyph{glyph::kLightShade, "a", true},
                 Glyph{glyph::kMediumShade, "a", true}, Glyph{0xC4, "q", true},  // ─
                 Glyph{0xDA, "l", true},                                         // ┌
                 Glyph{0xC5, "n", true},                                         // ┼
             }) {
            // The byte is widened to int because a std::uint8_t would be streamed as a character.
            EXPECT_EQ(charset.glyph(g.byte), g.shown) << term << " " << int{g.byte};
            EXPECT_EQ(charset.line_drawing(g.byte), g.line_drawing) << term << " " << int{g.byte};
        }
    }
    // Elsewhere the entry's whole set: the diamond and the bullet too.
    for (const char* term : {"linux", "xterm-256color"}) {
        const TerminalCapabilities caps = TerminalCapabilities::from_terminfo(STDOUT_FILENO, term);
        EXPECT_NE(caps.line_drawing_set.find("``"), std::string::npos) << term;
        EXPECT_NE(caps.line_drawing_set.find("~~"), std::string::npos) << term;
    }
    const TerminalCapabilities linux_console =
        TerminalCapabilities::from_terminfo(STDOUT_FILENO, "linux");
    const DisplayCharset charset(DisplayCharset::Encoding::Ascii, linux_console.line_drawing_set);
    // The same Ascii encoding draws these two glyphs once the set has their pairs, so the
    // fallbacks above come from the shortened set and not from the encoding.
    EXPECT_TRUE(charset.line_drawing(glyph::kArrowUp));
    EXPECT_TRUE(charset.line_drawing(glyph::kFullBlock));
}

// In the first input the six pairs from "++" to "``" are dropped, "aa", "qq" and "xx" stay, and
// the last "a", which has no partner, is dropped too.
TEST(TerminalCapabilities, TrustedLineDrawingKeepsWholePairs) {
    EXPECT_EQ(TerminalCapabilities::trusted_line_drawing("screen", "++,,--..00``aaqqxxa"),
              "aaqqxx");
    // A pair is chosen by its first character alone: "qQ" stays with its second byte unchanged,
    // and "0#" goes.
    EXPECT_EQ(TerminalCapabilities::trusted_line_drawing("tmux-256color", "qQ0#"), "qQ");
    EXPECT_EQ(TerminalCapabilities::trusted_line_drawing("xterm", "++qq00"), "++qq00");
    // A null terminal type is accepted and, like xterm, gets its set back whole.
    EXPECT_EQ(TerminalCapabilities::trusted_line_drawing(nullptr, "++qq"), "++qq");
}

// CHA, VPA and reverse video where the entry has them in the forms the
// writer sends; a VT100 has neither CHA nor VPA.
TEST(TerminalCapabilities, ColumnAndRowMovesAndReverseVideoFromTheEntry) {
    struct Case {
        const char* term;
        bool moves;
        bool reverse;
    };
    for (const auto& c : {
             Case{"xterm-256color", true, true},
             Case{"tmux-256color", true, true},
             Case{"screen", true, true},
             Case{"linux", true, true},
             Case{"vt100", false, true},
         }) {
        const TerminalCapabilities caps =
            TerminalCapabilities::from_terminfo(STDOUT_FILENO, c.term);
        EXPECT_EQ(caps.moves_to_column_and_row, c.moves) << c.term;
        EXPECT_EQ(caps.reverse_video, c.reverse) << c.term;
    }
}

// The cursor is shown again by what undoes its hiding, no more: where civis
// is DECTCEM's reset alone, DECTCEM's set, and the rest of cnorm (xterm's
// steady cursor, the very visible cursor's reset of tmux and GNU screen,
// kitty's blink) is left out, so that the cursor keeps the blink and shape
// the user has. Elsewhere cnorm goes whole.
TEST(TerminalCapabilities, TheCursorIsShownByWhatUndoesItsHiding) {
    struct Case {
        const char* civis;
        const char* cnorm;
        const char* shown;
    };
    for (const Case& c : {
             Case{"\x1b[?25l", "\x1b[?12l\x1b[?25h", "\x1b[?25h"},  // xterm
             Case{"\x1b[?25l", "\x1b[34h\x1b[?25h", "\x1b[?25h"},   // tmux, GNU screen
             Case{"\x1b[?25l", "\x1b[?12h\x1b[?25h", "\x1b[?25h"},  // kitty
             Case{"\x1b[?25l", "\x1b[?25h", "\x1b[?25h"},           // vt220, rxvt
             Case{"\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c", "\x1b[?25h\x1b[?0c"},  // linux
             Case{"\x1b[?25l", "\x1b[?33h", "\x1b[?33h"},  // shown some other way
         }) {
        const TerminalCapabilities caps = TerminalCapabilities::from_entries(
            "xterm", 8, nullptr, nullptr, c.civis, c.cnorm, nullptr, false);
        EXPECT_EQ(caps.hide_cursor, c.civis) << c.cnorm;
        EXPECT_EQ(caps.show_cursor, c.shown) << c.cnorm;
    }
    // The installed entries.
    const KnownTerminalGuard environment;
    for (const char* term : {"xterm-256color", "tmux-256color", "screen"}) {
        EXPECT_EQ(TerminalCapabilities::from_terminfo(STDOUT_FILENO, term).show_cursor, "\x1b[?25h")
            << term;
    }
}

}  // namespace
}  // namespace runtime::terminal
