#!/usr/bin/env bash
# The unattended installation on a real terminal, in tmux: WELCOME.EXE,
# PLACIFY.EXE and SETUP.EXE (a recording script here) run one after the other
# on the answers of the record. The form programs send the terminal nothing at
# all (no control sequence, no mode, no alternate screen), so the shell's
# lines stay on it, and its settings are as they were.
# Usage: unattended.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin unattended "$1"
install_recording_setup
printf 'C:\\\r\nc:\\product\r\nF:\r\n' >"$disk/DIR.DAT"

# The pane waits until what it writes is recorded, then runs the installation
# between two looks at the terminal's settings.
tmx new-session -d -s unattended -x 80 -y 25 -c "$disk" \
    "while [ ! -f '$work/go' ]; do sleep 0.05; done
     stty -g >'$work/stty-before'
     echo before-the-installation
     env -u COMSPEC INSTALLER_UNATTENDED=1 DOS_DRIVES='$(product_drives)' ./WELCOME.EXE
     echo \$? >'$work/exit'
     stty -g >'$work/stty-after'
     echo after-the-installation; sleep 30"
tmx pipe-pane -o -t unattended "cat >'$work/output'"
touch "$work/go"

wait_for after-the-installation
check_setup_ran
target=$(entry "$disk" PRODUCT)
[[ -d "$target" ]] || fail "the target directory was not created"
check_product_files "$(entry "$disk" DIR.DAT)" "$(entry "$target" DIR.DAT)" "$(entry "$target" INSTALL.DAT)"
[[ "$(cat "$work/exit")" == "0" ]] || fail "exit code $(cat "$work/exit") after SETUP"

cmp -s "$work/stty-before" "$work/stty-after" || fail "the terminal's settings changed"
poll grep -q after-the-installation "$work/output" || fail "the pane's output was not recorded"
printf 'before-the-installation\r\nafter-the-installation\r\n' >"$work/expected-output"
cmp -s "$work/output" "$work/expected-output" || {
    od -c "$work/output" | head -20 >&2
    fail "the programs wrote to the terminal"
}
shows before-the-installation || fail "the shell's lines left the screen"
e2e_result unattended
