/*
 * Compares the strings built by the control sequence functions with literals, byte for byte, since
 * one changed byte alters what the terminal does. The cursor, scroll, erase and mode functions get
 * fixed arguments; joined_private_modes gets whole runs of sequences, of which it must merge some
 * and leave the rest as they are.
 */
#include "terminal/control_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime::terminal::control {
namespace {

// Positions go in 0-based as column, row and come out 1-based as row;column. A parameter of 1 can
// be left out because the terminal assumes it: cursor_position(9, 0) is row 1, column 10, hence
// "[;10H", where the semicolon must stay so that 10 is read as the column. The in_full form and
// cursor_to_row write the 1 out.
TEST(ControlSequences, CursorMovesLeaveOutWhatTheTerminalTakesAsOne) {
    struct Case {
        std::string got;
        std::string want;
    };
    for (const auto& c : {
             Case{cursor_position(0, 0), "\x1b[H"},
             Case{cursor_position(0, 4), "\x1b[5H"},
             Case{cursor_position(9, 0), "\x1b[;10H"},
             Case{cursor_position(79, 24), "\x1b[25;80H"},
             Case{cursor_position_in_full(0, 0), "\x1b[1;1H"},
             Case{cursor_position_in_full(9, 4), "\x1b[5;10H"},
             Case{cursor_to_row(0), "\x1b[1H"},
             Case{cursor_to_row(24), "\x1b[25H"},
             Case{cursor_to_column(0), "\x1b[G"},
             Case{cursor_to_column(5), "\x1b[6G"},
             Case{cursor_to_row_keeping_column(0), "\x1b[d"},
             Case{cursor_to_row_keeping_column(24), "\x1b[25d"},
             Case{cursor_forward(1), "\x1b[C"},
             Case{cursor_forward(12), "\x1b[12C"},
             Case{cursor_back(1), "\x1b[D"},
             Case{cursor_back(3), "\x1b[3D"},
             Case{cursor_down(2), "\x1b[2B"},
             Case{cursor_up(1), "\x1b[A"},
             Case{scroll_up(1), "\x1b[S"},
             Case{scroll_up(25), "\x1b[25S"},
             Case{erase_characters(1), "\x1b[X"},
             Case{erase_characters(79), "\x1b[79X"},
             Case{repeat_last(1), "\x1b[b"},
             Case{repeat_last(78), "\x1b[78b"},
             Case{graphic_rendition("0;1;37;40"), "\x1b[0;1;37;40m"},
         }) {
        EXPECT_EQ(c.got, c.want);
    }
}

// The second argument of mouse_reports picks the pair of modes: 1000 and 1002 when false, 1002 and
// 1006 when true. Switching off runs the pair backwards.
TEST(ControlSequences, ModesGoOffInTheReverseOrder) {
    EXPECT_EQ(auto_wrap(false), "\x1b[?7l");
    EXPECT_EQ(auto_wrap(true), "\x1b[?7h");
    EXPECT_EQ(bracketed_paste(true), "\x1b[?2004h");
    EXPECT_EQ(bracketed_paste(false), "\x1b[?2004l");
    EXPECT_EQ(mouse_reports(true, false), "\x1b[?1000h\x1b[?1002h");
    EXPECT_EQ(mouse_reports(false, false), "\x1b[?1002l\x1b[?1000l");
    EXPECT_EQ(mouse_reports(true, true), "\x1b[?1002h\x1b[?1006h");
    EXPECT_EQ(mouse_reports(false, true), "\x1b[?1006l\x1b[?1002l");
}

// Neighbouring sets (h) or resets (l) become one sequence with their numbers joined by semicolons;
// a change between h and l starts a new one. A sequence cut off at the end passes through
// unchanged.
TEST(ControlSequences, FollowingPrivateModesOfOneKindAreJoined) {
    struct Case {
        std::string_view sequences;
        std::string_view joined;
    };
    const Case cases[] = {
        {"", ""},
        {"\x1b[?7l", "\x1b[?7l"},
        {"\x1b[?7l\x1b[?25l\x1b[?1002h\x1b[?1006h\x1b[?2004h", "\x1b[?7;25l\x1b[?1002;1006;2004h"},
        // Sets and resets stay in their order; other sequences and text end a run.
        {"\x1b[?1h\x1b[?2l\x1b[?3h", "\x1b[?1h\x1b[?2l\x1b[?3h"},
        {"\x1b[0m\x1b[?12l\x1b[?25h\x1b[?7h", "\x1b[0m\x1b[?12l\x1b[?25;7h"},
        {"\x1b[?1049h\x1b[22;0;0t\x1b[?7l", "\x1b[?1049h\x1b[22;0;0t\x1b[?7l"},
        {"\x1b[?25lx\x1b[?7l", "\x1b[?25lx\x1b[?7l"},
        // Already joined parameters, and what only looks like a private mode.
        {"\x1b[?1;2h\x1b[?3h", "\x1b[?1;2;3h"},
        {"\x1b[?h\x1b[?5$p\x1b[?25", "\x1b[?h\x1b[?5$p\x1b[?25"},
        {"\x1b[?1h\x1b[?", "\x1b[?1h\x1b[?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joined_private_modes(c.sequences), c.joined)
            << testing::PrintToString(c.sequences);
    }
}

}  // namespace
}  // namespace runtime::terminal::control
