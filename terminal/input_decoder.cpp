/*
 * Decodes terminal input one byte at a time as a state machine: feed() hands each byte to the
 * handler of the current state, and finished keys, mouse reports and pastes gather in out_ until
 * feed() or flush() moves them out. Time enters only as the `now` of these two calls; silence is
 * measured from the last byte. Handlers settle state_ before they pass a byte on or finish a
 * sequence, since what they call may enter a new state. alt_ carries an ESC over to the key after
 * it.
 */
#include "terminal/input_decoder.h"

#include <algorithm>

#include "base/codepage.h"
#include "terminal/input_sequences.h"
#include "terminal/key_sequences.h"

namespace runtime::terminal {
namespace {

// Longer parameter strings are no sequence any terminal sends.
constexpr std::size_t kMaxParams = 32;

// Takes ECMA-48's intermediate bytes (0x20 to 0x2F) along with its parameter bytes (0x30 to 0x3F).
// Both land in params_, and SequenceNumbers::parse() later refuses a text with intermediates in
// it.
bool is_parameter_byte(std::uint8_t b) {
    return b >= 0x20 && b <= 0x3F;
}

bool is_final_byte(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

bool is_c1_control(char32_t code) {
    return code >= input::kFirstC1 && code <= input::kLastC1;
}

// rxvt ends its shifted editing keys (ESC [ 3 $) with an intermediate byte
// where a final should come; their parameter is one number. A reply such as
// DECRPM (ESC [ ? 2026 ; 2 $ y) goes on to its final.
bool ends_rxvt_key(std::uint8_t b, std::string_view params) {
    // With "3" collected the $ ends the key. With "?2026;2" the ? fails the digit test, so $ is
    // collected and y becomes the final; ending at $ would let the y through as a typed key.
    return b == input::kRxvtShift && !params.empty() &&
           std::ranges::all_of(params, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<Event> InputDecoder::feed(std::string_view bytes, TimePoint now) {
    // Runs before the new bytes and against the time of the previous one: an ESC whose 25 ms are
    // over becomes the Esc key here instead of joining what has just arrived. It also sets now_
    // for the loop.
    out_ = flush(now);
    for (char c : bytes) {
        byte(static_cast<std::uint8_t>(c));
    }
    return std::move(out_);
}

std::vector<Event> InputDecoder::flush(TimePoint now) {
    now_ = now;
    out_.clear();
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
            if (waited >= kPasteTimeout) {
                finish_paste();
            }
            break;
        case State::Csi:
        case State::Ss3:
            if (waited >= kEscapeTimeout) {
                time_out_introducer();
            }
            break;
        case State::String:
            // The short wait is for ESC ] and the like with nothing after them, which may be
            // Alt+]. A string that has a body, or that a C1 control opened, gets the full second.
            if (!string_body_ && escaped_ && waited >= kEscapeTimeout) {
                time_out_introducer();
            } else if (waited >= kControlStringTimeout) {
                time_out_string();
            }
            break;
        case State::StringEsc:
            // ESC ] ESC and then silence were two key presses: Alt+] and Esc, in that order.
            if (!string_body_ && escaped_ && waited >= kEscapeTimeout) {
                time_out_introducer();
                key(KeyEvent{.key = Key::Escape});
            } else if (waited >= kControlStringTimeout) {
                time_out_string();
            }
            break;
        case State::LinuxFkey:
        case State::X10Mouse:
        case State::Utf8:
            // A partial character, mouse report or Linux function key stands for no key, so it
            // goes without an event.
            if (waited >= kEscapeTimeout) {
                state_ = State::Ground;
                alt_ = false;
            }
            break;
    }
    return std::move(out_);
}

std::optional<InputDecoder::TimePoint> InputDecoder::deadline() const {
    switch (state_) {
        case State::Ground:
            return std::nullopt;
        case State::Paste:
            return last_byte_ + kPasteTimeout;
        case State::String:
        case State::StringEsc:
            // The same choice as in flush(). The two must agree, or the caller wakes with nothing
            // to do or lets a key wait too long.
            return last_byte_ +
                   (string_body_ || !escaped_ ? kControlStringTimeout : kEscapeTimeout);
        default:
            return last_byte_ + kEscapeTimeout;
    }
}

// The remaining members may keep old values: utf8_, x10_, introducer_ and the string flags are set
// anew on entering the states that read them, and flush() clears out_.
void InputDecoder::reset() {
    state_ = State::Ground;
    alt_ = false;
    params_.clear();
    params_overflow_ = false;
    paste_.clear();
    mouse_.reset();
}

void InputDecoder::start(State state) {
    state_ = state;
    params_.clear();
    params_overflow_ = false;
}

void InputDecoder::byte(std::uint8_t b) {
    // All bytes of one feed() share its time, so no time-out can fall between them.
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
            linux_function_key(b);
            break;
        case State::X10Mouse:
            x10_mouse(b);
            break;
        case State::Utf8:
            utf8(b);
            break;
        case State::Paste:
            paste(b);
            break;
        case State::String:
            control_string(b);
            break;
        case State::StringEsc:
            string_escape(b);
            break;
    }
}

void InputDecoder::ground(std::uint8_t b) {
    if (b == input::kEscape) {
        start(State::Escape);
    } else if (b >= 0x20 && b < 0x7F) {
        key(KeyEvent{.key = Key::Character, .ch = b});
    } else if (auto control = control_byte_key(b)) {
        key(*control);
    } else if (is_c1_control(b)) {
        // A raw byte from 0x80 to 0x9F cannot start a UTF-8 character, so in Ground it can only be
        // a C1 control. As a continuation byte it goes to utf8() instead.
        c1_control(b);
    } else if (b >= 0x80 && utf8_.start(b) == Utf8Stepper::Result::Pending) {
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
            // Must come before character(): a decoded U+009B enters Csi there, and setting Ground
            // afterwards would lose that.
            state_ = State::Ground;
            character(utf8_.value());
            return;
        case Utf8Stepper::Result::Invalid:
            state_ = State::Ground;
            alt_ = false;
            // 0xC3 followed by "a" drops the broken character but keeps the "a". A continuation
            // byte is dropped along with the character.
            if ((b & 0xC0) != 0x80) {
                ground(b);  // the byte starts something new
            }
            return;
    }
}

// é (U+00E9) becomes 0x82, for example. Results below 0x20 and 0x7F are dropped, so a Character
// key made here carries no control code.
void InputDecoder::character(char32_t ch) {
    if (is_c1_control(ch)) {
        c1_control(ch);
    } else if (auto byte = base::unicode_to_cp850(ch); byte && *byte >= 0x20 && *byte != 0x7F) {
        key(KeyEvent{.key = Key::Character, .ch = *byte});
    } else {
        alt_ = false;
    }
}

// Subtracting 0x40 gives the byte that would follow ESC: 0x9B - 0x40 = 0x5B, the [. Passing false
// for `escaped` keeps a time-out from turning the introducer into an Alt key.
void InputDecoder::c1_control(char32_t code) {
    // The C1 forms of the introducers; any other C1 control is dropped.
    if (!introduce(static_cast<std::uint8_t>(code - input::kC1Offset), false)) {
        alt_ = false;
    }
}

// When it returns false nothing has changed, and the caller may read the byte as something else.
// start() empties params_ for strings too, which lets time_out_introducer() recognise their
// introducers as bare.
bool InputDecoder::introduce(std::uint8_t introducer, bool escaped) {
    switch (introducer) {
        case input::kCsi:
            start(State::Csi);
            break;
        case input::kSs3:
            start(State::Ss3);
            break;
        case input::kOsc:
        case input::kDcs:
        case input::kApc:
        case input::kPm:
        case input::kSos:
            start(State::String);
            string_body_ = false;
            string_character_ = false;
            break;
        default:
            return false;
    }
    introducer_ = introducer;
    escaped_ = escaped;
    alt_ = false;
    return true;
}

void InputDecoder::escape(std::uint8_t b) {
    if (introduce(b, true)) {
        return;
    }
    switch (b) {
        case input::kEscape:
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
            // alt_ survives the Utf8 state, so ESC 0xC3 0xA9 gives Alt+é once the character is
            // complete.
            alt_ = true;
            ground(b);
            return;
    }
}

void InputDecoder::time_out_introducer() {
    // ESC and an introducer ([, O, ], P, _, ^, X) and nothing more: Alt with
    // that key. A C1 introducer alone is nothing.
    const bool bare = params_.empty() && !params_overflow_;
    state_ = State::Ground;
    // ESC [ and silence gives Alt+[, while ESC [ 1 ; and silence gives nothing.
    if (bare && escaped_) {
        alt_ = true;
        ground(introducer_);
    }
    alt_ = false;
}

void InputDecoder::time_out_string() {
    state_ = State::Ground;
    alt_ = false;
}

void InputDecoder::control_sequence(std::uint8_t b) {
    // M and [ have these meanings only directly after the introducer. After parameters M is a
    // final, as in urxvt's ESC [ 32 ; 10 ; 5 M.
    if (params_.empty() && !params_overflow_) {
        if (b == input::kX10Mouse) {
            state_ = State::X10Mouse;
            x10_.clear();
            return;
        }
        if (b == input::kLinuxFunctionKey) {
            state_ = State::LinuxFkey;
            return;
        }
    }
    const bool rxvt_shifted = ends_rxvt_key(b, params_);
    if (is_parameter_byte(b) && !rxvt_shifted) {
        collect_parameter(b);
    } else if (is_final_byte(b) || rxvt_shifted) {
        state_ = State::Ground;
        finish_csi(b);
    } else {
        drop_sequence(b);
    }
}

void InputDecoder::single_shift(std::uint8_t b) {
    if (is_parameter_byte(b)) {
        collect_parameter(b);
    } else if (is_final_byte(b)) {
        state_ = State::Ground;
        finish_ss3(b);
    } else {
        drop_sequence(b);
    }
}

void InputDecoder::linux_function_key(std::uint8_t b) {
    // F1-F5 have no use here; the letter ends the sequence.
    state_ = State::Ground;
    // The letter is swallowed so that it does not show up as typed. A control byte, an ESC above
    // all, or one from 0x7F up cannot be that letter and is read afresh.
    if (b < 0x20 || b >= 0x7F) {
        ground(b);
    }
}

void InputDecoder::x10_mouse(std::uint8_t b) {
    // The three bytes are taken whatever their values, so an ESC or C1 byte among them starts
    // nothing.
    x10_ += static_cast<char>(b);
    if (x10_.size() < 3) {
        return;
    }
    // Button code, column and row, each as a byte 32 above its value.
    state_ = State::Ground;
    // The cast keeps bytes from 0x80 up positive where char is signed. Bytes 0x20 0x2A 0x25 give
    // code 0, column 10, row 5.
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(x10_[i]) - 32; };
    const int code = at(0);
    mouse(code, at(1), at(2), is_legacy_release(code));
}

void InputDecoder::collect_parameter(std::uint8_t b) {
    if (params_.size() < kMaxParams) {
        params_ += static_cast<char>(b);
    } else {
        // The bytes past the cap are still consumed up to the final, which then produces no event;
        // stopping early would turn the rest into typed keys.
        params_overflow_ = true;
    }
}

void InputDecoder::drop_sequence(std::uint8_t b) {
    // A broken sequence: drop it; the byte starts afresh.
    state_ = State::Ground;
    alt_ = false;
    ground(b);
}

void InputDecoder::finish_csi(std::uint8_t final_byte) {
    alt_ = false;
    if (params_overflow_) {
        return;
    }
    // Has to precede parse(), which returns nothing for a text with < in it.
    if (!params_.empty() && params_.front() == input::kSgrMouse) {
        finish_sgr_mouse(final_byte);
        return;
    }
    auto numbers = SequenceNumbers::parse(params_);
    if (!numbers) {
        return;  // private or intermediate bytes: nothing we asked for
    }
    // Omitted numbers count as 1, so ESC [ A is a plain Up. In ESC [ 1 ; 5 A the 5 gives bits 5 -
    // 1 = 4, xterm's Ctrl.
    const int first = numbers->at(0, 1);
    const int modifiers = modifier_bits(numbers->at(1, 1));
    switch (final_byte) {
        case input::kEditingKey:
        case input::kRxvtShift:
        case input::kRxvtCtrl:
        case input::kRxvtShiftCtrl:
            finish_tilde(final_byte, first, modifiers);
            return;
        case input::kBackTab:
            key(modified_key(Key::BackTab, modifiers | modifier_bit::kShift));
            return;
        case input::kUrxvtMouse:
            if (numbers->size() == 3) {
                // Only the button code is 32 too high here; column and row are plain numbers.
                const int code = numbers->at(0, 0) - 32;
                mouse(code, numbers->at(1, 0), numbers->at(2, 0), is_legacy_release(code));
            }
            return;
        default:
            break;
    }
    if (auto k = cursor_key(final_byte)) {
        key(modified_key(*k, modifiers));
    } else if (auto arrow = rxvt_arrow(final_byte)) {
        key(modified_key(*arrow, modifier_bit::kShift));
    }
}

void InputDecoder::finish_sgr_mouse(std::uint8_t final_byte) {
    auto numbers = SequenceNumbers::parse(std::string_view(params_).substr(1));
    const bool release = final_byte == input::kSgrRelease;
    if (numbers && numbers->size() == 3 && (final_byte == input::kSgrPress || release)) {
        mouse(numbers->at(0, 0), numbers->at(1, 0), numbers->at(2, 0), release);
    }
}

void InputDecoder::finish_tilde(std::uint8_t final_byte, int code, int modifiers) {
    // Paste replaces the Ground that control_sequence() set before finishing, so the next byte
    // already belongs to the pasted text.
    if (code == input::kPasteStart) {
        state_ = State::Paste;
        paste_.clear();
        return;
    }
    // rxvt marks Shift with $, Ctrl with ^, both with @.
    if (final_byte == input::kRxvtShift || final_byte == input::kRxvtShiftCtrl) {
        modifiers |= modifier_bit::kShift;
    }
    if (final_byte == input::kRxvtCtrl || final_byte == input::kRxvtShiftCtrl) {
        modifiers |= modifier_bit::kCtrl;
    }
    if (auto k = tilde_key(code)) {
        key(modified_key(*k, modifiers));
    }
}

// A lone number is the modifier here, unlike after ESC [, where it comes second. The lower-case
// arrows mean Ctrl in this form and Shift in the CSI form.
void InputDecoder::finish_ss3(std::uint8_t final_byte) {
    alt_ = false;
    if (params_overflow_) {
        return;
    }
    auto numbers = SequenceNumbers::parse(params_);
    if (!numbers) {
        return;
    }
    // ESC O 5 A (old xterm) or ESC O 1 ; 5 A.
    const int modifiers =
        modifier_bits(numbers->size() > 1 ? numbers->at(1, 1) : numbers->at(0, 1));
    if (final_byte == input::kKeypadEnter) {
        key(modified_key(Key::Enter, modifiers));
    } else if (auto k = cursor_key(final_byte)) {
        key(modified_key(*k, modifiers));
    } else if (auto arrow = rxvt_arrow(final_byte)) {
        key(modified_key(*arrow, modifier_bit::kCtrl));
    }
}

// Every byte goes to paste_ until take() returns true, so an ESC or a newline in pasted text makes
// no key event.
void InputDecoder::paste(std::uint8_t b) {
    if (paste_.take(b)) {
        finish_paste();
    }
}

void InputDecoder::control_string(std::uint8_t b) {
    // Continuation bytes may equal 0x9C: Ü is 0xC3 0x9C, and its second byte must not end the
    // string. The terminator in UTF-8 is 0xC2 0x9C, recognised by its decoded value.
    if (string_character_) {
        switch (utf8_.next(b)) {
            case Utf8Stepper::Result::Pending:
                return;
            case Utf8Stepper::Result::Done:
                string_character_ = false;
                if (utf8_.value() == input::kC1Offset + input::kStringTerminator) {
                    state_ = State::Ground;  // ST as U+009C
                }
                return;
            case Utf8Stepper::Result::Invalid:
                string_character_ = false;
                if ((b & 0xC0) == 0x80) {
                    return;
                }
                break;  // the byte starts something new
        }
    }
    if (b == input::kEscape) {
        state_ = State::StringEsc;
        return;
    }
    // Set only after the ESC test, so an ESC right behind the introducer leaves it false and
    // string_escape() can still read Alt with the introducer's key.
    string_body_ = true;
    if (b == input::kC1Offset + input::kStringTerminator ||
        (b == input::kBell && introducer_ == input::kOsc)) {
        state_ = State::Ground;
    } else if (b >= 0x80 && utf8_.start(b) == Utf8Stepper::Result::Pending) {
        string_character_ = true;
    }
}

void InputDecoder::string_escape(std::uint8_t b) {
    if (b == input::kStringTerminator) {
        state_ = State::Ground;
        return;
    }
    // Anything else ends the string unfinished, and the ESC starts what
    // follows: ESC ] ESC x is Alt+] and Alt+x. Inside a string a second ESC
    // starts afresh, the first having only ended the string.
    const bool alt_key = !string_body_ && escaped_;
    // Evaluated before time_out_introducer() emits the Alt key. ESC ] ESC ESC then goes on to
    // escape(), which reports the third ESC as the Esc key; after a string body no such key is
    // reported.
    if (alt_key) {
        time_out_introducer();
    } else if (b == input::kEscape) {
        start(State::Escape);
        return;
    }
    state_ = State::Escape;
    escape(b);
}

void InputDecoder::finish_paste() {
    state_ = State::Ground;
    // An empty paste makes no event.
    if (std::string text = paste_.finish(); !text.empty()) {
        out_.emplace_back(PasteEvent{std::move(text)});
    }
}

// Clearing alt_ here limits an ESC to one key. A key whose own modifiers already hold Alt keeps
// it.
void InputDecoder::key(KeyEvent k) {
    if (alt_) {
        k.alt = true;
        alt_ = false;
    }
    out_.emplace_back(k);
}

void InputDecoder::mouse(int code, int column, int row, bool release) {
    if (auto event = mouse_.report(code, column, row, release, now_)) {
        out_.emplace_back(*event);
    }
}

}  // namespace runtime::terminal
