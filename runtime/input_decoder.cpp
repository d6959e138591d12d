/*
 * Decodes the bytes of a terminal into key, mouse and paste events. feed() first lets flush()
 * settle what has timed out, then hands each byte to byte(), which acts on state_; events collect
 * in out_ and are moved to the caller. A sequence may be split over several calls, since params_,
 * alt_ and the other partial input are kept between them. A lone Esc looks like the start of a
 * sequence, so time decides: when no input comes, the caller has to call flush() once deadline()
 * is reached.
 */
#include "runtime/input_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "dos/codepage.h"
#include "runtime/screen_buffer.h"
#include "runtime/utf8_stepper.h"

namespace runtime {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// ESC stands only at the front of this marker; paste() relies on that when it restarts a failed
// match.
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Longer parameter strings are no sequence any terminal sends.
constexpr std::size_t kMaxParams = 32;
constexpr int kMaxNumber = 99999;

// CSI modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// The numbers of a parameter string "1;5", empty fields as nullopt. Nullopt
// for the whole when it holds anything but digits and semicolons.
std::optional<std::vector<std::optional<int>>> parse_numbers(std::string_view text) {
    // Starts with one empty field, so an empty string gives one nullopt, "1;5" gives 1 and 5, and
    // "1;" gives 1 and nullopt.
    std::vector<std::optional<int>> numbers(1);
    for (char c : text) {
        if (c == ';') {
            numbers.emplace_back();
        } else if (c >= '0' && c <= '9') {
            int value = numbers.back().value_or(0);
            // The cap keeps long digit strings from overflowing: the largest value before it
            // applies is 99999 * 10 + 9 = 999999.
            numbers.back() = std::min(kMaxNumber, value * 10 + (c - '0'));
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// The fallback serves both for a field that is absent and for one that is empty.
int number_at(const std::vector<std::optional<int>>& numbers, std::size_t i, int fallback) {
    return i < numbers.size() && numbers[i] ? *numbers[i] : fallback;
}

// The modifier bits of a CSI modifier parameter (absent or 1: none).
int modifier_bits(int parameter) {
    // A parameter of 6 gives 5, which is kShift | kCtrl.
    return parameter > 1 ? parameter - 1 : 0;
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

// rxvt's shifted (CSI a-d) and controlled (SS3 a-d) arrows.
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

// VT220 editing keys, ESC [ n ~ (xterm, tmux, the Linux console, rxvt).
std::optional<Key> tilde_key(int code) {
    // Home and End have two codes each because terminals differ. Codes not listed, such as those
    // of function keys, produce no event.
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

}  // namespace

// Line ends of any kind become CR LF and a tab becomes one space; other control characters and
// characters without a usable code page byte are dropped. So is a character cut off at the end of
// the input.
std::string paste_to_cp850(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    Utf8Stepper stepper;
    bool in_character = false;
    bool after_cr = false;
    auto put = [&](char32_t ch) {
        // A CR writes the whole line end at once, so an LF right behind it must add nothing. CR LF
        // LF gives two line ends: the first LF is skipped and clears the flag, the second is
        // written.
        if (ch == U'\n' && after_cr) {
            after_cr = false;
            return;  // the LF of a CR LF already written
        }
        after_cr = ch == U'\r';
        if (ch == U'\r' || ch == U'\n') {
            text += "\r\n";
        } else if (ch == U'\t') {
            text += ' ';
        } else if (ch >= 0x20 && ch != 0x7F) {
            if (auto byte = dos::unicode_to_cp850(ch); byte && *byte >= 0x20) {
                text += static_cast<char>(*byte);
            }
        }
    };
    for (char c : utf8) {
        auto b = static_cast<std::uint8_t>(c);
        if (in_character) {
            // Inside this switch, continue goes on to the next byte, while break falls through to
            // the code below, which reads the same byte again as a start.
            switch (stepper.next(b)) {
                case Utf8Stepper::Result::Pending:
                    continue;
                case Utf8Stepper::Result::Done:
                    in_character = false;
                    put(stepper.value());
                    continue;
                case Utf8Stepper::Result::Invalid:
                    in_character = false;
                    // A continuation byte cannot start a character, so it goes with the broken
                    // one. Any other byte is kept: an 'A' that cuts a character short is still
                    // written.
                    if ((b & 0xC0) == 0x80) {
                        continue;
                    }
                    break;  // the byte starts something new
            }
        }
        if (b < 0x80) {
            put(b);
        } else if (stepper.start(b) == Utf8Stepper::Result::Pending) {
            in_character = true;
        }
    }
    return text;
}

std::vector<Event> InputDecoder::feed(std::string_view bytes, TimePoint now) {
    // Must come before the bytes: it sets now_, which byte() records, and puts events that timed
    // out ahead of the new ones. All bytes of one call share the same time.
    out_ = flush(now);
    for (char c : bytes) {
        byte(static_cast<std::uint8_t>(c));
    }
    return std::move(out_);
}

std::vector<Event> InputDecoder::flush(TimePoint now) {
    now_ = now;
    out_.clear();
    // Counted from the last byte, not from the start of the sequence, so a slow but steady
    // sequence does not time out.
    auto waited = now - last_byte_;
    switch (state_) {
        case State::Ground:
            break;
        case State::Escape:
            if (waited >= kEscapeTimeout) {
                state_ = State::Ground;
                alt_ = false;
                key(KeyEvent{.key = Key::Escape});
            }
            break;
        case State::Paste:
            // The end marker did not come in time; what has arrived is delivered rather than lost.
            if (waited >= kPasteTimeout) {
                finish_paste();
            }
            break;
        case State::Csi:
        case State::Ss3:
            if (waited >= kEscapeTimeout) {
                // ESC [ or ESC O and nothing more: Alt with that key.
                bool bare = params_.empty() && !params_overflow_;
                // Has to read state_ before it is reset. Only a bare introducer becomes a key;
                // something like ESC [ 1 is dropped without an event.
                std::uint8_t introducer = state_ == State::Csi ? '[' : 'O';
                state_ = State::Ground;
                if (bare) {
                    alt_ = true;
                    ground(introducer);
                }
                alt_ = false;
            }
            break;
        case State::LinuxFkey:
        case State::X10Mouse:
        case State::Utf8:
            if (waited >= kEscapeTimeout) {
                state_ = State::Ground;
                alt_ = false;
            }
            break;
    }
    return std::move(out_);
}

// The time at which flush() will act if no byte comes first; none while nothing is pending.
// flush() compares with >=, so a call at exactly this time is enough.
std::optional<InputDecoder::TimePoint> InputDecoder::deadline() const {
    switch (state_) {
        case State::Ground:
            return std::nullopt;
        case State::Paste:
            return last_byte_ + kPasteTimeout;
        default:
            return last_byte_ + kEscapeTimeout;
    }
}

// Forgets partial input and the mouse state. utf8_ and x10_ need no clearing here, as both are
// started afresh when their states are entered.
void InputDecoder::reset() {
    state_ = State::Ground;
    alt_ = false;
    params_.clear();
    params_overflow_ = false;
    paste_.clear();
    paste_end_matched_ = 0;
    held_button_.reset();
    last_press_.reset();
}

// For the states that collect parameters and for Escape, which leads to them. alt_ is left as it
// is.
void InputDecoder::start(State state) {
    state_ = state;
    params_.clear();
    params_overflow_ = false;
}

void InputDecoder::byte(std::uint8_t b) {
    last_byte_ = now_;
    switch (state_) {
        case State::Ground:
            ground(b);
            break;
        case State::Escape:
            escape(b);
            break;
        case State::Csi:
            control_sequence(b);
            break;
        case State::Ss3:
            single_shift(b);
            break;
        case State::LinuxFkey:
            // F1-F5 have no use here; the letter ends the sequence.
            state_ = State::Ground;
            // A printable byte is swallowed as the end of the sequence. Any other, such as an ESC,
            // is decoded anew so that the next sequence is not lost.
            if (b < 0x20 || b >= 0x7F) {
                ground(b);
            }
            break;
        case State::X10Mouse:
            // The three bytes are button, column and row, each sent with 32 added, and are taken
            // whatever their value. A space and two '!' give 0, 1, 1: button 0 in the top left
            // cell.
            x10_ += static_cast<char>(b);
            if (x10_.size() == 3) {
                state_ = State::Ground;
                auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(x10_[i]) - 32; };
                int code = at(0);
                // Button value 3 means a release only without the motion and wheel bits. A code of
                // 35 is motion with no button held, and 67 belongs to the wheels.
                bool release = (code & 3) == 3 && (code & (32 | 64)) == 0;
                mouse(code, at(1), at(2), release);
            }
            break;
        case State::Utf8:
            utf8(b);
            break;
        case State::Paste:
            paste(b);
            break;
    }
}

// May be entered with alt_ set by escape() or flush(). The key made from b uses it up; a byte that
// makes no key has to clear it, or it would mark a later one.
void InputDecoder::ground(std::uint8_t b) {
    switch (b) {
        case kEsc:
            start(State::Escape);
            return;
        case '\r':
        case '\n':
            key(KeyEvent{.key = Key::Enter});
            return;
        case '\t':
            key(KeyEvent{.key = Key::Tab});
            return;
        case 0x7F:
        case 0x08:
            key(KeyEvent{.key = Key::Backspace});
            return;
        default:
            break;
    }
    if (b >= 0x20 && b < 0x7F) {
        key(KeyEvent{.key = Key::Character, .ch = b});
    } else if (b >= 0x01 && b <= 0x1A) {
        // 0x03 becomes 'a' + 3 - 1, which is 'c' with Ctrl. Ctrl+H, I, J and M do not get here:
        // their bytes are those of Backspace, Tab and Enter, taken by the switch above.
        key(KeyEvent{
            .key = Key::Character, .ch = static_cast<std::uint8_t>('a' + b - 1), .ctrl = true});
    } else if (b >= 0x80 && utf8_.start(b) == Utf8Stepper::Result::Pending) {
        // alt_ stays set until the character is complete, so ESC before a multi-byte letter still
        // gives Alt with that letter.
        state_ = State::Utf8;
    } else {
        alt_ = false;  // stray continuation bytes, NUL and Ctrl+\ ] ^ _
    }
}

void InputDecoder::utf8(std::uint8_t b) {
    switch (utf8_.next(b)) {
        case Utf8Stepper::Result::Pending:
            return;
        case Utf8Stepper::Result::Done:
            state_ = State::Ground;
            character(utf8_.value());
            return;
        case Utf8Stepper::Result::Invalid:
            state_ = State::Ground;
            alt_ = false;
            // Continuation bytes are dropped, as in paste_to_cp850; an ESC in the middle of a
            // character still starts its sequence.
            if ((b & 0xC0) != 0x80) {
                ground(b);  // the byte starts something new
            }
            return;
    }
}

void InputDecoder::character(char32_t ch) {
    if (auto byte = dos::unicode_to_cp850(ch); byte && *byte >= 0x20 && *byte != 0x7F) {
        key(KeyEvent{.key = Key::Character, .ch = *byte});
    } else {
        // The character has no key event, so a pending Alt must not pass to the next key.
        alt_ = false;
    }
}

void InputDecoder::escape(std::uint8_t b) {
    switch (b) {
        case '[':
            start(State::Csi);
            return;
        case 'O':
            start(State::Ss3);
            return;
        case kEsc:
            // The first was the Esc key; the second may start a sequence.
            key(KeyEvent{.key = Key::Escape});
            start(State::Escape);
            return;
        case '\t':
            // Alt+Tab, which desktops keep for themselves, is what Linux
            // console keymaps send for Shift+Tab.
            state_ = State::Ground;
            key(KeyEvent{.key = Key::BackTab, .shift = true});
            return;
        default:
            state_ = State::Ground;
            // ESC directly before another key means Alt: ESC x gives Alt+x. key() puts the flag
            // into the event and clears it.
            alt_ = true;
            ground(b);
            return;
    }
}

void InputDecoder::control_sequence(std::uint8_t b) {
    // These two meanings hold only right behind ESC [. After parameters an 'M' is the final byte
    // of another kind of mouse report, handled in finish_csi().
    if (params_.empty() && !params_overflow_) {
        if (b == 'M') {
            state_ = State::X10Mouse;
            x10_.clear();
            return;
        }
        if (b == '[') {
            state_ = State::LinuxFkey;
            return;
        }
    }
    // rxvt ends its shifted editing keys with '$', an intermediate byte.
    const bool rxvt_shifted = b == '$' && !params_.empty() &&
                              std::isdigit(static_cast<unsigned char>(params_.back())) != 0;
    // Takes parameter and intermediate bytes alike; parse_numbers() later refuses those it does
    // not know. Beyond kMaxParams they are only flagged, not treated as an error, so the sequence
    // runs on to its final byte and its rest does not turn up as typed characters. ESC [ 3 $ must
    // not land here, as its '$' is the final byte of Shift+Delete.
    if (b >= 0x20 && b <= 0x3F && !rxvt_shifted) {
        if (params_.size() < kMaxParams) {
            params_ += static_cast<char>(b);
        } else {
            params_overflow_ = true;
        }
    } else if ((b >= 0x40 && b <= 0x7E) || rxvt_shifted) {
        // Set before the call, because finish_csi() may change it to State::Paste.
        state_ = State::Ground;
        finish_csi(b);
    } else {
        // A broken sequence: drop it; the byte starts afresh.
        state_ = State::Ground;
        alt_ = false;
        ground(b);
    }
}

// Works like control_sequence() without the special introducers. Parameters are collected here
// too, since some terminals send modified arrows as ESC O 5 A.
void InputDecoder::single_shift(std::uint8_t b) {
    if (b >= 0x20 && b <= 0x3F) {
        if (params_.size() < kMaxParams) {
            params_ += static_cast<char>(b);
        } else {
            params_overflow_ = true;
        }
    } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        finish_ss3(b);
    } else {
        state_ = State::Ground;
        alt_ = false;
        ground(b);
    }
}

void InputDecoder::finish_csi(std::uint8_t final_byte) {
    // Modifiers of a sequence come from its parameters or its final byte, so a pending Alt is
    // dropped.
    alt_ = false;
    if (params_overflow_) {
        return;
    }
    // SGR mouse reports: ESC [ < 0 ; 5 ; 3 M is a press of button 0 at x 4, y 2, and the same with
    // a final m is its release. An empty field counts as 0, which for a column or row lies outside
    // the screen.
    if (!params_.empty() && params_.front() == '<') {
        auto numbers = parse_numbers(std::string_view(params_).substr(1));
        if (numbers && numbers->size() == 3 && (final_byte == 'M' || final_byte == 'm')) {
            mouse(number_at(*numbers, 0, 0), number_at(*numbers, 1, 0), number_at(*numbers, 2, 0),
                  final_byte == 'm');
        }
        return;
    }
    auto numbers = parse_numbers(params_);
    if (!numbers) {
        return;  // private or intermediate bytes: nothing we asked for
    }
    // Both default to 1, so ESC [ A is plain Up. ESC [ 1 ; 5 A has modifiers 5 - 1 = 4, which is
    // Ctrl+Up.
    int first = number_at(*numbers, 0, 1);
    int modifiers = modifier_bits(number_at(*numbers, 1, 1));
    switch (final_byte) {
        case '~':
        case '$':
        case '^':
        case '@': {
            // ESC [ 200 ~ opens a bracketed paste; from here on bytes go to paste() until the end
            // marker or the timeout.
            if (first == 200) {
                state_ = State::Paste;
                paste_.clear();
                paste_end_matched_ = 0;
                return;
            }
            // rxvt marks Shift with $, Ctrl with ^, both with @.
            if (final_byte == '$' || final_byte == '@') {
                modifiers |= kShift;
            }
            if (final_byte == '^' || final_byte == '@') {
                modifiers |= kCtrl;
            }
            if (auto k = tilde_key(first)) {
                key(*k, modifiers);
            }
            return;
        }
        case 'Z':
            key(Key::BackTab, modifiers | kShift);
            return;
        case 'M':
            // urxvt's 1015 reports: ESC [ b+32 ; x ; y M.
            if (numbers->size() == 3) {
                // 32 becomes 0, a press of the left button, and 35 becomes 3, a release. An empty
                // first field gives -32, which mouse() rejects.
                int code = number_at(*numbers, 0, 0) - 32;
                bool release = (code & 3) == 3 && (code & (32 | 64)) == 0;
                mouse(code, number_at(*numbers, 1, 0), number_at(*numbers, 2, 0), release);
            }
            return;
        default:
            break;
    }
    // A final byte that neither table knows ends the sequence without an event.
    if (auto k = cursor_key(final_byte)) {
        key(*k, modifiers);
    } else if (auto arrow = rxvt_arrow(final_byte)) {
        key(*arrow, kShift);
    }
}

void InputDecoder::finish_ss3(std::uint8_t final_byte) {
    alt_ = false;
    if (params_overflow_) {
        return;
    }
    // The modifier is the second number if there is one, else the first: 5 and 1 ; 5 both give
    // Ctrl, and no parameter gives none.
    auto numbers = parse_numbers(params_);
    if (!numbers) {
        return;
    }
    // ESC O 5 A (old xterm) or ESC O 1 ; 5 A.
    int modifiers =
        modifier_bits(numbers->size() > 1 ? number_at(*numbers, 1, 1) : number_at(*numbers, 0, 1));
    // The Enter key of the keypad in application mode.
    if (final_byte == 'M') {
        key(Key::Enter, modifiers);
    } else if (auto k = cursor_key(final_byte)) {
        key(*k, modifiers);
    } else if (auto arrow = rxvt_arrow(final_byte)) {
        key(*arrow, kCtrl);
    }
}

// Bytes that match the end marker are held back as a count, which also works when the marker is
// split between calls. If the match fails they were text: ESC [ 2 x first appends the three held
// bytes, then the x.
void InputDecoder::paste(std::uint8_t b) {
    auto append = [this](std::string_view bytes) {
        // Text over kMaxPasteBytes is discarded, but still searched for the end marker, so it does
        // not come out as keys. The min keeps the unsigned subtraction from wrapping when paste_
        // is already longer.
        std::size_t room = kMaxPasteBytes - std::min(kMaxPasteBytes, paste_.size());
        paste_.append(bytes.substr(0, std::min(room, bytes.size())));
    };
    if (b == static_cast<std::uint8_t>(kPasteEnd[paste_end_matched_])) {
        if (++paste_end_matched_ == kPasteEnd.size()) {
            paste_end_matched_ = 0;
            finish_paste();
        }
        return;
    }
    append(kPasteEnd.substr(0, paste_end_matched_));
    paste_end_matched_ = 0;
    // An ESC that breaks one match may begin the real marker, as in ESC [ ESC [ 201 ~. It counts
    // as the first matched byte and is not appended yet.
    if (b == kEsc) {
        paste_end_matched_ = 1;
        return;
    }
    char c = static_cast<char>(b);
    append(std::string_view(&c, 1));
}

void InputDecoder::finish_paste() {
    // Matters after a timeout, when a partly matched marker is really text. After a full match the
    // count is already 0 and nothing is added.
    paste_.append(kPasteEnd.substr(0, paste_end_matched_));
    paste_end_matched_ = 0;
    state_ = State::Ground;
    // Converted only now, as a whole, so that characters and CR LF pairs split between calls are
    // read correctly.
    std::string text = paste_to_cp850(paste_);
    paste_.clear();
    paste_.shrink_to_fit();
    if (!text.empty()) {
        out_.emplace_back(PasteEvent{std::move(text)});
    }
}

// Both overloads end here, so a pending Alt marks exactly one key event and is then used up.
void InputDecoder::key(KeyEvent k) {
    if (alt_) {
        k.alt = true;
        alt_ = false;
    }
    out_.emplace_back(k);
}

// Meta is reported as Alt.
void InputDecoder::key(Key k, int modifiers) {
    key(KeyEvent{.key = k,
                 .alt = (modifiers & (kAlt | kMeta)) != 0,
                 .ctrl = (modifiers & kCtrl) != 0,
                 .shift = (modifiers & kShift) != 0});
}

// The low two bits of code are the button, 32 marks motion and 64 the wheel. Columns and rows
// count from 1 in the reports and from 0 in the events.
void InputDecoder::mouse(int code, int column, int row, bool release) {
    if (code < 0 || (code & 128) != 0) {
        return;  // buttons 8-11
    }
    const int x = column - 1;
    const int y = row - 1;
    const bool inside = ScreenBuffer::kBounds.contains({x, y});
    const int low = code & 3;
    const bool motion = (code & 32) != 0;
    // 64 is wheel up and 65 wheel down. The wheel leaves held_button_ alone, so turning it does
    // not end a drag.
    if ((code & 64) != 0) {
        if (motion || !inside || low > 1) {
            return;  // horizontal wheels, wheels outside the screen
        }
        out_.emplace_back(MouseEvent{
            .action = low == 0 ? MouseAction::WheelUp : MouseAction::WheelDown, .x = x, .y = y});
        return;
    }
    // A drag or a release may run off the screen; it ends at its edge.
    const int cx = std::clamp(x, 0, kScreenWidth - 1);
    const int cy = std::clamp(y, 0, kScreenHeight - 1);
    if (release) {
        // Legacy reports do not say which button; every release follows a press.
        if (!held_button_) {
            return;
        }
        // The remembered button is used even if the report names one, so Release matches the last
        // Press sent. Without such a press the release is dropped.
        int button = *held_button_;
        held_button_.reset();
        out_.emplace_back(
            MouseEvent{.action = MouseAction::Release, .x = cx, .y = cy, .button = button});
        return;
    }
    if (motion) {
        // Some terminals report a drag without the button bit.
        if (!held_button_) {
            return;
        }
        out_.emplace_back(
            MouseEvent{.action = MouseAction::Drag, .x = cx, .y = cy, .button = *held_button_});
        return;
    }
    // An ignored press leaves held_button_ unset, so the drag and release that follow a press
    // outside the screen are ignored as well.
    if (!inside || low == 3) {
        return;
    }
    // One button is tracked at a time; pressing a second one replaces the first.
    held_button_ = low;
    int clicks = 1;
    // A double click needs the same button in the same cell within kDoubleClickTime. was_double
    // keeps a third quick press from pairing with the second, so the counts run 1, 2, 1, 2.
    if (last_press_ && !last_press_->was_double && last_press_->button == low &&
        last_press_->x == x && last_press_->y == y && now_ - last_press_->at <= kDoubleClickTime) {
        clicks = 2;
    }
    last_press_ = LastPress{.button = low, .x = x, .y = y, .at = now_, .was_double = clicks == 2};
    out_.emplace_back(
        MouseEvent{.action = MouseAction::Press, .x = x, .y = y, .button = low, .clicks = clicks});
}

}  // namespace runtime
