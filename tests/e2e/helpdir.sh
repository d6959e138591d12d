#!/usr/bin/env bash
# The help window of PLACIFY.EXE in tmux, from a copy of the installer folder:
# Help opens it over the location screen with its text from the first line,
# the text scrolls to its last line, Esc leaves it open, OK closes it and the
# location screen takes keys again. On a terminal one row short (80 x 24) and
# two (tmux's pane, 80 x 23), dragged down by its title bar until the titles
# above it no longer fit beside it, the window stays in sight, cut, and Tab
# and Enter close it.
# Usage: helpdir.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin help "$1"

tmx new-session -d -s help -x 80 -y 25 -c "$disk" \
    "env -u COMSPEC DOS_DRIVES='C=$disk' ./PLACIFY.EXE; echo \$? >'$work/exit'; sleep 30"

wait_for "Installation Location"
# Drive1 has the focus; Shift+Tab wraps to Help, the highest tab index.
keys BTab
keys Space
wait_for "Installation Help"

# The title in the top border at row 2; the text from its first line at row 5.
row 2 | grep -qF "Installation Help" || fail "the title is not on row 2"
row 5 | grep -qF "     Installing From:  " || fail "the text does not start with its heading"
row 6 | grep -qF "  To install Sentrivox" || fail "the first paragraph does not follow its heading"

# Scroll to the end: the last row of the text box shows line 38.
for _ in $(seq 6); do keys PageDown; done
wait_for "Novell file server."
row 14 | grep -qF "  Novell file server." || fail "line 38 is not the last row shown"
row 13 | grep -qF "  such as Windows NT servers" || fail "line 37 is not above line 38"

keys Escape
settle
screen | grep -qF "Installation Help" || fail "Esc closed the help window"

# Tab to OK, Enter closes the window.
keys Tab
keys Enter
wait_gone "Installation Help"
wait_for "Installation Location"

# The location screen takes keys again: Help has the focus, Shift+Tab is Quit.
keys BTab
keys Enter
wait_file "$work/exit"
[[ "$(cat "$work/exit" 2>/dev/null)" == "0" ]] || fail "Quit ended with $(cat "$work/exit" 2>/dev/null)"

# drag_down_and_close ROWS DOWN SHOWN: on an 80 x ROWS terminal the window's
# title bar (screen row 2, the first row of the cut shown) dragged DOWN rows
# stands on terminal row SHOWN.
drag_down_and_close() {
    local rows=$1 down=$2 shown=$3
    session=help$rows
    tmx new-session -d -s "$session" -x 80 -y "$rows" -c "$disk" \
        "env -u COMSPEC DOS_DRIVES='C=$disk' ./PLACIFY.EXE; echo \$? >'$work/exit$rows'; sleep 30"
    wait_for "Installation Location"
    keys BTab
    keys Space
    wait_for "Installation Help"
    row 2 | grep -qF "Installation Help" || fail "at 80 x $rows the title is not on row 2"
    local to=$((3 + down))
    keys -l $'\e[<0;21;3M'"$(printf '\e[<32;21;%dM\e[<0;21;%dm' "$to" "$to")"
    poll help_title_on "$shown" || fail "at 80 x $rows the window dragged $down rows down is gone"
    lacks "needs a terminal" || fail "at 80 x $rows the drag brought the size notice"
    keys Escape
    settle
    row "$shown" | grep -qF "Installation Help" || fail "at 80 x $rows Esc closed the window"
    keys Tab
    keys Enter
    wait_gone "Installation Help"
    row 0 | grep -qF "Sentrivox" || fail "at 80 x $rows the location screen is not shown from row 1"
    keys BTab
    keys Enter
    wait_file "$work/exit$rows"
    [[ "$(cat "$work/exit$rows" 2>/dev/null)" == "0" ]] || fail "Quit at 80 x $rows"
}
help_title_on() { row "$1" | grep -qF "Installation Help"; }

# The cut leaves out the screen's first row: the title bar dragged to screen
# row 5 (from 0) stands on terminal row 4 at 24 rows, to row 4 on row 3 at 23.
drag_down_and_close 24 3 4
drag_down_and_close 23 2 3

e2e_result helpdir
