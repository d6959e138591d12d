#!/usr/bin/env bash
# The road of one installation in tmux, from WELCOME.EXE in a copy of the
# installer folder: the welcome screen, OK, the location screen with its
# defaults, a target typed, OK, and SETUP.EXE (a recording script here)
# started in the installer folder with DIR.DAT, its copy and INSTALL.DAT in
# place. The shell that started the installer answers a command afterwards.
# Usage: installer_road.sh <installer-folder> <build-dir>
set -euo pipefail

disk_source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/road-e2e-XXXXXX")
socket="road-e2e-$$-$RANDOM"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    tmux -L "$socket" capture-pane -p -t road 2>/dev/null >&2 || true
    exit 1
}

disk="$work/disk"
mkdir -p "$disk" "$work/net" "$work/seen"
cp -R "$disk_source"/. "$disk"/
rm -f "$disk/DIR.DAT"
# SETUP.EXE records where it runs and the three files it is handed.
cat >"$disk/SETUP.EXE" <<SETUP
#!/bin/sh
entry() { find "\$1" -maxdepth 1 -iname "\$2" -print -quit; }
pwd -P >"$work/seen/cwd"
printf '%s' "\$*" >"$work/seen/args"
record=\$(entry . DIR.DAT)
target=\$(entry . PRODUCT)
[ -n "\$record" ] && cp "\$record" "$work/seen/record"
if [ -n "\$target" ]; then
    copy=\$(entry "\$target" DIR.DAT)
    marker=\$(entry "\$target" INSTALL.DAT)
    [ -n "\$copy" ] && cp "\$copy" "$work/seen/copy"
    [ -n "\$marker" ] && cp "\$marker" "$work/seen/marker"
fi
echo done >"$work/seen/ran"
SETUP
chmod +x "$disk/SETUP.EXE"
disk=$(cd "$disk" && pwd -P)

screen() { tmux -L "$socket" capture-pane -p -t road; }
wait_for() {  # text on the screen
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "'$1' did not appear"
}
keys() { tmux -L "$socket" send-keys -t road "$@"; sleep 0.2; }

# A plain shell in the installer folder starts the installer, as a user would.
tmux -L "$socket" new-session -d -s road -x 80 -y 25 -c "$disk" \
    "env -i HOME='$work' HISTFILE=/dev/null PATH='$PATH' TERM=${E2E_TERM:-xterm-256color} PS1='road\$ ' bash --norc --noprofile"
wait_for 'road$'
keys -l "env -u COMSPEC DOS_DRIVES='C=$disk;F=$work/net,net=\\\\FS1\\SYS' ./WELCOME.EXE; echo \"installer-exit=\$?\""
keys Enter

# The welcome screen; Enter clicks its default button OK from the text.
wait_for "Sentrivox"
wait_for "Installation"
wait_for "Quit"
keys Enter

# The location screen with the defaults of a first start.
wait_for "Installation Location"
wait_for "C:\\SENTRIVO"
# Drive1 has the focus: Tab to DirPath, Dir1, Text3; replace the target.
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
    [[ -f "$work/seen/ran" ]] && break
    sleep 0.1
done
[[ -f "$work/seen/ran" ]] || fail "SETUP.EXE was not started"
[[ "$(cat "$work/seen/cwd")" == "$disk" ]] || fail "SETUP.EXE ran in $(cat "$work/seen/cwd")"
[[ "$(cat "$work/seen/args")" == "" ]] || fail "SETUP.EXE got arguments: $(cat "$work/seen/args")"

printf 'C:\\\r\nC:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n' >"$work/expected-record"
printf 'YES\r\n0\r\n' >"$work/expected-marker"
[[ -f "$work/seen/record" ]] || fail "no DIR.DAT in the installer folder when SETUP.EXE ran"
cmp "$work/seen/record" "$work/expected-record" || {
    od -c "$work/seen/record" >&2
    fail "DIR.DAT differs"
}
[[ -f "$work/seen/copy" ]] || fail "no copy of DIR.DAT in the target when SETUP.EXE ran"
cmp "$work/seen/copy" "$work/expected-record" || fail "the copy of DIR.DAT differs"
[[ -f "$work/seen/marker" ]] || fail "no INSTALL.DAT in the target when SETUP.EXE ran"
cmp "$work/seen/marker" "$work/expected-marker" || {
    od -c "$work/seen/marker" >&2
    fail "INSTALL.DAT differs"
}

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
echo "PASS"
