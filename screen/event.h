#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace runtime {

enum class Key {
    Character,  // a printable code-page byte, in KeyEvent::ch
    Enter,
    Escape,
    Tab,
    BackTab,  // Shift+Tab
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
    Insert,
};

// The byte the Esc key types. A terminal also starts every sequence it sends
// with it (see the reader's vocabulary, terminal/input_sequences.h).
inline constexpr std::uint8_t kEscapeByte = 0x1B;

struct KeyEvent {
    Key key = Key::Character;
    std::uint8_t ch = 0;  // code-page 850 byte for Key::Character
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool operator==(const KeyEvent&) const = default;
};

enum class MouseAction { Press, Release, Drag, WheelUp, WheelDown };

// Screen cell coordinates, 0-based. clicks is 2 for a quick second press on
// the same cell, 1 otherwise; the forms count it as a double-click only where
// it lands on what the first press did.
struct MouseEvent {
    MouseAction action = MouseAction::Press;
    int x = 0;
    int y = 0;
    int button = 0;  // 0 left, 1 middle, 2 right
    int clicks = 1;
    bool operator==(const MouseEvent&) const = default;
};

// Text pasted in one piece (bracketed paste), as code-page bytes.
struct PasteEvent {
    std::string text;
    bool operator==(const PasteEvent&) const = default;
};

using Event = std::variant<KeyEvent, MouseEvent, PasteEvent>;

}  // namespace runtime
