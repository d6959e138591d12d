#!/usr/bin/env bash
# The terminal's cursor over the Tab order of PLACIFY.EXE in tmux, under the
# terminal type E2E_TERM: at every focus stop it stands on the focused control
# (a drop-down's text, the directory list's highlighted entry, a text box's
# caret, a button's caption), as tmux reports it, and it shows only in the
# text boxes. Screen readers and braille displays follow it there, shown or
# not. The help window's two stops follow, then the location screen's first
# one again.
# Usage: focus_cursor.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

term=${E2E_TERM:-xterm-256color}
installer_begin focus-cursor "$1"

tmx new-session -d -s "$session" -x 80 -y 25 -c "$disk" \
    "env -u COMSPEC TERM=$term DOS_DRIVES='$(product_drives)' ./PLACIFY.EXE;
     echo \$? >'$work/exit'; sleep 30"
wait_for "Installation Location"

cursor() { tmx display -p -t "$session" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
cursor_is() { [[ $(cursor) == "$1" ]]; }

# expect_cursor CONTROL "X Y SHOWN": waits until the cursor stands there.
expect_cursor() {
    poll cursor_is "$2" || fail "with the focus on $1 the cursor is at '$(cursor)', not '$2'"
}

stops=(
    "Drive1|6 5 0"
    "DirPath|6 6 1"
    "Dir1|5 7 0"
    "Text3|5 16 1"
    "Drive3|50 6 0"
    "OK|18 22 0"
    "Quit|37 22 0"
    "Help|57 22 0"
    "Drive1|6 5 0"
)
for stop in "${stops[@]}"; do
    expect_cursor "${stop%%|*}" "${stop#*|}"
    keys Tab
done

# Drive1 again after the round; Shift+Tab to Help opens the help window.
keys BTab
keys BTab
expect_cursor "Help" "57 22 0"
keys Space
wait_for "Installation Help"
expect_cursor "the help text" "10 5 1"
keys Tab
expect_cursor "the help window's OK" "40 18 0"
keys Enter
wait_gone "Installation Help"
expect_cursor "Help" "57 22 0"

keys BTab
expect_cursor "Quit" "37 22 0"
keys Enter
wait_file "$work/exit"
[[ "$(cat "$work/exit" 2>/dev/null)" == "0" ]] || fail "Quit ended with $(cat "$work/exit" 2>/dev/null)"
e2e_result focus_cursor
