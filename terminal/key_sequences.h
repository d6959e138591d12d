#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "screen/event.h"

namespace runtime::terminal {

// The numbers of a sequence's parameter string such as "1;5"; a field left
// empty takes the fallback the sequence gives it.
class SequenceNumbers {
  public:
    // Nullopt when the text holds anything but digits and semicolons.
    static std::optional<SequenceNumbers> parse(std::string_view text);

    std::size_t size() const { return numbers_.size(); }
    int at(std::size_t i, int fallback) const;

  private:
    std::vector<std::optional<int>> numbers_;
};

// A modifier parameter is 1 plus the sum of these bits.
namespace modifier_bit {
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kMeta = 8;
}  // namespace modifier_bit

// The modifier bits of a modifier parameter (absent or 1: none).
int modifier_bits(int parameter);
// The key with the modifiers those bits name; Meta counts as Alt.
KeyEvent modified_key(Key key, int modifier_bits);

// The key a C0 control byte or DEL stands for when it comes on its own: CR
// is Enter, LF Ctrl+Enter (what many terminals send for it; Ctrl+J as well),
// HT Tab, DEL and BS Backspace, the others Ctrl with their letter. Nullopt for
// NUL and Ctrl+\ ] ^ _, which no key here uses, and for ESC, which starts
// sequences.
std::optional<KeyEvent> control_byte_key(std::uint8_t byte);

// The cursor keys A-D and Home and End (H, F), after CSI or SS3.
std::optional<Key> cursor_key(std::uint8_t final_byte);
// rxvt's shifted (CSI a-d) and controlled (SS3 a-d) arrows.
std::optional<Key> rxvt_arrow(std::uint8_t final_byte);
// VT220 editing keys, ESC [ n ~ (xterm, tmux, the Linux console, rxvt).
std::optional<Key> tilde_key(int code);

}  // namespace runtime::terminal
