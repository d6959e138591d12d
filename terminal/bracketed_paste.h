#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime::terminal {

// The body of one bracketed paste, taken a byte at a time up to its end
// marker ESC [ 201 ~. The terminal sends the text as it is, so only that
// exact marker ends it; bytes that merely begin like it belong to the text.
class BracketedPaste {
  public:
    // Raw bytes kept from one paste; the rest is dropped.
    static constexpr std::size_t kMaxBytes = 1 << 20;

    // Starts an empty paste.
    void clear();
    // Takes one byte of the paste; true when it completes the end marker.
    bool take(std::uint8_t b);
    // The paste so far in code page 850, a partly seen end marker included
    // (the marker never completed), and an empty collector after it.
    std::string finish();

  private:
    void append(std::string_view bytes);

    std::string raw_;
    std::size_t end_matched_ = 0;  // bytes of the end marker seen so far
};

// The code-page 850 text of pasted UTF-8: CR LF, lone LF and lone CR all
// become CR LF, a tab a blank; other control characters, invalid UTF-8 and
// characters the code page lacks are dropped.
std::string paste_to_cp850(std::string_view utf8);

}  // namespace runtime::terminal
