/*
 * Holds the tables and number parsing that turn the parts of a key sequence into keys: parse()
 * splits the parameter text, modifier_bits() and modified_key() turn a modifier parameter into key
 * flags, and the lookups map a control byte, final byte or key number to a key. None of it keeps
 * state between calls, and an unknown input gives nullopt, leaving the caller to drop it.
 */
#include "terminal/key_sequences.h"

#include <algorithm>

#include "terminal/input_sequences.h"

namespace runtime::terminal {
namespace {

// Larger numbers are no key any terminal sends; the cap keeps them from overflowing.
constexpr int kMaxNumber = 99999;

}  // namespace

// Starts with one omitted number, so an empty text yields one entry and ";5" yields an omitted one
// and 5. Any byte but a digit or semicolon refuses the whole text.
std::optional<SequenceNumbers> SequenceNumbers::parse(std::string_view text) {
    SequenceNumbers parsed;
    parsed.numbers_.resize(1);
    for (char c : text) {
        if (c == ';') {
            parsed.numbers_.emplace_back();
        } else if (c >= '0' && c <= '9') {
            const int value = parsed.numbers_.back().value_or(0);
            // Capping at each digit bounds the next product: 99999 * 10 + 9 = 999999 fits an int,
            // however many digits follow.
            parsed.numbers_.back() = std::min(kMaxNumber, value * 10 + (c - '0'));
        } else {
            return std::nullopt;
        }
    }
    return parsed;
}

// The fallback stands in for a number left out or past the end; a 0 that was sent stays 0.
int SequenceNumbers::at(std::size_t i, int fallback) const {
    return i < numbers_.size() && numbers_[i] ? *numbers_[i] : fallback;
}

// The parameter is one more than its bits: 1 means none, 2 gives 1. A 0 counts as none too.
int modifier_bits(int parameter) {
    return parameter > 1 ? parameter - 1 : 0;
}

// Meta is reported as Alt; bits other than these four are ignored.
KeyEvent modified_key(Key key, int modifier_bits) {
    return KeyEvent{.key = key,
                    .alt = (modifier_bits & (modifier_bit::kAlt | modifier_bit::kMeta)) != 0,
                    .ctrl = (modifier_bits & modifier_bit::kCtrl) != 0,
                    .shift = (modifier_bits & modifier_bit::kShift) != 0};
}

std::optional<KeyEvent> control_byte_key(std::uint8_t byte) {
    constexpr std::uint8_t kCtrlA = 0x01;
    constexpr std::uint8_t kCtrlZ = 0x1A;
    // These cases must come before the range below, which contains CR, LF, Tab and BS: CR (0x0D)
    // would otherwise become Ctrl+M.
    switch (byte) {
        case '\r':
            return KeyEvent{.key = Key::Enter};
        case '\n':
            return KeyEvent{.key = Key::Enter, .ctrl = true};
        case '\t':
            return KeyEvent{.key = Key::Tab};
        case 0x7F:
        case '\b':
            return KeyEvent{.key = Key::Backspace};
        case input::kEscape:
            return std::nullopt;
        default:
            break;
    }
    if (byte >= kCtrlA && byte <= kCtrlZ) {
        // 0x03 gives 'a' + 3 - 1 = 'c', so Ctrl+C.
        return KeyEvent{
            .key = Key::Character, .ch = static_cast<std::uint8_t>('a' + byte - 1), .ctrl = true};
    }
    return std::nullopt;
}

std::optional<Key> cursor_key(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A':
            return Key::Up;
        case 'B':
            return Key::Down;
        case 'C':
            return Key::Right;
        case 'D':
            return Key::Left;
        case 'H':
            return Key::Home;
        case 'F':
            return Key::End;
        default:
            return std::nullopt;
    }
}

// Returns the bare arrow; the caller adds Shift or Ctrl, depending on the introducer.
std::optional<Key> rxvt_arrow(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'a':
            return Key::Up;
        case 'b':
            return Key::Down;
        case 'c':
            return Key::Right;
        case 'd':
            return Key::Left;
        default:
            return std::nullopt;
    }
}

// Home and End each have two numbers, as terminals differ in which they send.
std::optional<Key> tilde_key(int code) {
    switch (code) {
        case 1:
        case 7:
            return Key::Home;
        case 2:
            return Key::Insert;
        case 3:
            return Key::Delete;
        case 4:
        case 8:
            return Key::End;
        case 5:
            return Key::PageUp;
        case 6:
            return Key::PageDown;
        default:
            return std::nullopt;
    }
}

}  // namespace runtime::terminal
