#!/usr/bin/env bash
# The screens of both form programs are cell for cell the same (glyph,
# colours) whatever the terminal type claims: in tmux told xterm-256color or
# xterm, with TMUX set and without it (as over a remote login from inside
# tmux), as under tmux's own tmux-256color; and in GNU screen told
# xterm-256color as under its own screen-256color. Compared: the welcome
# screen, the location screen, the help window, and the directory list after
# 25 Downs in a folder of 40 subfolders.
# Usage: whole_screens.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/screens.sh"

screens_begin whole-screens "$1"
# Every screen is compared, whatever an earlier one showed.
E2E_FAIL_FAST=
for n in $(seq -w 0 39); do mkdir "$disk/FOLDER$n"; done
programs="env -u COMSPEC DOS_DRIVES='C=$disk'"

# take_screens LABEL STARTER ARGS...: the four screens under one terminal,
# started by `STARTER ARGS... NAME COMMAND`, into $work/LABEL.*.
take_screens() {
    local label=$1
    shift
    "$@" "$label-welcome" "$programs ./WELCOME.EXE"
    wait_for "Installation"
    settled_capture "$work/$label.welcome"
    "$@" "$label-placify" "$programs ./PLACIFY.EXE"
    wait_for "Installation Location"
    settled_capture "$work/$label.placify"
    # Drive1 has the focus; Shift+Tab wraps to Help.
    keys BTab
    keys Space
    wait_for "Installation Help"
    settled_capture "$work/$label.help"
    # OK closes the window, Help has the focus; on by Drive1 and DirPath to
    # the directory list.
    keys Tab
    keys Enter
    wait_gone "Installation Help"
    keys Tab
    keys Tab
    keys Tab
    for _ in $(seq 25); do keys Down; done
    wait_for "FOLDER2"
    settled_capture "$work/$label.folders"
}

# compare LABEL REFERENCE: each screen of LABEL against the reference's.
compare() {
    local what
    for what in welcome placify help folders; do
        same_screen "$what under $1" "$work/$2.$what" "$work/$1.$what"
    done
}

take_screens tmux-own start_in_tmux tmux-256color yes
for term in xterm-256color xterm; do
    for keep in yes no; do
        take_screens "tmux-$term-tmux-$keep" start_in_tmux "$term" "$keep"
        compare "tmux-$term-tmux-$keep" tmux-own
    done
done

if command -v screen >/dev/null; then
    take_screens screen-own start_in_gnu_screen screen-256color
    take_screens screen-xterm-256color start_in_gnu_screen xterm-256color
    compare screen-xterm-256color screen-own
fi
e2e_result whole_screens
