/*
 * Gathers the raw bytes of a bracketed paste until its end marker arrives, then turns them into
 * code-page 850 text. clear() starts a paste, take() gets its bytes until it returns true, and
 * finish() hands over the text and empties the collector. Conversion waits for finish(), so take()
 * need not care where a UTF-8 character is split.
 */
#include "terminal/bracketed_paste.h"

#include <algorithm>

#include "base/codepage.h"
#include "terminal/input_sequences.h"
#include "terminal/utf8_stepper.h"

namespace runtime::terminal {

using input::kPasteEnd;

void BracketedPaste::clear() {
    raw_.clear();
    end_matched_ = 0;
}

bool BracketedPaste::take(std::uint8_t b) {
    if (b == static_cast<std::uint8_t>(kPasteEnd[end_matched_])) {
        if (++end_matched_ == kPasteEnd.size()) {
            end_matched_ = 0;
            return true;
        }
        return false;
    }
    // The bytes taken for the start of a marker were text after all.
    append(kPasteEnd.substr(0, end_matched_));
    end_matched_ = 0;
    // ESC stands only at the marker's start, so no later part of a failed match can begin a new
    // one: ESC [ 2 ESC keeps three bytes as text and leaves one matched.
    if (b == static_cast<std::uint8_t>(kPasteEnd[0])) {  // it may begin the marker itself
        end_matched_ = 1;
        return false;
    }
    const char c = static_cast<char>(b);
    append(std::string_view(&c, 1));
    return false;
}

std::string BracketedPaste::finish() {
    raw_.append(kPasteEnd.substr(0, end_matched_));
    end_matched_ = 0;
    std::string text = paste_to_cp850(raw_);
    raw_.clear();
    raw_.shrink_to_fit();
    return text;
}

void BracketedPaste::append(std::string_view bytes) {
    const std::size_t room = kMaxBytes - std::min(kMaxBytes, raw_.size());
    raw_.append(bytes.substr(0, std::min(room, bytes.size())));
}

std::string paste_to_cp850(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    Utf8Stepper stepper;
    bool in_character = false;
    bool after_cr = false;
    auto put = [&](char32_t ch) {
        if (ch == U'\n' && after_cr) {
            after_cr = false;
            return;  // the LF of a CR LF already written
        }
        // Any other character ends the wait for a CR's LF, so LF LF gives two line breaks and CR
        // LF one.
        after_cr = ch == U'\r';
        if (ch == U'\r' || ch == U'\n') {
            text += "\r\n";
        } else if (ch == U'\t') {
            text += ' ';
        } else if (ch >= 0x20 && ch != 0x7F) {
            if (auto byte = base::unicode_to_cp850(ch); byte && *byte >= 0x20) {
                text += static_cast<char>(*byte);
            }
        }
    };
    for (char c : utf8) {
        auto b = static_cast<std::uint8_t>(c);
        if (in_character) {
            switch (stepper.next(b)) {
                case Utf8Stepper::Result::Pending:
                    continue;
                case Utf8Stepper::Result::Done:
                    in_character = false;
                    put(stepper.value());
                    continue;
                case Utf8Stepper::Result::Invalid:
                    in_character = false;
                    if ((b & 0xC0) == 0x80) {
                        continue;
                    }
                    // Leaves the switch, not the loop, so the byte is handled below: 0x41 after
                    // 0xC3 drops the unfinished character and keeps the A.
                    break;  // the byte starts something new
            }
        }
        if (b < 0x80) {
            put(b);
        } else if (stepper.start(b) == Utf8Stepper::Result::Pending) {
            in_character = true;
        }
    }
    // A character still unfinished here, as when the size limit cut it, is dropped.
    return text;
}

}  // namespace runtime::terminal
