#include "terminal/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>

// Last: it defines every capability name as a macro.
#include <term.h>

namespace runtime {
namespace {

// terminfo's string, or null when the entry lacks or cancels it.
const char* string_capability(const char* name) {
    char* value = tigetstr(name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo's mark of a cancelled capability
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return nullptr;
    }
    return value;
}

// The string without terminfo's padding ("$<5>"), which only slow serial
// terminals need.
std::string without_padding(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            std::size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool starts_with(const char* text, std::string_view prefix) {
    return text != nullptr && std::string_view(text).starts_with(prefix);
}

// Terminals of these families take the aixterm codes of the bright colours
// (90-97, 100-107) even where their entry counts only eight colours.
bool takes_bright_colours(const char* term) {
    return starts_with(term, "xterm") || starts_with(term, "screen") || starts_with(term, "tmux") ||
           starts_with(term, "rxvt");
}

// A terminal of the screen or tmux family: a multiplexer that draws on
// whatever terminal it runs in.
bool multiplexer(const char* term) {
    return starts_with(term, "screen") || starts_with(term, "tmux");
}

// Direct colour by ncurses' RGB capability (a flag, a number or a string) or
// by tmux's Tc flag.
bool entry_has_direct_colour() {
    return tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || tigetnum("RGB") > 0 ||
           string_capability("RGB") != nullptr;
}

// What the entry says about writing the screen: erases, repeats and line
// drawing. Only the ECMA-48 forms are used; a sequence of another form counts
// as missing.
void take_output_entries(TerminalCapabilities& caps, const char* term) {
    const char* ech = string_capability("ech");
    const char* rep = string_capability("rep");
    caps.erases_in_background = tigetflag("bce") > 0 && ech != nullptr &&
                                without_padding(ech) == control::kEraseCharactersEntry;
    caps.repeats_characters = rep != nullptr && without_padding(rep) == control::kRepeatLastEntry;
    const char* acsc = string_capability("acsc");
    const char* smacs = string_capability("smacs");
    const char* rmacs = string_capability("rmacs");
    if (acsc != nullptr && smacs != nullptr && rmacs != nullptr) {
        const char* enacs = string_capability("enacs");
        caps.line_drawing_set = TerminalCapabilities::trusted_line_drawing(term, acsc);
        caps.enable_line_drawing = enacs != nullptr ? without_padding(enacs) : "";
        caps.enter_line_drawing = without_padding(smacs);
        caps.leave_line_drawing = without_padding(rmacs);
    }
}

// What a terminal multiplexer around the program changes: tmux says so by
// TMUX, GNU screen by STY or, over a remote login, by its terminal type.
void take_multiplexer(TerminalCapabilities& caps, const char* term, bool inside_tmux) {
    caps.keeps_erased_row_ends = !inside_tmux;
    caps.alternate_screen_may_be_ignored =
        std::getenv("STY") != nullptr || (starts_with(term, "screen") && !inside_tmux);
}

}  // namespace

TerminalCapabilities TerminalCapabilities::from_entries(const char* term, int colours,
                                                        const char* smcup, const char* rmcup,
                                                        const char* civis, const char* cnorm,
                                                        const char* kmous, bool inside_tmux) {
    TerminalCapabilities caps;
    caps.colours = colours > 0 ? colours : 8;
    if (caps.colours < 16 && takes_bright_colours(term)) {
        caps.colours = 16;
    }
    if (smcup != nullptr && rmcup != nullptr) {
        caps.enter_alternate_screen = without_padding(smcup);
        caps.leave_alternate_screen = without_padding(rmcup);
    } else if (starts_with(term, "linux") || starts_with(term, "vt")) {
        caps.enter_alternate_screen.clear();
        caps.leave_alternate_screen.clear();
    }
    if (civis != nullptr && cnorm != nullptr) {
        caps.hide_cursor = without_padding(civis);
        caps.show_cursor = without_padding(cnorm);
    }
    // tmux reads SGR reports whatever its terminfo entry says.
    caps.sgr_mouse = starts_with(kmous, control::kSgrMouseEntryStart) ||
                     starts_with(term, "xterm") || starts_with(term, "tmux") || inside_tmux;
    return caps;
}

Palette TerminalCapabilities::choose_palette(const char* term, int colours, bool direct_entry,
                                             const char* colorterm, bool inside_tmux,
                                             const char* requested) {
    if (requested != nullptr && std::string_view(requested) == "16") {
        return Palette::Theme;
    }
    // GNU screen leaves the COLORTERM of the terminal it runs in, and before
    // version 5 reads a direct colour as other attributes.
    const bool trusts_colorterm = !starts_with(term, "screen") || inside_tmux;
    const std::string_view claimed = colorterm != nullptr ? colorterm : "";
    if (direct_entry || (trusts_colorterm && (claimed == "truecolor" || claimed == "24bit"))) {
        return Palette::Direct;
    }
    return colours >= 256 ? Palette::Fixed256 : Palette::Theme;
}

std::string TerminalCapabilities::trusted_line_drawing(const char* term, std::string_view acsc) {
    if (!multiplexer(term)) {
        return std::string(acsc);
    }
    constexpr std::string_view kLinesAndCheckerboard = "qxlkmjtuwvna";
    std::string trusted;
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        if (kLinesAndCheckerboard.find(acsc[i]) != std::string_view::npos) {
            trusted += acsc.substr(i, 2);
        }
    }
    return trusted;
}

std::optional<std::string> TerminalCapabilities::unusable_terminal(const char* term, bool has_entry,
                                                                   bool cursor_addressing) {
    const std::string_view name = term != nullptr ? term : "";
    if (name.empty()) {
        return "TERM is not set; this program needs the type of a terminal that can place "
               "the cursor";
    }
    if (name == "dumb" || (has_entry && !cursor_addressing)) {
        return "the terminal type \"" + std::string(name) +
               "\" cannot place the cursor, which this program needs";
    }
    return std::nullopt;
}

TerminalCapabilities TerminalCapabilities::from_terminfo(int fd, const char* term) {
    if (term == nullptr) {
        term = std::getenv("TERM");
    }
    const bool inside_tmux = std::getenv("TMUX") != nullptr;
    int error = 0;
    if (term == nullptr || *term == '\0' || setupterm(term, fd, &error) != 0) {
        TerminalCapabilities caps =
            from_entries(term, 8, nullptr, nullptr, nullptr, nullptr, nullptr, inside_tmux);
        caps.unusable = unusable_terminal(term, false, false);
        take_multiplexer(caps, term, inside_tmux);
        caps.palette = choose_palette(term, caps.colours, false, std::getenv("COLORTERM"),
                                      inside_tmux, std::getenv("INSTALLER_COLOURS"));
        return caps;
    }
    TerminalCapabilities caps =
        from_entries(term, tigetnum("colors"), string_capability("smcup"),
                     string_capability("rmcup"), string_capability("civis"),
                     string_capability("cnorm"), string_capability("kmous"), inside_tmux);
    caps.unusable = unusable_terminal(term, true, string_capability("cup") != nullptr);
    take_output_entries(caps, term);
    take_multiplexer(caps, term, inside_tmux);
    caps.palette =
        choose_palette(term, tigetnum("colors"), entry_has_direct_colour(),
                       std::getenv("COLORTERM"), inside_tmux, std::getenv("INSTALLER_COLOURS"));
    del_curterm(cur_term);
    return caps;
}

}  // namespace runtime
