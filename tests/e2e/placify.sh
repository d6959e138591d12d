#!/usr/bin/env bash
# PLACIFY.EXE from a copy of the installer folder, in tmux: the first start
# shows the defaults, a typed target is committed with OK, and SETUP.EXE (a
# recording script here) is started in the installer folder.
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
commit_product_target

check_setup_ran

# The files stay after SETUP.EXE.
target=$(entry "$disk" PRODUCT)
[[ -d "$target" ]] || fail "the target directory was not created"
check_product_files "$(entry "$disk" DIR.DAT)" "$(entry "$target" DIR.DAT)" "$(entry "$target" INSTALL.DAT)"

wait_file "$work/exit"
[[ "$(cat "$work/exit" 2>/dev/null)" == "0" ]] || fail "exit code $(cat "$work/exit" 2>/dev/null) after SETUP"
e2e_result placify
