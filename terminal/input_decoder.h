#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/event.h"
#include "terminal/bracketed_paste.h"
#include "terminal/mouse_tracker.h"
#include "terminal/utf8_stepper.h"

namespace runtime::terminal {

// Turns the bytes a terminal sends into key, mouse and paste events. A pure
// push parser: bytes go in with the time they arrived, events come out; the
// caller reads the terminal and keeps the clock. A lone Esc cannot be told
// from the start of a sequence until a little time has passed, so the caller
// calls flush() once deadline() has come.
//
// Understood: UTF-8 text (turned into code page 850; characters it lacks are
// dropped), the xterm, VT220, rxvt and Linux console key sequences with CSI
// modifiers, SGR (1006) and X10/1000 mouse reports and bracketed paste.
// Anything else is dropped whole: a control sequence with a final it does not
// know, a control string (OSC, DCS, APC, PM, SOS) read to its end, each also
// in its C1 form. No byte sequence makes it wait for more than its time-outs.
class InputDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // How long an Esc waits for the rest of a sequence before it counts as
    // the Esc key (or, when part of a sequence came, before that is dropped).
    static constexpr std::chrono::milliseconds kEscapeTimeout{25};
    static constexpr auto kDoubleClickTime = MouseTracker::kDoubleClickTime;
    // A bracketed paste whose end marker never comes is delivered after this
    // much silence.
    static constexpr std::chrono::milliseconds kPasteTimeout{1000};
    static constexpr std::size_t kMaxPasteBytes = BracketedPaste::kMaxBytes;
    // A control string whose end never comes is dropped after this much
    // silence; an ESC that starts something else ends it at once.
    static constexpr std::chrono::milliseconds kControlStringTimeout{1000};

    // Decodes bytes that arrived at `now`.
    std::vector<Event> feed(std::string_view bytes, TimePoint now);
    // Completes or drops a waiting sequence whose time is up.
    std::vector<Event> flush(TimePoint now);
    // When flush() has something to do, if anything waits.
    std::optional<TimePoint> deadline() const;
    // Forgets partial sequences and the held mouse button (after the terminal
    // was handed to another program).
    void reset();
    // Where the screen's cell (0, 0) stands on the terminal (0-based), which
    // mouse reports are translated by.
    void set_mouse_origin(Point origin) { mouse_.set_origin(origin); }

  private:
    enum class State {
        Ground,
        Escape,     // after ESC
        Csi,        // after ESC [
        Ss3,        // after ESC O
        LinuxFkey,  // after ESC [ [ (Linux console F1-F5)
        X10Mouse,   // after ESC [ M, three raw bytes follow
        Utf8,       // inside a multi-byte character
        Paste,      // between ESC [ 200 ~ and ESC [ 201 ~
        String,     // inside a control string, until its terminator
        StringEsc,  // after an ESC inside a control string
    };

    void byte(std::uint8_t b);
    void ground(std::uint8_t b);
    void escape(std::uint8_t b);
    void control_sequence(std::uint8_t b);
    void single_shift(std::uint8_t b);
    void linux_function_key(std::uint8_t b);
    void x10_mouse(std::uint8_t b);
    void utf8(std::uint8_t b);
    void paste(std::uint8_t b);
    void control_string(std::uint8_t b);
    void string_escape(std::uint8_t b);
    void c1_control(char32_t code);
    bool introduce(std::uint8_t introducer, bool escaped);
    void collect_parameter(std::uint8_t b);
    void drop_sequence(std::uint8_t b);
    void time_out_introducer();
    void time_out_string();
    void finish_csi(std::uint8_t final_byte);
    void finish_sgr_mouse(std::uint8_t final_byte);
    void finish_tilde(std::uint8_t final_byte, int code, int modifiers);
    void finish_ss3(std::uint8_t final_byte);
    void finish_paste();
    void character(char32_t ch);
    void key(KeyEvent key);
    void mouse(int code, int column, int row, bool release);
    void start(State state);

    State state_ = State::Ground;
    TimePoint now_{};  // when the bytes being decoded arrived
    TimePoint last_byte_{};
    bool alt_ = false;  // an ESC came before the current key
    // What opened the sequence or string being read: its byte after ESC, and
    // whether ESC came (alone it is then Alt with that byte) or a C1 control.
    std::uint8_t introducer_ = 0;
    bool escaped_ = false;
    // Inside a control string: whether anything came after its introducer,
    // and whether a multi-byte character is part-way (whose continuation
    // bytes are no C1 controls).
    bool string_body_ = false;
    bool string_character_ = false;

    // Sequence parameters: the text between the introducer and the final byte.
    std::string params_;
    bool params_overflow_ = false;

    Utf8Stepper utf8_;
    std::string x10_;  // the raw bytes of an X10 mouse report so far
    BracketedPaste paste_;
    MouseTracker mouse_;

    std::vector<Event> out_;
};

}  // namespace runtime::terminal
