/*
 * Feeds bytes as a terminal sends them to InputDecoder and compares the key, mouse and paste
 * events that come out. Most cases stand in tables run through decode(), which gives the bytes in
 * one read and then flushes long after, so a table shows the final result once nothing is pending.
 * The single tests drive feed(), flush() and deadline() themselves, because their outcome depends
 * on how bytes are split and when they arrive. Times are passed in as values, so no test sleeps.
 */
#include "terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "screen/screen_buffer.h"

namespace runtime {

// Readable failure messages for events.
void PrintTo(const KeyEvent& e, std::ostream* os) {
    *os << "Key(" << static_cast<int>(e.key) << " ch=" << int{e.ch} << (e.alt ? " alt" : "")
        << (e.ctrl ? " ctrl" : "") << (e.shift ? " shift" : "") << ")";
}
// GoogleTest finds PrintTo through the argument's type, so these overloads stand in namespace
// runtime and outside the unnamed namespace below.
void PrintTo(const MouseEvent& e, std::ostream* os) {
    *os << "Mouse(" << static_cast<int>(e.action) << " " << e.x << "," << e.y
        << " button=" << e.button << " clicks=" << e.clicks << ")";
}
// Only the first 40 bytes are printed, since some tests paste 100,000 bytes and more; the size
// still tells two long pastes of different length apart.
void PrintTo(const PasteEvent& e, std::ostream* os) {
    *os << "Paste(" << e.text.size() << " bytes: " << e.text.substr(0, 40) << ")";
}

}  // namespace runtime

namespace runtime::terminal {

namespace {

using namespace std::chrono_literals;
using Events = std::vector<Event>;

// A zero time point from which the tests count; they use it only with offsets added, so its own
// value does not matter.
const InputDecoder::TimePoint kStart{};

// Expects a plain character: the fields not named keep their defaults, so an unexpected modifier
// makes the comparison fail.
Event ch(char c) {
    return KeyEvent{.key = Key::Character, .ch = static_cast<std::uint8_t>(c)};
}
// Takes the CP850 byte itself, for characters whose input is UTF-8: "\xc3\xa9" arrives as
// cp(0x82).
Event cp(std::uint8_t byte) {
    return KeyEvent{.key = Key::Character, .ch = byte};
}
Event key(Key k) {
    return KeyEvent{.key = k};
}
Event alt(char c) {
    return KeyEvent{.key = Key::Character, .ch = static_cast<std::uint8_t>(c), .alt = true};
}
// The flags come in the order alt, ctrl, shift. The underscore keeps alt_ from hiding the function
// alt above.
Event mod(Key k, bool alt_, bool ctrl, bool shift) {
    return KeyEvent{.key = k, .alt = alt_, .ctrl = ctrl, .shift = shift};
}
// Cells are 0-based; button 0 is left, 1 middle, 2 right. Events are compared whole, so the
// default of one click also has to hold for releases, drags and wheel turns.
Event mouse(MouseAction action, int x, int y, int button = 0, int clicks = 1) {
    return MouseEvent{.action = action, .x = x, .y = y, .button = button, .clicks = clicks};
}
Event paste(std::string text) {
    return PasteEvent{std::move(text)};
}

// Everything the bytes give once every time-out has passed.
Events decode(std::string_view bytes) {
    InputDecoder decoder;
    Events events = decoder.feed(bytes, kStart);
    // Ten seconds lie beyond the escape, control string and paste time-outs, so a lone ESC or an
    // unended paste is settled here and its events follow those of the feed.
    for (Event& e : decoder.flush(kStart + 10s)) {
        events.push_back(std::move(e));
    }
    return events;
}

// An X10/1000 mouse report for a 0-based cell.
std::string x10(int code, int x, int y) {
    // Each value travels as one byte with 32 added, and coordinates count from 1, hence 33. x10(0,
    // 9, 4) ends in a blank, '*' (42) and '%' (37).
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(33 + x) +
           static_cast<char>(33 + y);
}

struct Case {
    // Becomes part of the GoogleTest name, so it may hold only letters, digits and underscores and
    // must be unique within its suite.
    const char* name;
    std::string bytes;
    Events expected;
};

std::string case_name(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class DecodesBytes : public testing::TestWithParam<Case> {};

TEST_P(DecodesBytes, ToEvents) {
    EXPECT_EQ(decode(GetParam().bytes), GetParam().expected);
}

// Characters arrive as UTF-8 and leave as CP850; one that CP850 lacks, such as the euro sign,
// gives no event. A malformed sequence loses its own bytes but not the one that broke it: in
// "\xc3(" the bracket is still typed. Control bytes 0x01 to 0x1a can stand for Ctrl with a letter,
// byte plus 0x60, so 0x1a is 'z'. Some literals are split because a hex escape would take a
// following 'a' or 'b' as another digit, and the NUL case needs an explicit length.
INSTANTIATE_TEST_SUITE_P(
    Text, DecodesBytes,
    testing::Values(Case{"ascii", "aZ ~", {ch('a'), ch('Z'), ch(' '), ch('~')}},
                    Case{"latin_letter_to_cp850", "\xc3\xa9\xc3\x87", {cp(0x82), cp(0x80)}},
                    Case{"box_line_to_cp850", "\xe2\x94\x80", {cp(0xC4)}},
                    Case{"character_cp850_lacks_is_dropped",
                         "a\xe2\x82\xac"
                         "b",
                         {ch('a'), ch('b')}},
                    Case{"four_byte_character_is_dropped", "\xf0\x9f\x98\x80x", {ch('x')}},
                    Case{"broken_utf8_keeps_following_byte", "\xc3(", {ch('(')}},
                    Case{"stray_continuation_bytes",
                         "\x80\xbf"
                         "a",
                         {ch('a')}},
                    Case{"overlong_forms",
                         "\xc0\x80\xe0\x80\x80"
                         "a",
                         {ch('a')}},
                    Case{"surrogate",
                         "\xed\xa0\x80"
                         "a",
                         {ch('a')}},
                    Case{"utf8_cut_by_escape", "\xc3\x1b[A", {key(Key::Up)}},
                    Case{"ctrl_letter",
                         "\x01\x1a",
                         {KeyEvent{.key = Key::Character, .ch = 'a', .ctrl = true},
                          KeyEvent{.key = Key::Character, .ch = 'z', .ctrl = true}}},
                    Case{"nul_and_other_controls_dropped",
                         std::string("\0\x1c\x1d\x1e\x1f", 5) + "a",
                         {ch('a')}}),
    case_name);

// The modifier parameter is one more than a sum of bits: 1 shift, 2 alt, 4 ctrl, 8 meta, which
// counts as alt. So 5 is Ctrl, 9 is Alt and 8 is all three. rxvt marks modifiers by the last byte
// instead: '$' is Shift, '^' is Ctrl, a lower-case arrow letter is Shift after "ESC [" and Ctrl
// after "ESC O". ESC followed by a lone '[' or 'O' is Alt with that character once the time-out
// shows that no sequence follows.
INSTANTIATE_TEST_SUITE_P(
    Keys, DecodesBytes,
    testing::Values(
        // A lone LF is Ctrl+Enter (and Ctrl+J), never a plain Enter.
        Case{"enter_cr_and_ctrl_enter_lf",
             "\r\n\r",
             {key(Key::Enter), mod(Key::Enter, false, true, false), key(Key::Enter)}},
        Case{"alt_ctrl_enter", "\x1b\n", {mod(Key::Enter, true, true, false)}},
        Case{"tab", "\t", {key(Key::Tab)}},
        Case{"backspace_del_and_bs", "\x7f\x08", {key(Key::Backspace), key(Key::Backspace)}},
        Case{"shift_tab", "\x1b[Z", {mod(Key::BackTab, false, false, true)}},
        Case{"linux_console_meta_tab", "\x1b\t", {mod(Key::BackTab, false, false, true)}},
        Case{"csi_arrows",
             "\x1b[A\x1b[B\x1b[C\x1b[D",
             {key(Key::Up), key(Key::Down), key(Key::Right), key(Key::Left)}},
        Case{"ss3_arrows",
             "\x1bOA\x1bOB\x1bOC\x1bOD",
             {key(Key::Up), key(Key::Down), key(Key::Right), key(Key::Left)}},
        Case{"home_end_every_dialect",
             "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
             {key(Key::Home), key(Key::End), key(Key::Home), key(Key::End), key(Key::Home),
              key(Key::End), key(Key::Home), key(Key::End)}},
        Case{"editing_keys",
             "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
             {key(Key::Insert), key(Key::Delete), key(Key::PageUp), key(Key::PageDown)}},
        Case{"csi_modifiers",
             "\x1b[1;5A\x1b[1;2D\x1b[3;3~\x1b[1;9C\x1b[1;8H",
             {mod(Key::Up, false, true, false), mod(Key::Left, false, false, true),
              mod(Key::Delete, true, false, false), mod(Key::Right, true, false, false),
              mod(Key::Home, true, true, true)}},
        Case{"ss3_modifiers",
             "\x1bO5C\x1bO1;2A",
             {mod(Key::Right, false, true, false), mod(Key::Up, false, false, true)}},
        Case{"rxvt_modified_keys",
             "\x1b[a\x1bOd\x1b[3$\x1b[5^",
             {mod(Key::Up, false, false, true), mod(Key::Left, false, true, false),
              mod(Key::Delete, false, false, true), mod(Key::PageUp, false, true, false)}},
        Case{"keypad_enter", "\x1bOM", {key(Key::Enter)}},
        Case{"alt_letter", "\x1bx\x1bQ", {alt('x'), alt('Q')}},
        Case{"alt_accented_letter",
             "\x1b\xc3\xa9",
             {KeyEvent{.key = Key::Character, .ch = 0x82, .alt = true}}},
        Case{"alt_enter", "\x1b\r", {mod(Key::Enter, true, false, false)}},
        Case{"alt_bracket_after_timeout", "\x1b[", {alt('[')}},
        Case{"alt_o_after_timeout", "\x1bO", {alt('O')}},
        Case{"double_escape", "\x1b\x1b", {key(Key::Escape), key(Key::Escape)}},
        Case{"escape_then_sequence", "\x1b\x1b[B", {key(Key::Escape), key(Key::Down)}},
        Case{"function_keys_dropped", "\x1bOP\x1b[15~\x1b[[A\x1b[[Ea", {ch('a')}},
        Case{"focus_and_answers_dropped",
             "\x1b[I\x1b[O\x1b[?1;2c\x1b[>0;276;0c"
             "b",
             {ch('b')}}),
    case_name);

// A byte that cannot belong to the sequence abandons it and is then read for itself: after "ESC [
// 12", CR is still Enter. A sequence that is well formed but unknown or too long is consumed up to
// its final byte, so none of its digits arrive as typed characters. Numbers too large are capped;
// the Alt and Ctrl expected in the last case follow from the capped modifier, so another cap may
// change that expectation.
INSTANTIATE_TEST_SUITE_P(
    BrokenInput, DecodesBytes,
    testing::Values(
        Case{"escape_interrupts_sequence", "\x1b[1;\x1b[A", {key(Key::Up)}},
        Case{"control_byte_interrupts_sequence", "\x1b[12\rq", {key(Key::Enter), ch('q')}},
        Case{"high_byte_interrupts_sequence", "\x1b[3\xc3\xa9", {cp(0x82)}},
        Case{"unknown_final", "\x1b[99qx", {ch('x')}},
        Case{"overlong_parameters_swallowed_whole",
             "\x1b[" + std::string(500, '1') + "Az",
             {ch('z')}},
        Case{"intermediate_bytes", "\x1b[1 qz", {ch('z')}},
        Case{"truncated_at_end", "\x1b[1;5", {}}, Case{"truncated_mouse_report", "\x1b[<0;10", {}},
        Case{"truncated_x10_report", "\x1b[M !", {}},
        Case{"stray_paste_end", "\x1b[201~a", {ch('a')}},
        Case{"huge_number_saturates",
             "\x1b[99999999999999999999~\x1b[1;99999999999Aq",
             {mod(Key::Up, true, true, false), ch('q')}}),
    case_name);

// SGR reports read code;column;row from 1, with M for a press and m for a release, so "0;10;5M" is
// a left press on cell (9, 4). In the code, 32 marks motion, 64 the wheel, and 3 in the low bits
// names no button, in which case the held one is used: 35 after a right press drags with button 2.
// The 1015 form adds 32 to the code, as X10 does. X10 coordinates are raw bytes, so an ESC among
// them must be consumed with the report and not start a sequence.
INSTANTIATE_TEST_SUITE_P(
    Mouse, DecodesBytes,
    testing::Values(
        Case{"sgr_press_release",
             "\x1b[<0;10;5M\x1b[<0;10;5m",
             {mouse(MouseAction::Press, 9, 4), mouse(MouseAction::Release, 9, 4)}},
        Case{"sgr_right_and_middle",
             "\x1b[<2;1;1M\x1b[<2;1;1m\x1b[<1;80;25M\x1b[<1;80;25m",
             {mouse(MouseAction::Press, 0, 0, 2), mouse(MouseAction::Release, 0, 0, 2),
              mouse(MouseAction::Press, 79, 24, 1), mouse(MouseAction::Release, 79, 24, 1)}},
        Case{"sgr_drag_with_button_bit",
             "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<32;12;6M\x1b[<0;12;6m",
             {mouse(MouseAction::Press, 9, 4), mouse(MouseAction::Drag, 10, 4),
              mouse(MouseAction::Drag, 11, 5), mouse(MouseAction::Release, 11, 5)}},
        Case{"drag_without_button_bit_uses_held_button",
             "\x1b[<2;10;5M\x1b[<35;11;5M\x1b[<3;11;5m",
             {mouse(MouseAction::Press, 9, 4, 2), mouse(MouseAction::Drag, 10, 4, 2),
              mouse(MouseAction::Release, 10, 4, 2)}},
        Case{"motion_without_held_button_dropped", "\x1b[<35;11;5M\x1b[<32;11;5M", {}},
        Case{"release_without_press_dropped", "\x1b[<0;11;5m", {}},
        Case{"wheel",
             "\x1b[<64;3;4M\x1b[<65;3;4M\x1b[<66;3;4M",
             {mouse(MouseAction::WheelUp, 2, 3), mouse(MouseAction::WheelDown, 2, 3)}},
        Case{"extra_buttons_dropped", "\x1b[<128;3;4M\x1b[<129;3;4M", {}},
        Case{"press_outside_screen_dropped",
             "\x1b[<0;81;1M\x1b[<0;1;26M\x1b[<0;0;0M\x1b[<0;999999999;5M\x1b[<64;90;1M",
             {}},
        Case{"drag_and_release_off_screen_clamped",
             "\x1b[<0;10;5M\x1b[<32;200;0M\x1b[<0;99999;99999m",
             {mouse(MouseAction::Press, 9, 4), mouse(MouseAction::Drag, 79, 0),
              mouse(MouseAction::Release, 79, 24)}},
        Case{"sgr_with_wrong_field_count", "\x1b[<0;10M\x1b[<0;1;2;3Ma", {ch('a')}},
        Case{"x10_press_drag_release",
             x10(0, 9, 4) + x10(32 + 3, 10, 4) + x10(3, 10, 4),
             {mouse(MouseAction::Press, 9, 4), mouse(MouseAction::Drag, 10, 4),
              mouse(MouseAction::Release, 10, 4)}},
        Case{"x10_right_button_and_wheel",
             x10(2, 0, 0) + x10(3, 0, 0) + x10(65, 5, 5),
             {mouse(MouseAction::Press, 0, 0, 2), mouse(MouseAction::Release, 0, 0, 2),
              mouse(MouseAction::WheelDown, 5, 5)}},
        Case{"x10_coordinate_bytes_below_range", std::string("\x1b[M \x01\x01") + "a", {ch('a')}},
        Case{"x10_report_holds_escape_bytes", std::string("\x1b[M \x1b\x1b") + "a", {ch('a')}},
        Case{"urxvt_1015",
             "\x1b[32;10;5M\x1b[35;10;5M",
             {mouse(MouseAction::Press, 9, 4), mouse(MouseAction::Release, 9, 4)}}),
    case_name);

// Between "ESC [ 200 ~" and "ESC [ 201 ~" bytes are text and not keys. CR, LF and CR LF each
// become one CR LF. An ESC that does not begin the end mark is dropped like other control bytes,
// while what follows it stays: "x ESC [ A y" gives "x[Ay". The cut-off "ESC [ 201" before the real
// end mark checks that a partial match is given back as text and the search starts again at the
// next ESC.
INSTANTIATE_TEST_SUITE_P(
    Paste, DecodesBytes,
    testing::Values(
        Case{"plain", "\x1b[200~hello\x1b[201~", {paste("hello")}},
        Case{"line_ends_become_cr_lf",
             "\x1b[200~a\r\nb\nc\rd\r\n\r\ne\x1b[201~",
             {paste("a\r\nb\r\nc\r\nd\r\n\r\ne")}},
        Case{"utf8_to_cp850_and_lacking_dropped",
             "\x1b[200~\xc3\xa9\xe2\x82\xac\xe2\x94\x80\x1b[201~",
             {paste("\x82\xc4")}},
        Case{"tab_becomes_blank_controls_dropped",
             "\x1b[200~a\tb\x01\x7f"
             "c\x1b[201~",
             {paste("a bc")}},
        Case{"escape_sequences_inside_stay_text",
             "\x1b[200~x\x1b[Ay\x1b[20z\x1b[201\x1b[201~",
             {paste("x[Ay[20z[201")}},
        Case{"keys_after_paste", "\x1b[200~p\x1b[201~q\r", {paste("p"), ch('q'), key(Key::Enter)}},
        Case{"empty_paste_gives_nothing", "\x1b[200~\x1b[201~a", {ch('a')}},
        Case{"unended_paste_delivered_after_timeout", "\x1b[200~abc\x1b[20", {paste("abc[20")}}),
    case_name);

// What a terminal sends that is no key, each between two typed letters: only
// the letters arrive.
struct Untyped {
    const char* name;
    std::string bytes;
};

class DropsBetweenLetters : public testing::TestWithParam<Untyped> {};

TEST_P(DropsBetweenLetters, OnlyTheLettersArrive) {
    // The 'z' shows that reading resumed exactly after the sequence: running too far would swallow
    // it, stopping early would add characters. The parentheses keep the macro from splitting its
    // arguments at the comma inside the braces.
    EXPECT_EQ(decode("a" + GetParam().bytes + "z"), (Events{ch('a'), ch('z')}));
}

// A second naming function is needed because TestParamInfo depends on the parameter's type.
std::string untyped_name(const testing::TestParamInfo<Untyped>& param) {
    return param.param.name;
}

// The strings open with ESC and one of ] P _ ^ X, with a C1 byte (0x9d, 0x90, 0x9f, 0x9e, 0x98),
// or with that C1 character in UTF-8. They end at ESC backslash, 0x9c or its UTF-8 form; BEL ends
// an OSC but is plain content in a DCS. The body's UTF-8 has to be followed, since 0x9c can also
// be the last byte of a letter.
INSTANTIATE_TEST_SUITE_P(
    ControlStrings, DropsBetweenLetters,
    testing::Values(Untyped{"osc_title_ended_by_bel", "\x1b]0;title\x07"},
                    Untyped{"osc_clipboard_ended_by_st", "\x1b]52;c;aGVsbG8gd29ybGQ=\x1b\\"},
                    Untyped{"osc_colour_reply", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
                    Untyped{"osc_colour_reply_ended_by_bel", "\x1b]10;rgb:ffff/ffff/ffff\x07"},
                    Untyped{"dcs_decrqss_reply", "\x1bP1$r0m\x1b\\"},
                    Untyped{"dcs_holds_bel_and_controls", "\x1bP>|xterm\x07\r\tx\x1b\\"},
                    Untyped{"apc", "\x1b_Gi=31;OK\x1b\\"},
                    Untyped{"pm", "\x1b^private message\x1b\\"},
                    Untyped{"sos", "\x1bXstart of string\x1b\\"},
                    Untyped{"empty_strings", "\x1b]\x1b\\\x1bP\x1b\\\x9d\x9c"},
                    Untyped{"body_with_utf8_text", "\x1b]2;caf\xc3\xa9 \xe2\x94\x80\x1b\\"},
                    // U+015C ends in the byte 0x9C, which there is no terminator.
                    Untyped{"continuation_byte_0x9c_is_no_terminator",
                            "\x1b]2;\xc5\x9c title\x1b\\"},
                    Untyped{"long_body", "\x1b]52;c;" + std::string(100000, 'Q') + "\x1b\\"},
                    Untyped{"c1_osc_ended_by_c1_st",
                            "\x9d"
                            "0;title\x9c"},
                    Untyped{"c1_dcs_ended_by_esc_backslash",
                            "\x90"
                            "1$r0m\x1b\\"},
                    Untyped{"c1_apc_pm_sos",
                            "\x9f"
                            "apc\x9c\x9e"
                            "pm\x9c\x98"
                            "sos\x9c"},
                    Untyped{"utf8_c1_osc_and_st",
                            "\xc2\x9d"
                            "0;title\xc2\x9c"},
                    Untyped{"utf8_c1_dcs_apc_pm_sos",
                            "\xc2\x90"
                            "1$r0m\xc2\x9c\xc2\x9f"
                            "a\xc2\x9c\xc2\x9e"
                            "p\xc2\x9c\xc2\x98"
                            "s\xc2\x9c"},
                    Untyped{"seven_bit_string_ended_by_c1_st", "\x1b]0;title\x9c"}),
    untyped_name);

// The '$' in "ESC [ 4;2$y" is an intermediate byte and 'y' the final one, so neither may arrive.
// It looks much like rxvt's "ESC [ 7$", which the StringIntroducersAsAltKeys cases expect to be a
// whole key that ends at the '$'.
INSTANTIATE_TEST_SUITE_P(
    Replies, DropsBetweenLetters,
    testing::Values(Untyped{"decrpm_private_mode", "\x1b[?2026;2$y"},
                    Untyped{"decrpm_ansi_mode", "\x1b[4;2$y"},
                    Untyped{"intermediate_then_final", "\x1b[2 q\x1b[0\"q"},
                    Untyped{"unknown_finals", "\x1b[12;40R\x1b[5n\x1b[1;1x"},
                    Untyped{"focus_in_and_out", "\x1b[I\x1b[O"},
                    Untyped{"device_attributes", "\x1b[?62;22c\x1b[>41;380;0c"},
                    Untyped{"c1_csi_reply", "\x9b?2026;2$y"},
                    Untyped{"c1_csi_device_attributes", "\x9b?1;2c"},
                    Untyped{"utf8_c1_csi_reply", "\xc2\x9b?2026;2$y"},
                    Untyped{"c1_ss3_function_key", "\x8fP\xc2\x8fQ"},
                    Untyped{"other_c1_controls", "\x84\x85\x8e\x9c\xc2\x85\xc2\x9c"}),
    untyped_name);

// The C1 forms of the key sequences are the same keys; alone, after their
// time-out, they are nothing (the ESC forms are Alt with the byte).
INSTANTIATE_TEST_SUITE_P(C1Keys, DecodesBytes,
                         testing::Values(Case{"c1_csi_and_ss3_arrows",
                                              "\x9b"
                                              "A\x8f"
                                              "B\xc2\x9b"
                                              "1;5C\xc2\x8f"
                                              "D",
                                              {key(Key::Up), key(Key::Down),
                                               mod(Key::Right, false, true, false),
                                               key(Key::Left)}},
                                         Case{"bare_c1_introducers_are_nothing", "\x9b", {}},
                                         Case{"bare_c1_string_is_nothing", "\x9d", {}}),
                         case_name);

// A string introducer with nothing after it is Alt with that character once the time-out has
// passed. An ESC right behind it leaves the question open until the next byte: a backslash makes
// an empty string, as in the ControlStrings cases, and anything else makes the Alt key followed by
// whatever that ESC begins. Once a body has started, the introducer is no longer a key; an ESC
// that does not end the string discards it and begins a new key, so "ti" never arrives.
INSTANTIATE_TEST_SUITE_P(
    StringIntroducersAsAltKeys, DecodesBytes,
    testing::Values(
        Case{"alt_string_introducers_after_timeout", "\x1bP", {alt('P')}},
        Case{"alt_bracket_close", "\x1b]", {alt(']')}},
        Case{"alt_x_then_escape", "\x1bX\x1b", {alt('X'), key(Key::Escape)}},
        Case{"alt_x_then_two_escapes",
             "\x1bX\x1b\x1b",
             {alt('X'), key(Key::Escape), key(Key::Escape)}},
        Case{"alt_underscore_then_key", "\x1b_\x1b[A", {alt('_'), key(Key::Up)}},
        Case{"escape_inside_string_starts_a_key", "\x1b]0;ti\x1b[Bz", {key(Key::Down), ch('z')}},
        Case{"escape_inside_string_then_alt_letter", "\x1b]0;ti\x1bq", {alt('q')}},
        Case{"two_escapes_inside_string_are_one_esc_key", "\x1b]0;ti\x1b\x1b", {key(Key::Escape)}},
        Case{"rxvt_shifted_keys_still_end_in_dollar",
             "\x1b[2$\x1b[7$y",
             {mod(Key::Insert, false, false, true), mod(Key::Home, false, false, true), ch('y')}}),
    case_name);

// A string's parts may come in reads apart; a string whose end never comes
// gives the keys back after its silence.
TEST(InputDecoder, ControlStringSplitAcrossReads) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b]11;rgb:00", kStart).empty());
    EXPECT_TRUE(decoder.feed("00/0000/0000\x1b", kStart + 200ms).empty());
    // The ESC has waited 700 ms here, far beyond the time-out of a lone ESC. Inside a string it
    // may be the first half of the terminator, so it must not turn into an Esc key.
    EXPECT_TRUE(decoder.flush(kStart + 900ms).empty());
    // The backslash completes the terminator, so it is not typed.
    EXPECT_EQ(decoder.feed("\\z", kStart + 900ms), Events{ch('z')});
}

TEST(InputDecoder, SplitIntroducerIsNoAltKey) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1bP", kStart).empty());
    // So far this may still be Alt+P, so the short time-out applies.
    ASSERT_EQ(decoder.deadline(), kStart + InputDecoder::kEscapeTimeout);
    EXPECT_TRUE(decoder.feed("1$r0m", kStart + 10ms).empty());
    // With a body the bytes are a control string: the longer time-out takes over and counts from
    // the latest read, not from the introducer.
    ASSERT_EQ(decoder.deadline(), kStart + 10ms + InputDecoder::kControlStringTimeout);
    EXPECT_EQ(decoder.feed("\x1b\\q", kStart + 20ms), Events{ch('q')});
}

TEST(InputDecoder, UnendedControlStringDroppedAfterItsSilence) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b]0;tit", kStart).empty());
    EXPECT_TRUE(decoder.feed("le", kStart + 500ms).empty());
    // Only 900 ms after the last bytes, though 1400 ms after the first: the silence is measured
    // from the latest read.
    EXPECT_TRUE(decoder.flush(kStart + 1400ms).empty());
    ASSERT_EQ(decoder.deadline(), kStart + 500ms + InputDecoder::kControlStringTimeout);
    // The string vanishes without any event, neither Alt+] nor its text as typed letters.
    EXPECT_TRUE(decoder.flush(kStart + 1500ms).empty());
    // With nothing pending there is no deadline.
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    EXPECT_EQ(decoder.feed("k", kStart + 1600ms), Events{ch('k')});
}

TEST(InputDecoder, LoneEscapeWaitsForItsTimeout) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b", kStart).empty());
    ASSERT_EQ(decoder.deadline(), kStart + InputDecoder::kEscapeTimeout);
    EXPECT_TRUE(decoder.flush(kStart + 10ms).empty());
    // A flush after 10 ms must leave the ESC pending, while one after 25 ms must deliver it, so
    // the time-out has to lie between the two.
    EXPECT_EQ(decoder.flush(kStart + 25ms), Events{key(Key::Escape)});
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// No flush comes between the two reads, so feed() itself has to apply the expired time-out before
// it looks at the new byte; otherwise this would be Alt+x.
TEST(InputDecoder, LateByteAfterEscapeIsNoAltKey) {
    InputDecoder decoder;
    decoder.feed("\x1b", kStart);
    EXPECT_EQ(decoder.feed("x", kStart + 100ms), (Events{key(Key::Escape), ch('x')}));
}

// The cuts fall after the ESC and inside the parameters, so the decoder has to keep the state and
// the digits already read from one feed to the next.
TEST(InputDecoder, SequenceSplitAcrossReadsWithinTimeout) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b", kStart).empty());
    EXPECT_TRUE(decoder.feed("[1;", kStart + 5ms).empty());
    EXPECT_EQ(decoder.feed("5C", kStart + 10ms), Events{mod(Key::Right, false, true, false)});
}

// Unlike a lone ESC, "ESC [ 1;5" stands for no key, so nothing is delivered for it. The late 'A'
// is then a letter and not the end of Ctrl+Up.
TEST(InputDecoder, PartialSequenceDroppedAfterTimeout) {
    InputDecoder decoder;
    decoder.feed("\x1b[1;5", kStart);
    EXPECT_TRUE(decoder.flush(kStart + 30ms).empty());
    EXPECT_EQ(decoder.feed("A", kStart + 40ms), Events{ch('A')});
}

// One decoder takes the presses in order, so each expected count depends on the row before it. The
// press at 400 ms comes just 100 ms after the second and still counts 1, because a double click
// uses up its pair.
TEST(InputDecoder, DoubleClickNeedsSameButtonCellAndTime) {
    struct Press {
        std::string report;
        std::chrono::milliseconds at;
        int clicks;
    };
    const std::string left = "\x1b[<0;5;5M\x1b[<0;5;5m";
    const std::vector<Press> presses = {
        {left, 0ms, 1},
        {left, 300ms, 2},                         // within 400 ms
        {left, 400ms, 1},                         // a third press starts afresh
        {left, 900ms, 1},                         // too late
        {"\x1b[<0;6;5M\x1b[<0;6;5m", 1000ms, 1},  // another cell
        {"\x1b[<2;6;5M\x1b[<2;6;5m", 1100ms, 1},  // another button
        {"\x1b[<2;6;5M\x1b[<2;6;5m", 1200ms, 2},
    };
    InputDecoder decoder;
    for (const auto& press : presses) {
        Events events = decoder.feed(press.report, kStart + press.at);
        // Each report string holds a press and its release.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(std::get<MouseEvent>(events[0]).clicks, press.clicks) << press.at.count();
    }
}

// The running alphabet makes a lost, doubled or swapped piece show up in the comparison, which
// equal letters would hide.
TEST(InputDecoder, HundredThousandCharacterPaste) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    Events events = decode("\x1b[200~" + text + "\x1b[201~");
    // The paste has to arrive as one event, however long it is.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<PasteEvent>(events[0]).text, text);
}

// Text beyond the limit is thrown away, but the end mark must still be recognised behind it.
// Otherwise the 'z' would be taken for pasted text and not for a key.
TEST(InputDecoder, OversizedPasteIsCutAndEnds) {
    std::string text(InputDecoder::kMaxPasteBytes + 1000, 'x');
    Events events = decode("\x1b[200~" + text + "\x1b[201~z");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<PasteEvent>(events[0]).text.size(), InputDecoder::kMaxPasteBytes);
    EXPECT_EQ(events[1], ch('z'));
}

TEST(InputDecoder, ResetForgetsHeldButtonAndPartialSequence) {
    InputDecoder decoder;
    // Leaves two things behind at once: the left button held down and a sequence broken off within
    // its parameters.
    decoder.feed("\x1b[<0;5;5M\x1b[1;", kStart);
    decoder.reset();
    // A drag gives an event only while a button is held, so the empty result proves that the press
    // was forgotten.
    EXPECT_TRUE(decoder.feed("\x1b[<32;6;5M", kStart).empty());
    // Were the old sequence still open, the digit would be taken as its next parameter.
    EXPECT_EQ(decoder.feed("5", kStart), Events{ch('5')});
}

// The screen in the middle of a 120 x 40 terminal, its cell (0, 0) at the
// terminal's (20, 7): reports in terminal cells become screen cells; presses
// and wheels beside the screen are dropped, drags and releases stop at its
// edge. One row short with the first row left out, the origin lies above.
TEST(InputDecoder, MouseReportsAreTakenRelativeToTheScreensOrigin) {
    InputDecoder decoder;
    decoder.set_mouse_origin({20, 7});
    // Less 1 and the origin, the reports fall on (-16, -3), again (-16, -3) for the wheel, (80,
    // 12) and (-1, 25), which lie outside the columns 0 to 79 or the rows 0 to 24.
    EXPECT_EQ(decoder.feed("\x1b[<0;5;5M\x1b[<64;5;5M\x1b[<0;101;20M\x1b[<0;20;33M", kStart),
              Events{});
    // The press hits cell (0, 0) exactly. The drag at (-16, -3) is pulled to (0, 0) and the
    // release at (99, 32) to (79, 24), so a held button still gets its release.
    EXPECT_EQ(decoder.feed("\x1b[<0;21;8M\x1b[<32;5;5M\x1b[<0;120;40m", kStart),
              (Events{mouse(MouseAction::Press, 0, 0), mouse(MouseAction::Drag, 0, 0),
                      mouse(MouseAction::Release, 79, 24)}));
    // Column 100 less 1 less 20 is 79, and row 32 less 1 less 7 is 24: the last cell still counts
    // as inside.
    EXPECT_EQ(decoder.feed("\x1b[<65;100;32M", kStart),
              Events{mouse(MouseAction::WheelDown, 79, 24)});
    // With the origin one row above the terminal, its top row shows screen row 1: 1 - 1 - (-1) =
    // 1.
    decoder.set_mouse_origin({0, -1});
    EXPECT_EQ(decoder.feed("\x1b[<0;1;1M", kStart), Events{mouse(MouseAction::Press, 0, 1)});
}

// Whatever came before, once the time-outs have passed the decoder reads
// plain keys again and nothing it returned is out of range.
TEST(InputDecoder, RecoversFromAnyGarbage) {
    // The fixed seed gives the same bytes in every run, so the round number in a failure message
    // is enough to find the input again.
    std::mt19937 random(1234);
    // Bytes that open, continue or end sequences, with UTF-8 pieces among them, so that the random
    // input gets deep into the decoder's states more often than uniform bytes would.
    const std::string alphabet = "\x1b[O<;M~0123456789mAZ\r\xc3\xa9\x80\xff \x01";
    for (int round = 0; round < 200; ++round) {
        InputDecoder decoder;
        auto now = kStart;
        for (int chunk = 0; chunk < 20; ++chunk) {
            std::string bytes;
            int length = static_cast<int>(random() % 16);
            for (int i = 0; i < length; ++i) {
                // About one byte in four is drawn from all 256 values, which brings in C1
                // introducers and controls that the alphabet lacks.
                bool any_byte = random() % 4 == 0;
                bytes += any_byte ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
            }
            // Steps of 0 to 29 ms lie on both sides of the escape time-out, so some sequences
            // continue across reads and others expire between them.
            now += std::chrono::milliseconds(random() % 30);
            for (const Event& event : decoder.feed(bytes, now)) {
                if (const auto* m = std::get_if<MouseEvent>(&event)) {
                    // Drags and releases are clamped and presses off the screen are dropped, so no
                    // report may yield a cell outside the bounds, whatever its numbers.
                    ASSERT_TRUE(ScreenBuffer::kBounds.contains({m->x, m->y}));
                    ASSERT_TRUE(m->button >= 0 && m->button <= 2);
                }
            }
        }
        // The events of this flush are not examined; it serves to let whatever is still open
        // expire before the check below.
        decoder.flush(now + 5s);
        ASSERT_EQ(decoder.deadline(), std::nullopt);
        // One plain letter has to give exactly one event, which fails if a string, a paste or a
        // sequence is still open.
        ASSERT_EQ(decoder.feed("k", now + 5s), Events{ch('k')}) << "round " << round;
    }
}

}  // namespace
}  // namespace runtime::terminal
