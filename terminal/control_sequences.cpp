/*
 * Builds the escape sequences that move the cursor, scroll, erase, set text attributes and switch
 * terminal modes, and returns them without sending anything. Positions come in 0-based and go out
 * 1-based. Parameters equal to the terminal's default of 1 are mostly left out, by counted() for
 * distances and absolute() for positions. joined_private_modes() shortens finished output further
 * by merging neighbouring mode switches.
 */
#include "terminal/control_sequences.h"

#include <optional>

namespace runtime::terminal::control {
namespace {

constexpr std::string_view kIntroducer = kControlSequenceIntroducer;

// CSI n final, with a count of 1 left out.
std::string counted(int n, char final_byte) {
    std::string out(kIntroducer);
    // A 0 is written out, yet terminals take a cursor move of 0 as 1, so n has to be at least 1
    // for a move.
    if (n != 1) {
        out += std::to_string(n);
    }
    out += final_byte;
    return out;
}

// CSI n final, with a part of 1 left out.
std::string absolute(int n, char final_byte) {
    std::string out(kIntroducer);
    if (n != 0) {
        out += std::to_string(n + 1);
    }
    out += final_byte;
    return out;
}

}  // namespace

std::string cursor_position(int x, int y) {
    std::string out(kIntroducer);
    if (y > 0) {
        out += std::to_string(y + 1);
    }
    if (x > 0) {
        // The semicolon is needed even without a row, or the column would be read as one: x 4, y 0
        // gives CSI ;5H.
        out += ';';
        out += std::to_string(x + 1);
    }
    out += 'H';
    return out;
}

std::string cursor_position_in_full(int x, int y) {
    return std::string(kIntroducer) + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
}

std::string cursor_to_row(int y) {
    // With the column left out, H also moves to the first column, unlike the d of
    // cursor_to_row_keeping_column().
    return std::string(kIntroducer) + std::to_string(y + 1) + "H";
}

std::string cursor_to_column(int x) {
    return absolute(x, 'G');
}

std::string cursor_to_row_keeping_column(int y) {
    return absolute(y, 'd');
}

std::string cursor_forward(int n) {
    return counted(n, 'C');
}

std::string cursor_back(int n) {
    return counted(n, 'D');
}

std::string cursor_down(int n) {
    return counted(n, 'B');
}

std::string cursor_up(int n) {
    return counted(n, 'A');
}

std::string scroll_up(int n) {
    return counted(n, 'S');
}

std::string erase_characters(int n) {
    return counted(n, 'X');
}

std::string repeat_last(int n) {
    return counted(n, 'b');
}

std::string graphic_rendition(std::string_view parameters) {
    std::string out(kIntroducer);
    out += parameters;
    out += 'm';
    return out;
}

std::string_view auto_wrap(bool on) {
    return on ? "\x1b[?7h" : "\x1b[?7l";
}

namespace {

constexpr std::string_view kPrivateIntroducer = kPrivateModeIntroducer;

// The parameters and the final of the DEC private mode sequence that
// `text` starts with, if it starts with one.
struct PrivateMode {
    std::string_view parameters;
    char final = 0;
    std::size_t length = 0;
};

std::optional<PrivateMode> private_mode_at(std::string_view text) {
    if (!text.starts_with(kPrivateIntroducer)) {
        return std::nullopt;
    }
    std::size_t end = kPrivateIntroducer.size();
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
        ++end;
    }
    // At least one digit or semicolon and a final h or l are required; anything else, a cut-off
    // sequence included, is left for the caller to copy unchanged.
    if (end == kPrivateIntroducer.size() || end == text.size() ||
        (text[end] != 'h' && text[end] != 'l')) {
        return std::nullopt;
    }
    return PrivateMode{text.substr(kPrivateIntroducer.size(), end - kPrivateIntroducer.size()),
                       text[end], end + 1};
}

}  // namespace

std::string joined_private_modes(std::string_view sequences) {
    std::string joined;
    std::optional<PrivateMode> open;  // the sequence being joined, its final not yet written
    auto close = [&joined, &open] {
        if (open) {
            joined += open->final;
            open.reset();
        }
    };
    while (!sequences.empty()) {
        const std::optional<PrivateMode> mode = private_mode_at(sequences);
        if (!mode) {
            // The open sequence needs its final before other bytes, or they would land among its
            // parameters.
            close();
            joined += sequences.front();
            sequences.remove_prefix(1);
            continue;
        }
        // Only neighbours with the same final can share one: CSI ?1002h CSI ?1006h becomes CSI
        // ?1002;1006h, while an h followed by an l stays two sequences.
        if (open && open->final == mode->final) {
            joined += ';';
        } else {
            close();
            joined += kPrivateIntroducer;
            open = mode;
        }
        joined += mode->parameters;
        sequences.remove_prefix(mode->length);
    }
    close();
    return joined;
}

std::string mouse_reports(bool on, bool sgr) {
    if (on) {
        return sgr ? "\x1b[?1002h\x1b[?1006h" : "\x1b[?1000h\x1b[?1002h";
    }
    // Modes go off in the reverse of the order in which they went on.
    return sgr ? "\x1b[?1006l\x1b[?1002l" : "\x1b[?1002l\x1b[?1000l";
}

std::string_view bracketed_paste(bool on) {
    return on ? "\x1b[?2004h" : "\x1b[?2004l";
}

}  // namespace runtime::terminal::control
