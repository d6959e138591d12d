#!/usr/bin/env bash
# WELCOME.EXE inside GNU screen with its defaults (no altscreen, so the
# alternate-screen strings do nothing), itself inside tmux: Quit leaves no
# part of the form on the screen, only the shell's prompt and what it prints
# next.
# Usage: gnu_screen.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

command -v screen >/dev/null || { echo "SKIP: no GNU screen"; exit 0; }
installer_begin gnu-screen "$1"

# screen's own configuration files are left out; its default is altscreen off.
# Its session lives in the test's screen folder, where the end quits it.
tmx new-session -d -s "$session" -x 80 -y 26 -c "$disk" \
    "env -i HOME='$work' PATH='$PATH' TERM=xterm-256color LANG=C.UTF-8 $(e2e_screen_env) \
     screen -q -S gnu-screen-$$ env HISTFILE=/dev/null PS1='inner\$ ' bash --norc --noprofile"
wait_for 'inner$'
keys -l "DOS_DRIVES='C=$disk' ./WELCOME.EXE; echo \"welcome-exit=\$?\""
keys Enter
wait_for "Quit"
wait_for "Sentrivox"

# Quit, by its hot spot: the button on the last text row of the form.
row=$(screen | grep -nF "Quit" | tail -1 | cut -d: -f1)
line=$(screen | sed -n "${row}p")
before=${line%%Quit*}
keys -l $'\e[<0;'"$((${#before} + 2));$row"$'M\e[<0;'"$((${#before} + 2));$row"'m'
wait_for "welcome-exit=0"
for text in "Sentrivox" "Quit" "OK"; do
    screen | grep -v "welcome-exit\|inner\\$" | grep -qF "$text" && fail "'$text' of the form stayed on the screen"
done
e2e_result gnu_screen
