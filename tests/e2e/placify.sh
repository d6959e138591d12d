#!/usr/bin/env bash
# PLACIFY.EXE from a copy of the installer folder, in tmux: the first start
# shows the defaults, a typed target is committed with OK (what the terminal
# sends among the keys is no part of it), and SETUP.EXE (a recording script
# here) is started in the installer folder.
# Usage: placify.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin placify "$1"
install_recording_setup

tmx new-session -d -s placify -x 80 -y 25 -c "$disk" \
    "env -u COMSPEC DOS_DRIVES='$(product_drives)' ./PLACIFY.EXE;
     echo \$? >'$work/exit'; sleep 30"

wait_for "Installation Location"
wait_for "C:\\SENTRIVO"
# The target typed with replies and control strings of the terminal among its
# letters (a mode report, a colour, a setting, a title): none of them reaches
# the field or the record.
keys Tab
keys Tab
keys Tab
keys End
for _ in $(seq 12); do keys BSpace; done
keys -l 'c:\p'
keys -l $'\e[?2026;2$y'
keys -l 'ro'
keys -l $'\e]11;rgb:0000/0000/0000\e\\'
keys -l 'd'
keys -l $'\eP1$r0m\e\\'
keys -l 'u'
keys -l $'\e]0;title\a'
keys -l 'ct'
wait_for 'c:\product'
keys Tab
keys Tab
keys Enter

check_setup_ran

# The files stay after SETUP.EXE.
target=$(entry "$disk" PRODUCT)
[[ -d "$target" ]] || fail "the target directory was not created"
check_product_files "$(entry "$disk" DIR.DAT)" "$(entry "$target" DIR.DAT)" "$(entry "$target" INSTALL.DAT)"

wait_file "$work/exit"
[[ "$(cat "$work/exit" 2>/dev/null)" == "0" ]] || fail "exit code $(cat "$work/exit" 2>/dev/null) after SETUP"
e2e_result placify
