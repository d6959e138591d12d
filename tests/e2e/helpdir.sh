#!/usr/bin/env bash
# The help window of PLACIFY.EXE in tmux, from a copy of the installer folder:
# Help opens it over the location screen with its text from the first line,
# the text scrolls to its last line, Esc leaves it open, OK closes it and the
# location screen takes keys again.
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
e2e_result helpdir
