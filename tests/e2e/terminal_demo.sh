#!/usr/bin/env bash
# The demonstration form on a real terminal (tmux): what it shows and in which
# colours, keys and mouse, the notice of a small terminal, and the terminal
# put back on every way out (normal end, the unhandled-error report, Ctrl+C,
# every signal whose default action ends a process, a crash), under several
# terminal types; a terminal that cannot place the cursor is refused.
#
#   bash terminal_demo.sh <disk-dir> <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=$(cd "$2" && pwd)
demo=$build/tools/demo_form
e2e_begin terminal-demo

# start NAME TERM COLUMNS ROWS [ARGUMENTS]: the demo in a session of its own,
# which the helpers then work on.
# Around it, a shell records the terminal modes, the exit code and stderr, and
# then reads one line as any program after it would.
start() {
    local name=$1 term=$2 columns=$3 rows=$4
    shift 4
    local lang=${LANG_OF_RUN:-C.UTF-8}
    local w=$work/$name
    cat >"$w.sh" <<EOF
trap : INT
ulimit -c 0
export TERM=$term LANG=$lang
if [ "$term" = unset ]; then unset TERM; fi
cd '$work'
stty -a >'$w.before'
'$demo' $* 2>'$w.stderr'
echo \$? >'$w.exit.tmp'
stty -a >'$w.after'
mv '$w.exit.tmp' '$w.exit'
read -r line
echo "READ:\$line"
sleep 600
EOF
    tmx new-session -d -s "$name" -x "$columns" -y "$rows" "sh '$w.sh'"
    session=$name
}

# wait_exit CODE: the program ended with that code.
wait_exit() {
    local done=$work/$session.exit
    poll test -f "$done" || {
        fail "did not end"
        return 1
    }
    local code
    code=$(cat "$done")
    [[ $code == "$1" ]] || fail "exit code $code, expected $1"
}

# The terminal after the program: modes as before, normal screen, cursor
# shown, no mouse reporting, auto-wrap on, and a line read at the prompt.
check_restored() {
    local w=$work/$session
    # The first line holds speed and size, which may have changed.
    if ! diff <(tail -n +2 "$w.before") <(tail -n +2 "$w.after") >/dev/null; then
        fail "terminal modes differ after the program:"
        diff <(tail -n +2 "$w.before") <(tail -n +2 "$w.after") >&2
    fi
    grep -qE '(^| )icanon( |$)' "$w.after" || fail "icanon is off"
    grep -qE '(^| )echo( |$)' "$w.after" || fail "echo is off"
    local flags
    flags=$(tmx display -p -t "$session" \
        '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag} #{wrap_flag}')
    [[ $flags == "0 1 0 0 0 1" ]] ||
        fail "alternate/cursor/mouse/sgr/wrap flags are '$flags', expected '0 1 0 0 0 1'"
    keys -l "typed back"
    keys Enter
    wait_for "READ:typed back"
}

# The demo's process: the child of the pane's shell (read from /proc, which
# needs no procps).
demo_pid() {
    local shell_pid process stat
    shell_pid=$(tmx display -p -t "$session" '#{pane_pid}')
    for process in /proc/[0-9]*; do
        [[ $(cat "$process/comm" 2>/dev/null) == demo_form ]] || continue
        read -r -a stat <"$process/stat" || continue
        [[ ${stat[3]} == "$shell_pid" ]] && echo "${process#/proc/}"
    done
}

# A click on the Quit button, in the form's design place or ROWS lower, as
# SGR reports (1-based cells).
click_quit() {
    local row=$((15 + ${1:-0}))
    keys -l $'\e[<0;53;'"$row"$'M\e[<0;53;'"$row"'m'
}

# The 1-based screen row that holds the text.
row_of() { screen | grep -nF -- "$1" | head -1 | cut -d: -f1; }
title_on_row() { [[ $(row_of "Terminal Demo") == "$1" ]]; }

# --- A normal run: screen, colours, typing, keys, a message box, the mouse.
start main tmux-256color 80 25
if wait_for "Terminal Demo"; then
    screen | grep -qF "┌─" || fail "no box lines in UTF-8"
    screen | grep -qE "Show +Fail +Quit" || fail "buttons missing"
    flags=$(tmx display -p -t "$session" '#{alternate_on} #{cursor_flag} #{mouse_button_flag} #{mouse_sgr_flag}')
    [[ $flags == "1 1 1 1" ]] || fail "modes while running: '$flags', expected '1 1 1 1'"
    # Cyan form, the light red Quit button (a bright background): with 256
    # colours, the nearest of the palette's fixed part.
    quit_row=$(colours | grep -F "Quit")
    [[ $quit_row == *"$(background_of tmux-256color 3)"* ]] || fail "form background is not cyan"
    [[ $quit_row == *"$(background_of tmux-256color 12)"* ]] ||
        fail "Quit is not light red (bright background)"
    keys -l "héllo"
    wait_for "│héllo"
    keys Home
    keys -l "X"
    keys End
    keys -l "YZ"
    keys BSpace
    wait_for "│XhélloY "
    keys Enter
    wait_for "You typed: XhélloY"
    keys Escape
    wait_gone "You typed:"
    # Bracketed paste: one piece, line ends and all, into the box.
    keys End
    tmx set-buffer -b demo " pasted"
    tmx paste-buffer -p -b demo -t "$session"
    wait_for "│XhélloY pasted"
    # Dragging the title bar moves the form; its buttons go with it.
    keys -l $'\e[<0;30;5M\e[<32;31;6M\e[<32;32;7M\e[<0;32;7m'
    poll title_on_row 7 || fail "the drag did not move the form"
    click_quit 2
    wait_exit 0 && check_restored
fi

# --- The unhandled-error report, on the screen and on stderr after it.
start failing tmux-256color 80 25
if wait_for "Terminal Demo"; then
    keys Tab Tab Space
    wait_for "Path not found in module DEMO"
    wait_for "Press any key to return to system"
    keys -l "k"
    wait_exit 255 && check_restored
    grep -qF "Path not found in module DEMO" "$work/failing.stderr" ||
        fail "report not on stderr"
fi

# --- Signals and a crash: the terminal comes back, the exit tells the signal.
start interrupt tmux-256color 80 25
if wait_for "Terminal Demo"; then
    keys C-c
    wait_exit 130 && check_restored
fi
# Every signal whose default action ends a process, from outside.
for signal in TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU SYS TRAP BUS FPE ILL SEGV ABRT \
    IO STKFLT PWR RTMIN RTMAX; do
    name=signal-$signal
    start "$name" tmux-256color 80 25
    if wait_for "Terminal Demo"; then
        kill -s "$signal" "$(demo_pid)"
        code=$((128 + $(kill -l "$signal")))
        wait_exit "$code" && check_restored
    fi
done
start crash tmux-256color 80 25 crash
wait_exit 139 && check_restored

# --- Too small: a notice; the keys typed meanwhile are dropped, not replayed.
start small tmux-256color 76 24
if wait_for "76 x 24. Press Ctrl+C to leave."; then
    screen | grep -qF "This program needs a terminal of at least 80 x" ||
        fail "the notice does not say what is needed"
    keys -l "ab"
    settle
    screen | grep -qF "Terminal Demo" && fail "form shown while too small"
    tmx resize-window -t "$session" -x 80 -y 25
    wait_for "Terminal Demo"
    keys -l "cd"
    wait_for "│cd"
    screen | grep -qF "ab" && fail "keys typed at the notice were replayed"
    tmx resize-window -t "$session" -x 60 -y 25
    wait_for "60 x 25."
    # One row short, and larger: the form again, without its last row or in
    # the middle.
    tmx resize-window -t "$session" -x 80 -y 24
    wait_for "│cd"
    tmx resize-window -t "$session" -x 100 -y 30
    wait_for "│cd"
    keys Escape
    wait_exit 0 && check_restored
fi

# --- Terminal types: the same run under each, with the colours each has.
for term in xterm-256color screen linux xterm; do
    name=term-$term
    start "$name" "$term" 80 25
    if wait_for "Terminal Demo"; then
        quit_row=$(colours | grep -F "Quit")
        case $term in
            xterm* | screen* | tmux* | rxvt*) want=$(background_of "$term" 12) ;;  # bright, whatever their entry counts
            *) want=$'\e[41m' ;;  # eight colours: the nearest dark one
        esac
        [[ $quit_row == *"$want"* ]] || fail "Quit button colour: ${quit_row@Q}"
        keys -l "ok"
        keys Home
        keys -l ">"
        wait_for "│>ok"
        click_quit
        wait_exit 0 && check_restored
    fi
done

# --- A paste of 100,000 characters: taken in one piece, and the program goes on.
start bigpaste tmux-256color 80 25
if wait_for "Terminal Demo"; then
    head -c 100000 /dev/zero | tr '\0' 'p' >"$work/bigpaste.txt"
    tmx load-buffer -b big "$work/bigpaste.txt"
    tmx paste-buffer -p -b big -t "$session"
    keys -l "Z"
    wait_for "pppZ"
    keys Escape
    wait_exit 0 && check_restored
fi

# --- A locale without UTF-8: the terminal's line drawing instead of UTF-8 box
# drawing (tmux shows the set's characters, marked by SO and SI), or ASCII
# lines where its entry has no line drawing.
LANG_OF_RUN=C start line-drawing tmux-256color 80 25
if wait_for "Terminal Demo"; then
    colours | grep -qE $'\x0elq+\x0f Terminal Demo \x0eq+k' || fail "no line-drawing box lines"
    screen | grep -qF "─" && fail "box drawing characters under LANG=C"
    keys Escape
    wait_exit 0 && check_restored
fi
LANG_OF_RUN=C start ascii xterm-r5 80 25
if wait_for "Terminal Demo"; then
    screen | grep -qE '\+-+ Terminal Demo -+\+' || fail "no ASCII box lines"
    screen | grep -qF "─" && fail "box drawing characters under LANG=C"
    keys Escape
    wait_exit 0 && check_restored
fi

# --- Not on a terminal: one line on stderr, exit code 1.
session=
if "$demo" </dev/null >"$work/not-a-tty.out" 2>"$work/not-a-tty.err"; then
    fail "not on a terminal: succeeded without a terminal"
else
    code=$?
    [[ $code == 1 ]] || fail "not on a terminal: exit code $code, expected 1"
fi
[[ $(wc -l <"$work/not-a-tty.err") == 1 ]] || fail "not on a terminal: stderr is not one line"
grep -q "terminal" "$work/not-a-tty.err" || fail "not on a terminal: stderr does not say why"

# --- A terminal that cannot place the cursor, or places it by other sequences
# than ECMA-48's: one line on stderr, exit code 1, and nothing sent to the
# terminal.
for term in dumb unset "" vt52 adm3a; do
    start "unusable-${term:-empty}" "$term" 80 25
    if wait_exit 1; then
        [[ $(wc -l <"$work/$session.stderr") == 1 ]] || fail "stderr is not one line"
        grep -q "cursor" "$work/$session.stderr" ||
            fail "stderr does not say why: $(cat "$work/$session.stderr")"
        flags=$(tmx display -p -t "$session" '#{alternate_on} #{mouse_any_flag}')
        [[ $flags == "0 0" ]] || fail "terminal modes were changed: '$flags'"
    fi
done

e2e_result "terminal demo"
