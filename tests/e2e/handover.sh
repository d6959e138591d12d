#!/usr/bin/env bash
# What the terminal shows between the programs, in tmux: the road from
# WELCOME.EXE with a slow command interpreter (COMSPEC) and a slow SETUP.EXE.
# The pane is captured all along: the shell's text never shows between two
# screens; while the interpreter runs the location screen stays, in the
# terminal's own modes; when SETUP starts the screen is the blue backdrop,
# again in the terminal's own modes, on the terminal's own screen. The
# terminal is never asked anything (no answer can reach SETUP), and what an
# interpreter writes is painted over. A failed chain ends with the
# report's error line on the shell's screen. Then, under a file size limit of
# 0, the commit reports its failure as for a full disk and leaves no
# temporary file.
# It runs under the terminal type E2E_TERM.
# Usage: handover.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

installer_begin handover "$1"
term=${E2E_TERM:-xterm-256color}
mark="SHELL-TEXT-MARK"

# The interpreter and SETUP.EXE each say when they start and wait a while
# before they go on, writing nothing to the terminal meanwhile.
cat >"$disk/SLOW.COM" <<SLOW
#!/bin/sh
touch "$work/interpreter-started"
sleep 2.5
touch "$work/interpreter-ending"
exec "$disk/COMMAND.COM" "\$@"
SLOW
cat >"$disk/SETUP.EXE" <<SETUP
#!/bin/sh
touch "$work/setup-started"
sleep 2.5
echo done >"$work/setup-ran"
SETUP
chmod +x "$disk/SLOW.COM" "$disk/SETUP.EXE"

# The shell keeps TMUX, which tmux gives every pane.
tmx new-session -d -s handover -x 80 -y 25 -c "$disk" \
    "env -i TMUX=\"\$TMUX\" HOME='$work' HISTFILE=/dev/null PATH='$PATH' TERM=$term PS1='handover\$ ' bash --norc --noprofile"
wait_for 'handover$'
keys -l "echo $mark; COMSPEC='C:\\SLOW.COM' DOS_DRIVES='$(product_drives)' ./WELCOME.EXE; echo \"installer-exit=\$?\""
keys Enter
wait_for "Quit"

# without_shell_text UNTIL: captures the pane until the command UNTIL
# succeeds; fails at once when the shell's text shows.
without_shell_text() {
    local i
    for ((i = 0; i < E2E_WAIT_TENTHS * 5; i++)); do
        ! shows "$mark" || fail "the shell's text shows between two screens"
        "$@" && return 0
        sleep 0.02
    done
    fail "waited in vain for: $*"
}

# The terminal's own modes for the program that runs now (tmux's flags):
# cursor shown, no mouse reports, line wrap on; the alternate screen kept
# where the terminal has one.
# The second argument is 0 where the program runs on the terminal's own screen.
check_modes_for_the_child() {
    local flags alternate=${2:-1}
    [[ $term == linux ]] && alternate=0
    flags=$(tmx display -p -t "$session" '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{wrap_flag}')
    [[ $flags == "$alternate 1 0 0 1" ]] ||
        fail "$1: alternate/cursor/mouse/wrap flags are '$flags', expected '$alternate 1 0 0 1'"
    stty_of_pane | grep -qE '(^| )icanon( |$)' || fail "$1: not in line mode"
    stty_of_pane | grep -qE '(^| )echo( |$)' || fail "$1: no echo"
}
stty_of_pane() { stty -a -F "$(tmx display -p -t "$session" '#{pane_tty}')"; }

# click_on TEXT: a click (SGR reports, 1-based cells) on the last place the
# screen shows the text.
click_on() {
    local row line before
    row=$(screen | grep -nF -- "$1" | tail -1 | cut -d: -f1)
    line=$(screen | sed -n "${row}p")
    before=${line%%"$1"*}
    keys -l $'\e[<0;'"$((${#before} + 2));$row"$'M\e[<0;'"$((${#before} + 2));$row"'m'
}

# Every row blank on the blue background.
all_blue() {
    local text
    text=$(screen | tr -d ' \n')
    [[ -z $text ]] || return 1
    [[ $(backgrounds) == "$(background_of "$term" 1)" ]]
}

# WELCOME's OK: the backdrop, then the location screen.
keys Enter
without_shell_text shows "Installation Location"
wait_for "C:\\SENTRIVO"

# OK on the location screen: the location screen stays while the
# interpreter runs. What the terminal is sent from here on is logged.
tmx pipe-pane -o -t "$session" "cat >>'$work/sent'"
commit_product_target
without_shell_text test -f "$work/interpreter-started"
without_shell_text shows "Installation Location"
check_modes_for_the_child "while the interpreter runs"
shows "Installation Location" || fail "the location screen went away for the interpreter"
[[ -f $work/interpreter-ending ]] && fail "the interpreter ended before the pane was checked"

# The chain: the backdrop is on the terminal when SETUP starts, and stays.
without_shell_text test -f "$work/setup-started"
without_shell_text all_blue
check_modes_for_the_child "when SETUP runs" 0
all_blue || fail "the backdrop went away while SETUP ran"
[[ -f $work/setup-ran ]] && fail "SETUP ended before the pane was checked"
wait_file "$work/setup-ran"
wait_for "installer-exit=0"
tmx pipe-pane -t "$session"
! grep -qF $'\e[6n' "$work/sent" || fail "the terminal was asked where its cursor is"

# --- An interpreter that writes, and a chain that fails: everything is drawn
# again after the interpreter, the report stands over the backdrop, and after
# its key the shell shows the report's error line alone.
cat >"$disk/LOUD.COM" <<LOUD
#!/bin/sh
echo "interpreter-says-hello" >&2
exec "$disk/COMMAND.COM" "\$@"
LOUD
chmod +x "$disk/LOUD.COM"
rm -f "$disk/SETUP.EXE" "$work/sent"
keys -l "clear; COMSPEC='C:\\LOUD.COM' DOS_DRIVES='$(product_drives)' ./PLACIFY.EXE; echo \"report-exit=\$?\""
keys Enter
wait_for "Installation Location"
tmx pipe-pane -o -t "$session" "cat >>'$work/sent'"
commit_product_target
wait_for "File not found in module INSTALLD"
lacks "interpreter-says-hello" || fail "the interpreter's output was not painted over"
grep -qF $'\e[2J' "$work/sent" || fail "after the interpreter that wrote: no full frame"
tmx pipe-pane -t "$session"
keys -l "k"
wait_for "report-exit=255"
shows "File not found in module INSTALLD" || fail "the report's error line is not on the shell's screen"
lacks "Press any key to return to system" || fail "the report's prompt for a key was left on the shell's screen"

# --- A file size limit of 0: the commit's message, nothing left behind.
rm -f "$(entry "$disk" DIR.DAT)"
rm -rf "$(entry "$disk" PRODUCT)"
keys -l "ulimit -f 0; env -u COMSPEC DOS_DRIVES='$(product_drives)' ./PLACIFY.EXE; echo \"placify-exit=\$?\""
keys Enter
wait_for "Installation Location"
wait_for "C:\\SENTRIVO"
commit_product_target
wait_for "Cannot make directory.  Check directory name."
left=$(find "$disk" -name '.*' -print)
[[ -z $left ]] || fail "temporary files left: $left"
[[ -z $(entry "$disk" DIR.DAT) ]] || fail "a DIR.DAT was written beyond the limit"
keys Enter
wait_gone "Cannot make directory."
click_on "Quit"
wait_for "placify-exit=0"
left=$(find "$disk" -name '.*' -print)
[[ -z $left ]] || fail "temporary files left after the end: $left"
e2e_result handover
