#!/usr/bin/env bash
# The road of one installation in tmux, from WELCOME.EXE in a copy of the
# installer folder: the welcome screen, OK, the location screen with its
# defaults, a target typed, OK, and SETUP.EXE (a recording script here)
# started in the installer folder with DIR.DAT, its copy and INSTALL.DAT in
# place. The road ends on the terminal's own screen: the shell that started
# the installer answers a command afterwards, with its earlier lines in the
# pane's scrollback.
# It runs under the terminal type E2E_TERM.
# Usage: installer_road.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin road "$1"
install_recording_setup

# A plain shell in the installer folder starts the installer, as a user would.
tmx new-session -d -s road -x 80 -y 25 -c "$disk" \
    "env -i HOME='$work' HISTFILE=/dev/null PATH='$PATH' TERM=${E2E_TERM:-xterm-256color} PS1='road\$ ' bash --norc --noprofile"
wait_for 'road$'
keys -l "echo road-shell-mark"
keys Enter
wait_for "road-shell-mark"
keys -l "env -u COMSPEC DOS_DRIVES='$(product_drives)' ./WELCOME.EXE; echo \"installer-exit=\$?\""
keys Enter

# The welcome screen; Enter clicks its default button OK from the text.
wait_for "Sentrivox"
wait_for "Installation"
wait_for "Quit"
# Ctrl+J, the lone LF that many terminals send for Ctrl+Enter, is no Enter.
keys C-j
settle
lacks "Installing From:" || fail "Ctrl+J clicked OK"
keys Enter

# The location screen with the defaults of a first start.
wait_for "Installation Location"
wait_for "C:\\SENTRIVO"
commit_product_target

check_setup_ran
check_product_files "$work/seen/record" "$work/seen/copy" "$work/seen/marker" " when SETUP.EXE ran"

# After the chain the exit code is SETUP's, and the shell is back, echoing
# what is typed and answering it.
wait_for "installer-exit=0"
keys -l 'echo "answer-$((6 * 7))"'
wait_for 'echo "answer-$((6 * 7))"'
keys Enter
wait_for "answer-42"
# The terminal modes are the shell's again.
keys -l 'for m in icanon echo icrnl opost isig; do stty -a | tr " ;" "\n\n" | grep -qx -- "-$m" && echo "mode-off:$m"; done; echo "modes-checked"'
keys Enter
wait_for "modes-checked"
! screen | grep -q "^mode-off:" || fail "terminal modes left off: $(screen | grep "^mode-off:" | tr '\n' ' ')"
# On the terminal's own screen, with the shell's lines from before the
# installer in its scrollback.
[[ $(tmx display -p -t "$session" '#{alternate_on}') == 0 ]] || fail "the road ended on the alternate screen"
tmx capture-pane -p -S - -t "$session" | grep -q "^road-shell-mark" ||
    fail "the shell's lines from before the installer are not in the scrollback"
e2e_result installer_road
