/*
 * Looks up a terminfo entry by name and reduces it to what the frame encoder may use. Each
 * capability is fetched from curses' current terminal, expanded with sample parameters where it
 * takes any, and compared with the exact sequence expected, so a different spelling counts as not
 * having it. The lookup replaces the global cur_term for its duration and puts the previous one
 * back on success and on failure.
 */
#include "bench/terminal_entry.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "bench/sequences.h"

// The terminfo headers define a macro for every capability name: they come last.
#include <curses.h>
#include <term.h>

namespace bench {

namespace {

std::string capability(const char* cap) {
    const char* text = tigetstr(cap);
    // An absent capability is a null pointer, a cancelled one the pointer -1.
    if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) {
        return {};
    }
    return text;
}

std::string with_parameter(const std::string& cap, int parameter) {
    if (cap.empty()) {
        return {};
    }
    // The result is copied at once because tiparm returns a buffer of its own that the next call
    // overwrites.
    const char* text = tiparm(cap.c_str(), parameter);
    return text == nullptr ? std::string() : std::string(text);
}

// The capability exists and gives CSI <number> <final> for a parameter.
bool ecma_form(const char* cap, int parameter, int shown, char final) {
    // An absent capability expands to an empty string, which matches no sequence and so gives
    // false.
    return with_parameter(capability(cap), parameter) ==
           std::string(sequences::kCsi) + std::to_string(shown) + std::string(1, final);
}

// The parameter of CSI <parameter> m that a colour capability gives.
std::string sgr_parameter(const std::string& cap, int colour) {
    const std::string text = with_parameter(cap, colour);
    if (text.size() < 4 || !text.starts_with(sequences::kCsi) || !text.ends_with("m")) {
        return {};
    }
    // Drops the two bytes of CSI and the final m: CSI 31 m is five bytes, so two are kept, "31".
    return text.substr(2, text.size() - 3);
}

}  // namespace

TerminalEntry terminal_entry(const std::string& name) {
    TERMINAL* const before = cur_term;
    int error = 0;
    // With a non-null error pointer setupterm returns on failure; given a null one it would print
    // a message and exit the process.
    if (setupterm(name.c_str(), -1, &error) != OK) {
        set_curterm(before);
        throw std::runtime_error("no terminfo entry " + name);
    }
    TerminalEntry entry;
    entry.name = name;
    // tigetflag gives 0 for an absent flag and -1 for a name that is no boolean, hence the test
    // for above zero.
    entry.wraps = tigetflag("am") > 0 && tigetflag("xenl") > 0;
    entry.back_colour_erase = tigetflag("bce") > 0;
    if (const std::string rep = capability("rep"); !rep.empty()) {
        // Five x's must come out as one x and a repeat of four, since CSI 4 b repeats the glyph
        // already drawn.
        const char* text = tiparm(rep.c_str(), 'x', 5);
        entry.repeat =
            text != nullptr && std::string_view(text) == "x" + std::string(sequences::kCsi) + "4b";
    }
    const std::string csi(sequences::kCsi);
    entry.clear_to_end = capability("el") == csi + "K";
    entry.clear_below = capability("ed") == csi + "J";
    entry.erase_characters = ecma_form("ech", 5, 5, 'X');
    entry.reverse = capability("rev") == csi + "7m";
    entry.enter_line_drawing = capability("smacs");
    entry.leave_line_drawing = capability("rmacs");
    entry.enable_line_drawing = capability("enacs");
    entry.line_drawing_pairs = capability("acsc");
    // hpa and vpa count from 0 but CSI G and CSI d from 1, so parameter 4 must show as 5; the
    // relative moves below keep their 5.
    entry.to_column = ecma_form("hpa", 4, 5, 'G');
    entry.to_row = ecma_form("vpa", 4, 5, 'd');
    entry.right = ecma_form("cuf", 5, 5, 'C');
    entry.left = ecma_form("cub", 5, 5, 'D');
    entry.down = ecma_form("cud", 5, 5, 'B');
    entry.up = ecma_form("cuu", 5, 5, 'A');
    entry.left1 = capability("cub1");
    entry.down1 = capability("cud1");
    entry.up1 = capability("cuu1");
    const int colours = tigetnum("colors");
    const std::string setaf = capability("setaf");
    const std::string setab = capability("setab");
    // A missing colour count is negative, so the loop does not run and the parameters stay empty;
    // the 256 limit keeps the index inside the arrays.
    for (int colour = 0; colour < colours && colour < 256; ++colour) {
        entry.fg.at(static_cast<std::size_t>(colour)) = sgr_parameter(setaf, colour);
        entry.bg.at(static_cast<std::size_t>(colour)) = sgr_parameter(setab, colour);
    }
    // Frees the entry loaded above, which is still current, before the caller's terminal is
    // restored.
    del_curterm(cur_term);
    set_curterm(before);
    return entry;
}

}  // namespace bench
