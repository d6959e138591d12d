/*
 * Checks which palette and which line-drawing set follow from a terminal type's name and the
 * environment. Some tests run from_terminfo whole, so their results rest on the terminfo entries
 * found for the named types; others hand choose_palette and trusted_line_drawing literal arguments
 * and need no entry. The line-drawing set that comes back is also passed to a DisplayCharset, to
 * see which screen bytes it really draws and what is shown for the rest.
 */
#include "terminal/terminal_capabilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "screen/display_charset.h"
#include "screen/glyphs.h"
#include "tests/support/env_guard.h"
#include "tests/terminal/palette_name.h"

namespace runtime {
namespace {

using testing_support::EnvGuard;

// The palette each terminal type's entry and the environment lead to.
TEST(TerminalCapabilities, PaletteFromEntryAndEnvironment) {
    // An empty optional reaches EnvGuard as it is, but the failure text prints it as an empty
    // string, so the two look alike there.
    struct Case {
        const char* term;
        std::optional<std::string> colorterm;
        std::optional<std::string> requested;  // INSTALLER_COLOURS
        Palette palette;
    };
    // The rows show the precedence: xterm-256color alone gives Fixed256, COLORTERM=truecolor
    // raises it to Direct, an unrecognised value such as "yes" leaves it at Fixed256, and a
    // request for "16" gives Theme even with truecolor set.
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
             // GNU screen keeps the COLORTERM of the terminal it runs in.
             Case{"screen", "truecolor", {}, Palette::Theme},
             Case{"screen-256color", "truecolor", {}, Palette::Fixed256},
             // The user's choice of the theme's colours.
             Case{"xterm-256color", {}, "16", Palette::Theme},
             Case{"xterm-256color", "truecolor", "16", Palette::Theme},
             Case{"xterm-direct", {}, "16", Palette::Theme},
             Case{"xterm-256color", {}, "256", Palette::Fixed256},
             // No entry: xterm-like, with what the environment says.
             Case{"no-such-terminal", {}, {}, Palette::Theme},
             Case{"no-such-terminal", "truecolor", {}, Palette::Direct},
         }) {
        // The guards are named locals so that they last through the from_terminfo call below; a
        // temporary would be gone at the end of its own statement.
        const EnvGuard colorterm("COLORTERM", c.colorterm);
        const EnvGuard requested("INSTALLER_COLOURS", c.requested);
        // The tests may themselves be run inside tmux, where "screen" with truecolor gives Direct
        // and not the Theme its row expects.
        const EnvGuard tmux("TMUX", std::nullopt);
        const TerminalCapabilities caps =
            TerminalCapabilities::from_terminfo(STDOUT_FILENO, c.term);
        // Compared by name so that a failure prints readable palette names.
        EXPECT_STREQ(name_of(caps.palette), name_of(c.palette))
            << c.term << " COLORTERM=" << c.colorterm.value_or("")
            << " INSTALLER_COLOURS=" << c.requested.value_or("");
    }
}

// Inside tmux, whatever TERM says, tmux reads direct colours.
TEST(TerminalCapabilities, ScreenTypeInsideTmuxTrustsColorterm) {
    // Only the fifth argument, whether this is inside tmux, differs between the two calls, so it
    // alone decides between Direct and Theme.
    EXPECT_EQ(TerminalCapabilities::choose_palette("screen", 8, false, "truecolor", true, nullptr),
              Palette::Direct);
    EXPECT_EQ(TerminalCapabilities::choose_palette("screen", 8, false, "truecolor", false, nullptr),
              Palette::Theme);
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

}  // namespace
}  // namespace runtime
