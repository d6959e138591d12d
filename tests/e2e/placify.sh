#!/usr/bin/env bash
# PLACIFY.EXE from a copy of the installer folder, in tmux: the first start
# shows the defaults, a typed target is committed with OK, and SETUP.EXE (a
# recording script here) is started in the installer folder.
# Usage: placify.sh <installer-folder> <build-dir>
set -euo pipefail

disk_source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/placify-e2e-XXXXXX")
socket="placify-e2e-$$-$RANDOM"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    tmux -L "$socket" capture-pane -p -t placify 2>/dev/null >&2 || true
    exit 1
}

disk="$work/disk"
mkdir -p "$disk" "$work/net"
cp -R "$disk_source"/. "$disk"/
rm -f "$disk/DIR.DAT"
cat >"$disk/SETUP.EXE" <<SETUP
#!/bin/sh
pwd -P >"$work/setup.cwd"
printf '%s' "\$*" >"$work/setup.args"
SETUP
chmod +x "$disk/SETUP.EXE"
disk=$(cd "$disk" && pwd -P)

screen() { tmux -L "$socket" capture-pane -p -t placify; }
wait_for() {  # text on the screen
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "'$1' did not appear"
}
keys() { tmux -L "$socket" send-keys -t placify "$@"; sleep 0.2; }
# The host entry of a DOS name in a folder, whatever case it was created in.
entry() { find "$1" -maxdepth 1 -iname "$2" -print -quit; }

tmux -L "$socket" new-session -d -s placify -x 80 -y 25 -c "$disk" \
    "env -u COMSPEC DOS_DRIVES='C=$disk;F=$work/net,net=\\\\FS1\\SYS' ./PLACIFY.EXE;
     echo \$? >'$work/exit'; sleep 30"

wait_for "Installation Location"
wait_for "C:\\SENTRIVO"

# Drive1 has the focus: Tab to DirPath, Dir1, Text3.
keys Tab
keys Tab
keys Tab
keys End
for _ in $(seq 12); do keys BSpace; done
keys -l 'c:\product'
wait_for 'c:\product'
# Drive3, then OK.
keys Tab
keys Tab
keys Enter

for _ in $(seq 100); do
    [[ -f "$work/setup.cwd" ]] && break
    sleep 0.1
done
[[ -f "$work/setup.cwd" ]] || fail "SETUP.EXE was not started"
[[ "$(cat "$work/setup.cwd")" == "$disk" ]] || fail "SETUP.EXE ran in $(cat "$work/setup.cwd")"
[[ "$(cat "$work/setup.args")" == "" ]] || fail "SETUP.EXE got arguments: $(cat "$work/setup.args")"

printf 'C:\\\r\nC:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n' >"$work/expected-record"
printf 'YES\r\n0\r\n' >"$work/expected-marker"

record=$(entry "$disk" DIR.DAT)
[[ -n "$record" ]] || fail "no DIR.DAT in the installer folder"
cmp "$record" "$work/expected-record" || {
    od -c "$record" >&2
    fail "DIR.DAT differs"
}
target=$(entry "$disk" PRODUCT)
[[ -d "$target" ]] || fail "the target directory was not created"
copy=$(entry "$target" DIR.DAT)
[[ -n "$copy" ]] || fail "DIR.DAT was not copied into the target"
cmp "$copy" "$work/expected-record" || fail "the copy of DIR.DAT differs"
marker=$(entry "$target" INSTALL.DAT)
[[ -n "$marker" ]] || fail "no INSTALL.DAT in the target"
cmp "$marker" "$work/expected-marker" || {
    od -c "$marker" >&2
    fail "INSTALL.DAT differs"
}

for _ in $(seq 50); do
    [[ -f "$work/exit" ]] && break
    sleep 0.1
done
[[ "$(cat "$work/exit" 2>/dev/null)" == "0" ]] || fail "exit code $(cat "$work/exit" 2>/dev/null) after SETUP"
echo "PASS"
