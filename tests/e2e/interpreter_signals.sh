#!/usr/bin/env bash
# Signals while the command interpreter copies the record, in tmux: OK on the
# location screen starts a slow interpreter (COMSPEC names a script that
# waits), and then INT, TERM or HUP sent to PLACIFY.EXE, Ctrl+C typed at the
# terminal, or INT sent to the interpreter alone ends both: PLACIFY.EXE by the
# same signal (the shell sees 128 + its number), the shell's screen back in
# the terminal's own modes, no INSTALL.DAT, no SETUP.EXE, and no interpreter
# left running.
# Usage: interpreter_signals.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin signals "$1"
shell_mark=signals-shell-mark

# The shell's prompt on the last line it wrote.
prompt_again() { [[ $(screen | grep -v '^$' | tail -1) == 'signals$' ]]; }

# run_case NAME HOW SIGNAL CODE: a fresh copy of the installer folder, the
# commit, and the signal sent as HOW says (to-placify, typed or
# to-interpreter) while the interpreter runs.
run_case() {
    local name=$1 how=$2 signal=$3 code=$4
    session=$name
    disk="$work/$name/disk"
    mkdir -p "$disk"
    cp -R "$installer"/. "$disk"/
    rm -f "$disk/DIR.DAT"
    disk=$(cd "$disk" && pwd -P)
    rm -rf "$work/seen"
    install_recording_setup
    # The interpreter tells its own id and its parent's, then waits.
    cat >"$disk/SLOW.COM" <<SLOW
#!/bin/sh
echo "\$\$ \$PPID" >"$work/$name/ids"
exec sleep 60
SLOW
    chmod +x "$disk/SLOW.COM"

    tmx new-session -d -s "$session" -x 80 -y 25 -c "$disk" \
        "env -i HOME='$work' HISTFILE=/dev/null PATH='$PATH' TERM=xterm-256color PS1='signals\$ ' bash --norc --noprofile"
    wait_for 'signals$'
    keys -l "echo $shell_mark"
    keys Enter
    # The program is the whole line: bash drops the rest of a line whose
    # command ended by SIGINT.
    keys -l "DOS_DRIVES='$(product_drives)' COMSPEC='C:\\SLOW.COM' ./PLACIFY.EXE"
    keys Enter
    wait_for "Installation Location"
    wait_for "C:\\SENTRIVO"
    commit_product_target

    wait_file "$work/$name/ids"
    local interpreter placify
    read -r interpreter placify <"$work/$name/ids" || fail "the interpreter did not start"
    case $how in
        to-placify) kill -s "$signal" "$placify" ;;
        typed) keys C-c ;;
        to-interpreter) kill -s "$signal" "$interpreter" ;;
    esac

    poll prompt_again || fail "the shell did not take over again"
    keys -l 'echo "placify-exit=$?"'
    keys Enter
    wait_for "placify-exit=$code"
    poll eval "! kill -0 $interpreter 2>/dev/null" || fail "the interpreter is still running"
    shows "$shell_mark" || fail "the shell's screen did not come back"
    lacks "Installation Location" || fail "the location screen stayed"
    [[ $(tmx display -p -t "$session" '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag}') == "0 1 0 0" ]] ||
        fail "the terminal's own screen and modes did not come back"
    [[ ! -f "$work/seen/ran" ]] || fail "SETUP.EXE was started"
    local target
    target=$(entry "$disk" PRODUCT)
    [[ -z $target || -z $(entry "$target" INSTALL.DAT) ]] || fail "INSTALL.DAT was written"
    tmx kill-session -t "$session"
}

installer=$1
run_case int-to-placify to-placify INT 130
run_case term-to-placify to-placify TERM 143
run_case hup-to-placify to-placify HUP 129
run_case ctrl-c typed INT 130
run_case int-to-interpreter to-interpreter INT 130
e2e_result interpreter_signals
