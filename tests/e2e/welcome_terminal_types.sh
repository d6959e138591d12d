#!/usr/bin/env bash
# WELCOME.EXE in tmux under the terminal type E2E_TERM and a locale without
# UTF-8: the box lines and the scroll bar come from the terminal's
# line-drawing set or ASCII, never UTF-8; the scroll bar's thumb stands apart
# from its track and moves with the text; the bright white text area has
# other colours than the light grey buttons.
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
[[ $(thumb_row) -gt $first ]] || fail "the thumb did not move down: $(bar | tr '\n' ' ')"

# Colours: row 4 lies in the text area, row 21 holds the buttons.
colour_row() { tmx capture-pane -p -e -t "$session" | sed -n "$(($1 + 1))p"; }
case $term in
    xterm* | screen* | tmux* | rxvt*) text_back=$'\e[107m' ;;
    *) text_back=$'\e[40m' ;;  # eight colours: shown the other way round
esac
[[ $(colour_row 4) == *"$text_back"* ]] || fail "text area colours: $(colour_row 4 | cat -v)"
[[ $(colour_row 21) == *$'\e[47m'* ]] || fail "button colours: $(colour_row 21 | cat -v)"
[[ $(colour_row 4) != *$'\e[47m'* ]] || fail "the text area is light grey: $(colour_row 4 | cat -v)"
echo "PASS"
