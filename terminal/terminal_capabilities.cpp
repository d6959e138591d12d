#include "terminal/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>

// Last: it defines every capability name as a macro.
#include <term.h>

namespace runtime::terminal {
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

// What the entry claims about writing the screen. Only the ECMA-48 forms
// count; a sequence of another form is taken as missing.
EntryClaims entry_claims() {
    const char* ech = string_capability("ech");
    const char* rep = string_capability("rep");
    const char* indn = string_capability("indn");
    EntryClaims claims;
    claims.colours = tigetnum("colors");
    claims.erases_in_colour = tigetflag("bce") > 0 && ech != nullptr &&
                              without_padding(ech) == control::kEraseCharactersEntry;
    claims.repeats = rep != nullptr && without_padding(rep) == control::kRepeatLastEntry;
    claims.direct_colour = entry_has_direct_colour();
    claims.scrolls_up = indn != nullptr && without_padding(indn) == control::kScrollUpEntry;
    return claims;
}

// The cursor moves and the reverse video of the entry, in the forms the
// writer sends.
void take_moves_and_reverse(TerminalCapabilities& caps) {
    const char* hpa = string_capability("hpa");
    const char* vpa = string_capability("vpa");
    const char* rev = string_capability("rev");
    caps.moves_to_column_and_row = hpa != nullptr && vpa != nullptr &&
                                   without_padding(hpa) == control::kColumnEntry &&
                                   without_padding(vpa) == control::kRowEntry;
    caps.reverse_video = rev != nullptr && without_padding(rev) == control::kReverseVideoEntry;
}

// The line-drawing set of the entry.
void take_line_drawing(TerminalCapabilities& caps, const char* term) {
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

// The entry's cursor addressing for row 4, column 9 (from 0), or null where
// it has none. Far enough from the origin that each number is written.
std::optional<std::string> expanded_cursor_addressing() {
    const char* cup = string_capability("cup");
    if (cup == nullptr) {
        return std::nullopt;
    }
    const char* expanded = tiparm(cup, 4, 9);
    return expanded != nullptr ? std::optional<std::string>(without_padding(expanded))
                               : std::optional<std::string>(std::string());
}

// What a terminal multiplexer around the program changes: tmux says so by
// TMUX, GNU screen by STY or, over a remote login, by its terminal type.
void take_multiplexer(TerminalCapabilities& caps, const TerminalEnvironment& environment) {
    const bool inside_tmux = environment.tmux != nullptr;
    caps.keeps_erased_row_ends = !inside_tmux;
    caps.alternate_screen_may_be_ignored =
        environment.sty != nullptr || (starts_with(environment.term, "screen") && !inside_tmux);
}

bool is(const char* value, std::string_view text) {
    return value != nullptr && std::string_view(value) == text;
}

// The emulator that the emulators' own variables name, where they name one
// alone: an emulator started from another inherits the other's variables.
Emulator named_emulator(const TerminalEnvironment& environment) {
    std::optional<Emulator> named;
    bool several = false;
    auto name = [&named, &several](bool set, Emulator emulator) {
        if (!set) {
            return;
        }
        several = several || (named && *named != emulator);
        named = emulator;
    };
    name(environment.xterm_version != nullptr, Emulator::Xterm);
    name(environment.vte_version != nullptr, Emulator::Vte);
    name(environment.kitty_window_id != nullptr, Emulator::Kitty);
    name(environment.konsole_version != nullptr, Emulator::Konsole);
    name(environment.wt_session != nullptr, Emulator::WindowsTerminal);
    name(is(environment.term_program, "iTerm.app"), Emulator::ITerm2);
    name(is(environment.term_program, "Apple_Terminal"), Emulator::AppleTerminal);
    name(is(environment.term_program, "WezTerm"), Emulator::WezTerm);
    return named && !several ? *named : Emulator::Unknown;
}

// What shows the cursor again after `hide`. The run time only ever hides it
// and shows it, and never makes it very visible (cvvis): where the entry
// hides it by the reset of the cursor's visibility alone, the set alone
// shows it again, and the rest of cnorm, which undoes cvvis (a blinking or
// very visible cursor), is left out, so that the cursor keeps the blink and
// shape it had. Any other entry's cnorm is taken whole: it undoes its own
// civis (the Linux console's cursor size).
std::string cursor_shown_again(std::string_view hide, std::string cnorm) {
    if (hide == control::kHideCursor && cnorm.find(control::kShowCursor) != std::string::npos) {
        return std::string(control::kShowCursor);
    }
    return cnorm;
}

bool direct_colour_claimed(const TerminalEnvironment& environment, const EntryClaims& entry) {
    return entry.direct_colour || is(environment.colorterm, "truecolor") ||
           is(environment.colorterm, "24bit");
}

}  // namespace

TerminalEnvironment TerminalEnvironment::of_process(const char* term) {
    TerminalEnvironment environment;
    environment.term = term != nullptr ? term : std::getenv("TERM");
    environment.tmux = std::getenv("TMUX");
    environment.sty = std::getenv("STY");
    environment.term_program = std::getenv("TERM_PROGRAM");
    environment.vte_version = std::getenv("VTE_VERSION");
    environment.xterm_version = std::getenv("XTERM_VERSION");
    environment.kitty_window_id = std::getenv("KITTY_WINDOW_ID");
    environment.konsole_version = std::getenv("KONSOLE_VERSION");
    environment.wt_session = std::getenv("WT_SESSION");
    environment.colorterm = std::getenv("COLORTERM");
    environment.requested_colours = std::getenv("INSTALLER_COLOURS");
    return environment;
}

Emulator TerminalCapabilities::emulator_of(const TerminalEnvironment& environment) {
    const bool tmux = environment.tmux != nullptr || is(environment.term_program, "tmux");
    const bool screen = environment.sty != nullptr;
    if (tmux && screen) {
        // Either may run inside the other.
        return Emulator::TmuxOrScreen;
    }
    if (tmux) {
        return Emulator::Tmux;
    }
    if (screen) {
        return Emulator::GnuScreen;
    }
    // Over a remote login only TERM comes along.
    if (starts_with(environment.term, "tmux")) {
        return Emulator::Tmux;
    }
    if (starts_with(environment.term, "screen")) {
        // tmux's default type as well as GNU screen's.
        return Emulator::TmuxOrScreen;
    }
    return named_emulator(environment);
}

Repertoire TerminalCapabilities::choose_repertoire(const TerminalEnvironment& environment,
                                                   const EntryClaims& entry) {
    const Emulator emulator = emulator_of(environment);
    Repertoire repertoire;
    bool erases_in_colour = false;
    switch (emulator) {
        case Emulator::Unknown:
            return Repertoire{.palette = choose_palette(environment, entry, true)};
        case Emulator::Tmux:
        case Emulator::GnuScreen:
        case Emulator::TmuxOrScreen:
            break;
        case Emulator::Xterm:
            repertoire.repeats_single_bytes = entry.repeats;
            repertoire.scroll_up_keeps_lines = entry.scrolls_up;
            erases_in_colour = true;
            break;
        case Emulator::Vte:
        case Emulator::Kitty:
        case Emulator::Konsole:
        case Emulator::WindowsTerminal:
        case Emulator::ITerm2:
        case Emulator::AppleTerminal:
        case Emulator::WezTerm:
            erases_in_colour = true;
            break;
    }
    repertoire.erases_in_colour = erases_in_colour && entry.erases_in_colour;
    repertoire.joins_private_modes = true;
    const bool may_be_gnu_screen =
        emulator == Emulator::GnuScreen || emulator == Emulator::TmuxOrScreen;
    repertoire.palette = choose_palette(environment, entry, !may_be_gnu_screen);
    return repertoire;
}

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
        caps.show_cursor = cursor_shown_again(caps.hide_cursor, without_padding(cnorm));
    }
    // tmux reads SGR reports whatever its terminfo entry says.
    caps.sgr_mouse = starts_with(kmous, control::kSgrMouseEntryStart) ||
                     starts_with(term, "xterm") || starts_with(term, "tmux") || inside_tmux;
    return caps;
}

Palette TerminalCapabilities::choose_palette(const TerminalEnvironment& environment,
                                             const EntryClaims& entry, bool takes_direct_colour) {
    if (is(environment.requested_colours, "16")) {
        return Palette::Theme;
    }
    if (takes_direct_colour && direct_colour_claimed(environment, entry)) {
        return Palette::Direct;
    }
    return entry.colours >= 256 ? Palette::Fixed256 : Palette::Theme;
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

bool TerminalCapabilities::ecma48_cursor_position(std::string_view expanded) {
    if (expanded.starts_with(control::kControlSequenceIntroducer)) {
        expanded.remove_prefix(control::kControlSequenceIntroducer.size());
    } else if (expanded.starts_with(control::kControlSequenceIntroducer8Bit)) {
        expanded.remove_prefix(control::kControlSequenceIntroducer8Bit.size());
    } else {
        return false;
    }
    // Numbers of digits, some entries' leading blanks and zeros included.
    auto number = [&expanded] {
        std::size_t end = expanded.find_first_not_of(' ');
        const std::size_t digits = expanded.find_first_not_of("0123456789", end);
        if (end == std::string_view::npos || digits == end || digits == std::string_view::npos) {
            return false;
        }
        expanded.remove_prefix(digits);
        return true;
    };
    if (!number() || !expanded.starts_with(';')) {
        return false;
    }
    expanded.remove_prefix(1);
    return number() && (expanded == "H" || expanded == "f");
}

std::optional<std::string> TerminalCapabilities::unusable_terminal(const char* term, bool has_entry,
                                                                   const char* cursor_addressing) {
    const std::string_view name = term != nullptr ? term : "";
    if (name.empty()) {
        return "TERM is not set; this program needs the type of a terminal that can place "
               "the cursor";
    }
    if (name == "dumb" || (has_entry && cursor_addressing == nullptr)) {
        return "the terminal type \"" + std::string(name) +
               "\" cannot place the cursor, which this program needs";
    }
    if (has_entry && !ecma48_cursor_position(cursor_addressing)) {
        return "the terminal type \"" + std::string(name) +
               "\" places the cursor by other sequences than ECMA-48's, which this program "
               "sends";
    }
    return std::nullopt;
}

TerminalCapabilities TerminalCapabilities::from_terminfo(int fd, const char* term) {
    const TerminalEnvironment environment = TerminalEnvironment::of_process(term);
    term = environment.term;
    const bool inside_tmux = environment.tmux != nullptr;
    int error = 0;
    if (term == nullptr || *term == '\0' || setupterm(term, fd, &error) != 0) {
        TerminalCapabilities caps =
            from_entries(term, 8, nullptr, nullptr, nullptr, nullptr, nullptr, inside_tmux);
        caps.unusable = unusable_terminal(term, false, nullptr);
        take_multiplexer(caps, environment);
        caps.emulator = emulator_of(environment);
        caps.repertoire = choose_repertoire(environment, EntryClaims{});
        return caps;
    }
    TerminalCapabilities caps =
        from_entries(term, tigetnum("colors"), string_capability("smcup"),
                     string_capability("rmcup"), string_capability("civis"),
                     string_capability("cnorm"), string_capability("kmous"), inside_tmux);
    const std::optional<std::string> cursor_addressing = expanded_cursor_addressing();
    caps.unusable =
        unusable_terminal(term, true, cursor_addressing ? cursor_addressing->c_str() : nullptr);
    take_line_drawing(caps, term);
    take_moves_and_reverse(caps);
    take_multiplexer(caps, environment);
    caps.emulator = emulator_of(environment);
    caps.repertoire = choose_repertoire(environment, entry_claims());
    del_curterm(cur_term);
    return caps;
}

}  // namespace runtime::terminal
