#!/usr/bin/env bash
# The demonstration form on a real terminal (tmux): what it shows and in which
# colours, keys and mouse, the notice of a small terminal, and the terminal
# put back on every way out (normal end, the unhandled-error report, Ctrl+C,
# SIGTERM, SIGHUP, a crash), under several terminal types.
#
#   bash terminal_demo.sh <disk-dir> <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

build=$(cd "$2" && pwd)
demo=$build/tools/demo_form
e2e_begin terminal-demo
failures=0

fail() {
    echo "FAIL [$1]: $2" >&2
    failures=$((failures + 1))
}

# start NAME TERM COLUMNS ROWS [ARGUMENTS]: the demo in a session of its own.
# Around it, a shell records the terminal modes, the exit code and stderr, and
# then reads one line as any program after it would.
start() {
    local name=$1 term=$2 columns=$3 rows=$4
    shift 4
    local lang=${LANG_OF_RUN:-C.UTF-8}
    local w=$work/$name
    cat >"$w.sh" <<EOF
trap : INT
export TERM=$term LANG=$lang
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
}

screen_of() { tmx capture-pane -p -t "$1"; }
colours_of() { tmx capture-pane -p -e -t "$1"; }

# wait_for NAME TEXT: until the pane shows the text (5 s at most).
wait_for() {
    local i
    for i in $(seq 100); do
        if screen_of "$1" | grep -qF -- "$2"; then
            return 0
        fi
        sleep 0.05
    done
    fail "$1" "never showed '$2'; the screen was:"
    screen_of "$1" >&2
    return 1
}

wait_gone() {
    local i
    for i in $(seq 100); do
        if ! screen_of "$1" | grep -qF -- "$2"; then
            return 0
        fi
        sleep 0.05
    done
    fail "$1" "still shows '$2'"
    return 1
}

# wait_exit NAME CODE: the program ended with that code.
wait_exit() {
    local i
    for i in $(seq 100); do
        [[ -f $work/$1.exit ]] && break
        sleep 0.05
    done
    if [[ ! -f $work/$1.exit ]]; then
        fail "$1" "did not end"
        return 1
    fi
    local code
    code=$(cat "$work/$1.exit")
    [[ $code == "$2" ]] || fail "$1" "exit code $code, expected $2"
}

# The terminal after the program: modes as before, normal screen, cursor
# shown, no mouse reporting, auto-wrap on, and a line read at the prompt.
check_restored() {
    local name=$1
    local w=$work/$name
    # The first line holds speed and size, which may have changed.
    if ! diff <(tail -n +2 "$w.before") <(tail -n +2 "$w.after") >/dev/null; then
        fail "$name" "terminal modes differ after the program:"
        diff <(tail -n +2 "$w.before") <(tail -n +2 "$w.after") >&2
    fi
    grep -qE '(^| )icanon( |$)' "$w.after" || fail "$name" "icanon is off"
    grep -qE '(^| )echo( |$)' "$w.after" || fail "$name" "echo is off"
    local flags
    flags=$(tmx display -p -t "$name" \
        '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag} #{wrap_flag}')
    [[ $flags == "0 1 0 0 0 1" ]] ||
        fail "$name" "alternate/cursor/mouse/sgr/wrap flags are '$flags', expected '0 1 0 0 0 1'"
    tmx send-keys -t "$name" -l "typed back"
    tmx send-keys -t "$name" Enter
    wait_for "$name" "READ:typed back"
}

# The demo's process: the child of the pane's shell (read from /proc, which
# needs no procps).
demo_pid() {
    local shell_pid process stat
    shell_pid=$(tmx display -p -t "$1" '#{pane_pid}')
    for process in /proc/[0-9]*; do
        [[ $(cat "$process/comm" 2>/dev/null) == demo_form ]] || continue
        read -r -a stat <"$process/stat" || continue
        [[ ${stat[3]} == "$shell_pid" ]] && echo "${process#/proc/}"
    done
}

# A click on the Quit button, in the form's design place or ROWS lower, as
# SGR reports (1-based cells).
click_quit() {
    local row=$((15 + ${2:-0}))
    tmx send-keys -t "$1" -l $'\e[<0;53;'"$row"$'M\e[<0;53;'"$row"'m'
}

# The 1-based screen row that holds the text.
row_of() { screen_of "$1" | grep -nF -- "$2" | head -1 | cut -d: -f1; }

# --- A normal run: screen, colours, typing, keys, a message box, the mouse.
start main tmux-256color 80 25
if wait_for main "Terminal Demo"; then
    screen_of main | grep -qF "┌─" || fail main "no box lines in UTF-8"
    screen_of main | grep -qE "Show +Fail +Quit" || fail main "buttons missing"
    flags=$(tmx display -p -t main '#{alternate_on} #{cursor_flag} #{mouse_button_flag} #{mouse_sgr_flag}')
    [[ $flags == "1 1 1 1" ]] || fail main "modes while running: '$flags', expected '1 1 1 1'"
    # Cyan form (46), light grey buttons (47), the light red Quit button (101).
    quit_row=$(colours_of main | grep -F "Quit")
    [[ $quit_row == *$'\e[46m'* ]] || fail main "form background is not cyan"
    [[ $quit_row == *$'\e[101m'* ]] || fail main "Quit is not light red (bright background)"
    tmx send-keys -t main -l "héllo"
    wait_for main "│héllo"
    tmx send-keys -t main Home
    tmx send-keys -t main -l "X"
    tmx send-keys -t main End
    tmx send-keys -t main -l "YZ"
    tmx send-keys -t main BSpace
    wait_for main "│XhélloY "
    tmx send-keys -t main Enter
    wait_for main "You typed: XhélloY"
    tmx send-keys -t main Escape
    wait_gone main "You typed:"
    # Bracketed paste: one piece, line ends and all, into the box.
    tmx send-keys -t main End
    tmx set-buffer -b demo " pasted"
    tmx paste-buffer -p -b demo -t main
    wait_for main "│XhélloY pasted"
    # Dragging the title bar moves the form; its buttons go with it.
    tmx send-keys -t main -l $'\e[<0;30;5M\e[<32;31;6M\e[<32;32;7M\e[<0;32;7m'
    for i in $(seq 50); do
        [[ $(row_of main "Terminal Demo") == 7 ]] && break
        sleep 0.05
    done
    [[ $(row_of main "Terminal Demo") == 7 ]] || fail main "the drag did not move the form"
    click_quit main 2
    wait_exit main 0 && check_restored main
fi

# --- The unhandled-error report, on the screen and on stderr after it.
start failing tmux-256color 80 25
if wait_for failing "Terminal Demo"; then
    tmx send-keys -t failing Tab Tab Space
    wait_for failing "Path not found in module DEMO"
    wait_for failing "Press any key to return to system"
    tmx send-keys -t failing -l "k"
    wait_exit failing 255 && check_restored failing
    grep -qF "Path not found in module DEMO" "$work/failing.stderr" ||
        fail failing "report not on stderr"
fi

# --- Signals and a crash: the terminal comes back, the exit tells the signal.
start interrupt tmux-256color 80 25
if wait_for interrupt "Terminal Demo"; then
    tmx send-keys -t interrupt C-c
    wait_exit interrupt 130 && check_restored interrupt
fi
for signal in TERM HUP; do
    name=signal-$signal
    start "$name" tmux-256color 80 25
    if wait_for "$name" "Terminal Demo"; then
        kill -s "$signal" "$(demo_pid "$name")"
        code=$((128 + $(kill -l "$signal")))
        wait_exit "$name" "$code" && check_restored "$name"
    fi
done
start crash tmux-256color 80 25 crash
wait_exit crash 139 && check_restored crash

# --- Too small: a notice; the keys typed meanwhile arrive after enlarging.
start small tmux-256color 80 24
if wait_for small "this one is 80 x 24."; then
    screen_of small | grep -qF "This program needs a terminal of 80 x 25;" ||
        fail small "the notice does not say what is needed"
    tmx send-keys -t small -l "ab"
    sleep 0.2
    screen_of small | grep -qF "Terminal Demo" && fail small "form shown while too small"
    tmx resize-window -t small -x 80 -y 25
    wait_for small "│ab"
    tmx resize-window -t small -x 60 -y 25
    wait_for small "60 x 25. Please enlarge it."
    tmx resize-window -t small -x 100 -y 30
    wait_for small "│ab"
    tmx send-keys -t small Escape
    wait_exit small 0 && check_restored small
fi

# --- Terminal types: the same run under each, with the colours each has.
for term in xterm-256color screen linux xterm; do
    name=term-$term
    start "$name" "$term" 80 25
    if wait_for "$name" "Terminal Demo"; then
        quit_row=$(colours_of "$name" | grep -F "Quit")
        case $term in
            *256color) want=$'\e[101m' ;;
            *) want=$'\e[41m' ;;  # eight colours: the nearest dark one
        esac
        [[ $quit_row == *"$want"* ]] || fail "$name" "Quit button colour: ${quit_row@Q}"
        tmx send-keys -t "$name" -l "ok"
        tmx send-keys -t "$name" Home
        tmx send-keys -t "$name" -l ">"
        wait_for "$name" "│>ok"
        click_quit "$name"
        wait_exit "$name" 0 && check_restored "$name"
    fi
done

# --- A paste of 100,000 characters: taken in one piece, and the program goes on.
start bigpaste tmux-256color 80 25
if wait_for bigpaste "Terminal Demo"; then
    head -c 100000 /dev/zero | tr '\0' 'p' >"$work/bigpaste.txt"
    tmx load-buffer -b big "$work/bigpaste.txt"
    tmx paste-buffer -p -b big -t bigpaste
    tmx send-keys -t bigpaste -l "Z"
    wait_for bigpaste "pppZ"
    tmx send-keys -t bigpaste Escape
    wait_exit bigpaste 0 && check_restored bigpaste
fi

# --- A locale without UTF-8: ASCII lines instead of box drawing.
LANG_OF_RUN=C start ascii tmux-256color 80 25
if wait_for ascii "Terminal Demo"; then
    screen_of ascii | grep -qE '\+-+ Terminal Demo -+\+' || fail ascii "no ASCII box lines"
    screen_of ascii | grep -qF "─" && fail ascii "box drawing characters under LANG=C"
    tmx send-keys -t ascii Escape
    wait_exit ascii 0 && check_restored ascii
fi

# --- Not on a terminal: one line on stderr, exit code 1.
if "$demo" </dev/null >"$work/not-a-tty.out" 2>"$work/not-a-tty.err"; then
    fail not-a-tty "succeeded without a terminal"
else
    code=$?
    [[ $code == 1 ]] || fail not-a-tty "exit code $code, expected 1"
fi
[[ $(wc -l <"$work/not-a-tty.err") == 1 ]] || fail not-a-tty "stderr is not one line"
grep -q "terminal" "$work/not-a-tty.err" || fail not-a-tty "stderr does not say why"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "terminal demo: all checks passed"
