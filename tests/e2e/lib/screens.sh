# Sourced after installer.sh by the scripts that compare whole screens: the
# same steps of a form program under two terminal types (or environments),
# each screen captured whole and compared cell for cell by screen_cells.pl.
#
# GNU screen runs inside a tmux pane of the private server, with a socket
# folder of its own and without autodetach, so that no session outlives the
# script: the harness's end quits every one of them, however the script ends.

screens_lib=$(dirname "${BASH_SOURCE[0]}")

# screens_begin NAME INSTALLER-FOLDER: as installer_begin, with GNU screen's
# sessions in the test's own screen folder, which the harness's end quits.
screens_begin() {
    installer_begin "$1" "$2"
    SCREENDIR=$E2E_SCREENDIR
    printf 'autodetach off\nstartup_message off\naltscreen on\n' >"$work/screenrc"
}

# capture FILE: the pane's screen with its colours, blanks at the ends of the
# rows included (-N): a row's cells from the first never written on are
# the terminal's own blanks.
capture() { tmx capture-pane -p -e -N -t "$session" >"$1"; }

# same_screen WHAT FIRST SECOND: fails, with the differing cells, where the
# two captured screens differ in a cell.
same_screen() {
    local differences
    if ! differences=$(perl "$screens_lib/screen_cells.pl" 80 "$2" "$3" "${2##*/}" "${3##*/}"); then
        fail "$1 differs cell for cell:"$'\n'"$differences" || true
    fi
}

# settled_capture FILE: the screen, once it has stopped changing.
settled_capture() {
    settle
    capture "$1"
}

# start_in_tmux TERM TMUX-KEPT NAME COMMAND: a session NAME of the private
# server whose program runs under TERM, in tmux's environment (yes) or in
# that of a remote login from inside tmux (no), which brings TERM and the
# locale along but none of the variables tmux sets (TMUX, TERM_PROGRAM).
start_in_tmux() {
    local term=$1 keep=$2 name=$3 command=$4 environment="env"
    [[ $keep == yes ]] || environment="env -i HOME='$work' PATH='$PATH'"
    session=$name
    tmx new-session -d -s "$name" -x 80 -y 25 -c "$disk" \
        "$environment TERM=$term LANG=C.UTF-8 $command; sleep 60"
}

# start_in_gnu_screen TERM NAME COMMAND: GNU screen in a tmux pane, told TERM
# (its `term`), the program in its window with STY set and without tmux's
# TMUX; screen draws on the pane as on a tmux-256color terminal.
start_in_gnu_screen() {
    local term=$1 name=$2 command=$3
    session=$name
    tmx new-session -d -s "$name" -x 80 -y 25 -c "$disk" \
        "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL= SCREENDIR='$SCREENDIR' \
         screen -q -c '$work/screenrc' -T $term -S $name-$$ \
         env -u TMUX sh -c \"$command\""
}
