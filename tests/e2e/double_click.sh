#!/usr/bin/env bash
# Double-clicks on the location screen in tmux, as the terminal reports them
# (SGR mouse reports): on an entry of Drive1's drop-down it picks the drive
# and opens nothing under it; on Dir1 right after an edit of DirPath it opens
# nothing that moved under the pointer; a plain one on Dir1 opens the entry.
# Usage: double_click.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin double_click "$1"
mkdir -p "$disk/ZETA" "$work/d/DSUB" "$work/net/LOGIN" "$work/net/PUBLIC"
tmx new-session -d -s double_click -x 80 -y 25 -c "$disk" \
    "env -u COMSPEC DOS_DRIVES='C=$disk;D=$work/d;F=$work/net,net=\\\\FS1\\SYS' ./PLACIFY.EXE;
     sleep 30"
wait_for "Installation Location"
wait_for "► ZETA"

# Press and release of the left button on a cell (0-based), as SGR reports.
click_bytes() { printf '\e[<0;%d;%dM\e[<0;%d;%dm' $(($1 + 1)) $(($2 + 1)) $(($1 + 1)) $(($2 + 1)); }
double_click() { keys -l "$(click_bytes "$1" "$2")$(click_bytes "$1" "$2")"; }

# The screen: Drive1 on row 5 with its arrow in column 27, DirPath on row 6,
# Dir1 from row 7; the drop-down's entries C:, D:, F: on rows 6 to 8.
keys -l "$(click_bytes 27 5)"
wait_for "│F: [\\\\FS1\\SYS]"
double_click 7 8
wait_for "▼ F:\\"
settle
lacks "F:\\LOGIN" || fail "the second press opened the directory under the closed drop-down"
shows "► LOGIN" || fail "Dir1 does not show F:\\"

# DirPath edited to c:\, then a double-click on LOGIN as the screen shows it:
# the LostFocus puts C:\ into the list first, and ZETA comes under the pointer.
keys -l "$(click_bytes 10 6)"
keys End
for _ in 1 2 3; do keys BSpace; done
keys -l 'c:\'
wait_for 'c:\'
double_click 7 8
wait_for "▼ C:\\"
settle
lacks "C:\\ZETA" || fail "the double-click opened the entry that moved under the pointer"

# A plain double-click on ZETA opens it.
double_click 7 8
wait_for "C:\\ZETA"
e2e_result double_click
