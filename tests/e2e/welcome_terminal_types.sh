#!/usr/bin/env bash
# WELCOME.EXE in tmux under the terminal type E2E_TERM and a locale without
# UTF-8: the box lines and the scroll bar come from the terminal's
# line-drawing set or ASCII, never UTF-8; the scroll bar's thumb stands apart
# from its track and moves with the text, and its arrows are ASCII inside
# screen and tmux; the bright white text area has other colours than the light
# grey buttons, under the terminal's palette, direct colours and the theme's.
# Usage: welcome_terminal_types.sh <installer-folder> <build-dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/installer.sh"

term=${E2E_TERM:-xterm-256color}
installer_begin welcome-terms "$1"

tmx new-session -d -s "$session" -x 80 -y 25 -c "$disk" \
    "env TERM=$term LANG=C LC_ALL= LC_CTYPE= DOS_DRIVES='C=$disk' ./WELCOME.EXE; sleep 30"
wait_for "Installation"

screen | grep -qF "─" && fail "UTF-8 box lines under LANG=C"

# The scroll bar: the column left of the text box's right border, the up
# arrow at row 2, the down arrow at row 18; between them the thumb on one row
# and the track on all others.
bar_column=$(row 2 | awk '{ print length($0) - 1 }')
bar() { screen | sed -n '4,18p' | cut -c"$bar_column"; }
thumb_row() {
    local track
    track=$(bar | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
    bar | grep -nvxF -- "$track" | cut -d: -f1
}
[[ $(bar | sort -u | wc -l) == 2 ]] || fail "the scroll bar is not a track and a thumb: $(bar | tr '\n' ' ')"
[[ $(thumb_row | wc -l) == 1 ]] || fail "no single thumb on the track: $(bar | tr '\n' ' ')"
first=$(thumb_row)
keys PageDown
keys PageDown
thumb_below_first() { [[ $(thumb_row | wc -l) == 1 && $(thumb_row) -gt $first ]]; }
poll thumb_below_first || fail "the thumb did not move down: $(bar | tr '\n' ' ')"

# The scroll bar's arrows: the entries of screen and tmux promise arrows in
# the line-drawing set that the terminal outside may lack, so there they are
# the ASCII ones.
case $term in
    screen* | tmux*)
        arrows="$(row 2 | cut -c"$bar_column")$(row 18 | cut -c"$bar_column")"
        [[ $arrows == "^v" ]] || fail "scroll bar arrows '$arrows', expected '^v'"
        ;;
esac

# Colours: row 4 lies in the text area, row 21 holds the buttons. The text
# area is bright white (15), the buttons light grey (7).
colour_row() { colours | sed -n "$(($1 + 1))p"; }
colours_are() {
    [[ $(colour_row 4) == *"$1"* && $(colour_row 21) == *"$2"* && $(colour_row 4) != *"$2"* ]]
}
check_colours() {
    local text_back=$1 button_back=$2
    poll colours_are "$text_back" "$button_back" && return 0
    [[ $(colour_row 4) == *"$text_back"* ]] || fail "text area colours: $(colour_row 4 | cat -v)"
    [[ $(colour_row 21) == *"$button_back"* ]] || fail "button colours: $(colour_row 21 | cat -v)"
    [[ $(colour_row 4) != *"$button_back"* ]] || fail "the text area is light grey: $(colour_row 4 | cat -v)"
}
case $term in
    xterm* | screen* | tmux* | rxvt*) check_colours "$(background_of "$term" 15)" "$(background_of "$term" 7)" ;;
    *) check_colours $'\e[40m' $'\e[47m' ;; # eight colours: shown the other way round
esac

# The same screen where the environment claims direct colours, and where the
# user asks for the theme's sixteen colours. GNU screen's type outside tmux
# keeps them (screen leaves the COLORTERM of the terminal it runs in); inside
# tmux, which reads direct colours, it takes them.
# run_with ENV-ARGUMENTS: WELCOME again, with env's options and assignments.
# The new session starts before the old one ends: a server left without a
# session exits, and a client that meets it going fails.
run_with() {
    local old=$session
    session="$old-$((++runs))"
    tmx new-session -d -s "$session" -x 80 -y 25 -c "$disk" \
        "env $1 TERM=$term LANG=C LC_ALL= LC_CTYPE= DOS_DRIVES='C=$disk' ./WELCOME.EXE; sleep 30"
    tmx kill-session -t "$old"
    wait_for "Installation"
}
runs=0
case $term in
    xterm* | tmux*)
        run_with COLORTERM=truecolor
        check_colours $'\e[48;2;255;255;255m' $'\e[48;2;170;170;170m'
        run_with INSTALLER_COLOURS=16
        check_colours $'\e[107m' $'\e[47m'
        ;;
    screen)
        run_with "-u TMUX -u TERM_PROGRAM COLORTERM=truecolor"
        check_colours $'\e[107m' $'\e[47m'
        run_with COLORTERM=truecolor
        check_colours $'\e[48;2;255;255;255m' $'\e[48;2;170;170;170m'
        ;;
esac
echo "PASS"
