#!/usr/bin/env bash
# Ctrl+Z in tmux under the terminal type E2E_TERM: PLACIFY.EXE stops, the
# shell's screen comes back (a cleared one where the terminal type has no
# alternate screen) in the terminal's own modes and the shell reports
# the stopped job; fg takes the program back, draws everything again, and the
# screen answers keys as before.
# Usage: suspend.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

term=${E2E_TERM:-xterm-256color}
installer_begin suspend "$1"

tmx new-session -d -s "$session" -x 80 -y 25 -c "$disk" \
    "env -i HOME='$work' HISTFILE=/dev/null PATH='$PATH' TERM=$term PS1='suspend\$ ' bash --norc --noprofile"
wait_for 'suspend$'
# A stopped job ends a list of commands, so the program is the whole line.
keys -l "echo suspend-shell-mark"
keys Enter
keys -l "DOS_DRIVES='C=$disk' ./PLACIFY.EXE"
keys Enter
wait_for "Installation Location"

keys C-z
wait_for "Stopped"
# Without an alternate screen (linux) there is only the one, cleared.
[[ $term == linux ]] || shows "suspend-shell-mark" || fail "the shell's screen did not come back"
lacks "Installation Location" || fail "the location screen stayed after Ctrl+Z"
[[ $(tmx display -p -t "$session" '#{cursor_flag} #{mouse_any_flag} #{mouse_button_flag}') == "1 0 0" ]] ||
    fail "the terminal's modes did not come back for the shell"

keys -l "fg"
keys Enter
wait_for "Installation Location"
lacks "Stopped" || fail "the screen was not drawn again"
# The program takes the mouse again: a click on Quit ends it.
keys -l $'\e[<0;39;23M\e[<0;39;23m'
wait_gone "Installation Location"
keys -l 'echo "placify-exit=$?"'
keys Enter
wait_for "placify-exit=0"
e2e_result suspend
