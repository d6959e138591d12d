#!/usr/bin/env bash
# The installer's screens on terminals of other sizes than 80 x 25, in tmux,
# from a copy of the installer folder, under the terminal type E2E_TERM:
# - 80 x 24: the welcome screen and the location screen without their last
#   row (only background there), and the unhandled-error report without the
#   screen's first row instead, so that its console text is whole; each
#   compared with the same screen at 80 x 25;
# - 80 x 23 (tmux's pane in an 80 x 24 window): the welcome screen without
#   its first and last rows, the location screen without its last two (the
#   buttons' blank lower edge there), the report without its first two; a
#   click beside a button and one on it, in both programs;
# - 120 x 40: the welcome screen in the middle, nothing around it, and a
#   click on its centred Quit button;
# - 70 x 25: the notice, and the keys typed at it dropped, not replayed;
# - 80 x 21, too few rows for the welcome screen: the notice, and Ctrl+C
#   leaves it.
# Usage: terminal_sizes.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin sizes "$1"
# No SETUP.EXE: the commit ends with the report of error 53.
rm -f "$disk/SETUP.EXE"
term=${E2E_TERM:-xterm-256color}

# start PROGRAM COLUMNS ROWS: the program in a session of its own, its exit
# code into $work/$session.exit.
start() {
    session=$1-$2x$3
    # The shell outlives a Ctrl+C that ends the program.
    tmx new-session -d -s "$session" -x "$2" -y "$3" -c "$disk" \
        "trap : INT; env -u COMSPEC TERM=$term DOS_DRIVES='$(product_drives)' ./$1.EXE;
         echo \$? >'$work/$session.exit'; sleep 60"
}

# The pane's rows without their trailing blanks.
pane() { screen | sed 's/ *$//'; }
resize() {
    tmx resize-window -t "$session" -x "$1" -y "$2"
    poll test "$(tmx display -p -t "$session" '#{pane_width}x#{pane_height}')" == "$1x$2" ||
        fail "the pane did not become $1 x $2"
    settle
}

# same_rows SHORT-PANE 80x25-PANE FIRST [ROWS]: the ROWS rows (24 unless
# told) are rows FIRST to FIRST + ROWS - 1 (1-based) of the 25.
same_rows() {
    local want rows=${4:-24}
    want=$(sed -n "$3,$(($3 + rows - 1))p" <<<"$2")
    [[ $1 == "$want" ]] || {
        diff <(echo "$want") <(echo "$1") >&2
        fail "at 80 x $rows the pane is not rows $3 to $(($3 + rows - 1)) of the screen"
    }
}
# click COLUMN ROW: a press and a release of the left button at that
# terminal cell (1-based).
click() { keys -l $'\e[<0;'"$1;$2M"$'\e[<0;'"$1;$2m"; }

# --- 80 x 24: the welcome screen, then the location screen, without row 25.
start WELCOME 80 24
wait_for "Sentrivox"
wait_for "Quit"
settle
short=$(pane)
resize 80 25
same_rows "$short" "$(pane)" 1
# Enter clicks OK: the location screen, in the program chained to.
keys Enter
wait_for "Installation Location"
wait_for "C:\\SENTRIVO"
settle
full=$(pane)
resize 80 24
same_rows "$(pane)" "$full" 1

# --- The report at 80 x 24: its two lines of console text at the bottom.
commit_product_target
wait_for "Press any key to return to system"
settle
short=$(pane)
[[ $(tail -n 1 <<<"$short") == "Press any key to return to system" ]] ||
    fail "the prompt is not on the last row"
[[ $(tail -n 2 <<<"$short" | head -n 1) == "File not found in module INSTALLD" ]] ||
    fail "the error line is not above the prompt"
resize 80 25
same_rows "$short" "$(pane)" 2
keys -l k
wait_file "$work/$session.exit"
[[ $(cat "$work/$session.exit" 2>/dev/null) == 255 ]] || fail "exit code after the report"

# --- 80 x 23: the welcome screen is rows 2 to 24.
start WELCOME 80 23
wait_for "Sentrivox"
wait_for "Quit"
settle
short=$(pane)
resize 80 25
same_rows "$short" "$(pane)" 2 23
resize 80 23
[[ $(pane) == "$short" ]] || fail "back at 80 x 23 the welcome screen is not rows 2 to 24"
# OK stands on screen rows 22 to 24 (1-based), columns 24 to 33: on the
# terminal a row higher. A click on the row above it does nothing; one on
# its top row chains to the location screen.
click 28 20
settle
[[ $(pane) == "$short" ]] || fail "a click above OK did something"
click 28 21
wait_for "Installation Location"
# The target is the one the report above left in the record.
wait_for "C:\\PRODUCT"
settle
short=$(pane)
[[ $(head -n 1 <<<"$short") == *Sentrivox* ]] || fail "the location screen's title is cut off"
resize 80 25
full=$(pane)
same_rows "$short" "$full" 1 23
resize 80 23
# The location screen is rows 1 to 23: Help's text row on the terminal's
# last row. A click on the row above the buttons does nothing; one on Help's
# text opens the help window.
click 58 21
settle
lacks "Installation Help" || fail "a click above Help opened the help window"
click 58 23
wait_for "Installation Help"
# Tab to its OK, Enter closes it; Tab from Help wraps to Drive1.
keys Tab
keys Enter
wait_gone "Installation Help"
keys Tab
settle
# The report: its console text on the last two rows, rows 3 to 25.
commit_product_target
wait_for "Press any key to return to system"
settle
short=$(pane)
[[ $(tail -n 1 <<<"$short") == "Press any key to return to system" ]] ||
    fail "at 80 x 23 the prompt is not on the last row"
resize 80 25
same_rows "$short" "$(pane)" 3 23
keys -l k
wait_file "$work/$session.exit"
[[ $(cat "$work/$session.exit" 2>/dev/null) == 255 ]] || fail "exit code after the report at 80 x 23"

# --- 120 x 40: the screen in the middle, the terminal's default colours around.
start WELCOME 80 25
wait_for "Quit"
settle
full=$(pane)
# The new session first: a server left without one would exit.
old=$session
start WELCOME 120 40
tmx kill-session -t "$old"
wait_for "Quit"
settle
large=$(pane)
painted=$(colours)
for ((y = 0; y < 40; y++)); do
    line=$(sed -n "$((y + 1))p" <<<"$large")
    line_painted=$(sed -n "$((y + 1))p" <<<"$painted")
    # Up to the first cell with a background colour of its own.
    margin=$(sed -E 's/\x1b\[(4[0-7]|10[0-7]|48;[0-9;]+)m.*//; s/\x1b\[[0-9;]*m//g' <<<"$line_painted")
    if ((y < 7 || y >= 32)); then
        if [[ -n $line ]] || grep -qE "$background_pattern" <<<"$line_painted"; then
            fail "row $y outside the screen is not cleared"
        fi
    else
        [[ $margin == "$(printf '%20s' '')" ]] ||
            fail "row $y is not cleared left of the screen: '$margin'"
        inner=$(sed 's/ *$//' <<<"${line:20}")
        want=$(sed -n "$((y - 6))p" <<<"$full")
        [[ $inner == "$want" ]] || fail "row $y is not screen row $((y - 7)): '$inner' for '$want'"
    fi
done
# Quit stands at screen row 22 (0-based), columns 45-54: on the terminal 20
# columns and 7 rows further. A click where it would stand at the top-left
# does nothing; one on the centred button quits.
keys -l $'\e[<0;50;23M\e[<0;50;23m'
settle
[[ ! -f $work/$session.exit ]] || fail "a click off the centred button quit"
keys -l $'\e[<0;70;30M\e[<0;70;30m'
wait_file "$work/$session.exit"
[[ $(cat "$work/$session.exit" 2>/dev/null) == 0 ]] || fail "the click on Quit did not quit"

# --- 70 x 25: the notice; Tab Tab Space typed at it (Quit, were they
# replayed) are dropped, and the same keys quit once the screen shows.
start WELCOME 70 25
wait_for "This program needs a terminal of at least 80 x 22 for this screen;"
wait_for "this one is 70 x 25. Press Ctrl+C to leave."
keys Tab
keys Tab
keys Space
settle
lacks "Sentrivox" || fail "the welcome screen shown while too small"
resize 80 25
wait_for "Sentrivox"
settle
[[ ! -f $work/$session.exit ]] || fail "keys typed at the notice were replayed"
keys Tab
keys Tab
keys Space
wait_file "$work/$session.exit"
[[ $(cat "$work/$session.exit" 2>/dev/null) == 0 ]] || fail "Quit did not end the program"

# --- 80 x 21: the welcome screen needs 22 rows (the box to the buttons'
# text); the notice says so and how to leave, and Ctrl+C leaves.
start WELCOME 80 21
wait_for "This program needs a terminal of at least 80 x 22 for this screen; this one is"
wait_for "80 x 21. Press Ctrl+C to leave."
lacks "Sentrivox" || fail "the welcome screen shown on 21 rows"
keys C-c
wait_file "$work/$session.exit"
[[ $(cat "$work/$session.exit" 2>/dev/null) == 130 ]] || fail "Ctrl+C did not end the program"
wait_gone "Press Ctrl+C to leave."

e2e_result terminal_sizes
