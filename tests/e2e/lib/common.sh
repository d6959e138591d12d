# Sourced by every end-to-end script: a work folder and a tmux server of the
# script's own, so that runs side by side never meet, both removed however
# the script ends; and the one set of helpers that read and drive a pane.
#
# Ending what a test started (every script gets this from e2e_begin; a script
# that starts GNU screen or another server of its own uses the last two):
#
# - e2e_begin arms e2e_end for every way the script ends: its last line, a
#   failed check under E2E_FAIL_FAST, an exit, and INT, TERM, HUP and PIPE.
# - e2e_end quits every GNU screen session in the test's own screen folder
#   ($E2E_SCREENDIR), kills the test's tmux server, kills what is left of GNU
#   screen's own processes after a grace time, runs what e2e_on_end
#   registered, and then e2e_check_nothing_left: a process of the test that
#   still runs after a grace time fails the test, named with its command line,
#   and is killed. A process of the test is one whose environment holds the
#   test's mark (E2E_MARK=..., which tmx hands to the tmux server and so to
#   every pane) or names the work folder (HOME='$work' of an `env -i`), or
#   whose current folder is in the work folder.
# - e2e_screen_env: the assignments that give GNU screen the test's screen
#   folder and no configuration files; put them in the environment screen is
#   started with, also after an `env -i`: "env -i $(e2e_screen_env) ... screen".
#   A session there is quitted by name (screen -S NAME -X quit) at the end.
# - e2e_on_end COMMAND: one more command to run at the end, before the check
#   (for anything started outside tmux and screen).
#
# The helpers work on the pane of the session named by $session. They never
# sleep a fixed time after a key: a script waits for what the screen must show
# (wait_for, wait_gone), or, where a key must change nothing, until the screen
# has settled (settle).

# e2e_begin NAME: sets $work (a fresh folder) and $socket (the private tmux
# server's name).
e2e_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1-e2e-XXXXXX")
    socket="$1-e2e-$$-$RANDOM"
    E2E_MARK=$socket
    E2E_SCREENDIR=$work/screens
    mkdir -m 700 "$E2E_SCREENDIR"
    e2e_end_commands=()
    failures=0
    trap e2e_end EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 141' PIPE
    # The colours the programs choose depend on the terminal type alone, not
    # on what the environment of the run claims.
    unset COLORTERM INSTALLER_COLOURS
}

e2e_screen_env() {
    printf "SCREENDIR='%s' SCREENRC=/dev/null SYSSCREENRC=/dev/null" "$E2E_SCREENDIR"
}

e2e_on_end() { e2e_end_commands+=("$1"); }

e2e_end() {
    local status=$? command
    trap - EXIT HUP INT TERM PIPE
    # Out of the work folder, so that nothing of the check itself is taken
    # for a process of the test.
    cd / || true
    e2e_quit_screens
    tmx kill-server 2>/dev/null || true
    e2e_end_screens_left
    for command in "${e2e_end_commands[@]}"; do
        eval "$command" || true
    done
    e2e_check_nothing_left || status=1
    rm -rf "$work"
    exit "$status"
}

# Every GNU screen session in the test's screen folder, quitted by its name.
e2e_quit_screens() {
    local socket_file name
    [[ -d ${E2E_SCREENDIR:-} ]] || return 0
    for socket_file in "$E2E_SCREENDIR"/*; do
        [[ -e $socket_file ]] || continue
        SCREENDIR=$E2E_SCREENDIR command screen -S "${socket_file##*/}" -X quit >/dev/null 2>&1 || true
        # A session that did not take the command: its process, by the id its
        # socket is named after (PID.NAME).
        name=${socket_file##*/}
        kill "${name%%.*}" 2>/dev/null || true
    done
}

# GNU screen's own processes of the test that outlive the quit and the end of
# their tmux panes (once seen under load: a session's server still there 5 s
# later), given 2 s and then killed: they are the harness's, not the
# programs' under test, which the check that follows still holds to account.
e2e_end_screens_left() {
    local pid screens i
    for ((i = 0; i < 20; i++)); do
        screens=()
        for pid in $(e2e_own_processes); do
            [[ $(cat "/proc/$pid/comm" 2>/dev/null) == [Ss][Cc][Rr][Ee][Ee][Nn] ]] && screens+=("$pid")
        done
        ((${#screens[@]} > 0)) || return 0
        sleep 0.1
    done
    echo "note: GNU screen left running after its quit, killed: ${screens[*]}" >&2
    kill -KILL "${screens[@]}" 2>/dev/null || true
}

# The ids of the processes of the test that run (see the top of this file).
# The search's own processes, gone by the time it ends, are left out even where
# a variable the script exports names the work folder.
e2e_own_processes() {
    local pid
    for pid in $(e2e_processes_found); do
        [[ -d /proc/$pid ]] && echo "$pid"
    done
}

e2e_processes_found() {
    {
        grep -lsFxz -e "E2E_MARK=$E2E_MARK" /proc/[0-9]*/environ | cut -d/ -f3
        grep -lsFz -e "$work" /proc/[0-9]*/environ | cut -d/ -f3
        find /proc/[0-9]*/cwd -maxdepth 0 \( -lname "$work" -o -lname "$work/*" -o -lname "$work (deleted)" \) 2>/dev/null | cut -d/ -f3
    } | sort -un | grep -vx -e "$$" -e "${BASHPID:-$$}" || true
}

# Fails when a process of the test still runs after a grace of 5 s: each is
# named and killed.
e2e_check_nothing_left() {
    local left i
    for ((i = 0; i < 50; i++)); do
        left=$(e2e_own_processes)
        [[ -n $left ]] || return 0
        sleep 0.1
    done
    echo "FAIL: processes of the test left running:" >&2
    # shellcheck disable=SC2086
    ps -o pid=,args= -p "$(echo $left | tr ' ' ',')" >&2 || true
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null || true
    return 1
}

# tmux on the private server, without the user's configuration.
# The mark goes to the server, which the first call starts, and to every pane.
tmx() { E2E_MARK=$E2E_MARK tmux -L "$socket" -f /dev/null "$@"; }

# How long a wait lasts at most, in tenths of a second.
E2E_WAIT_TENTHS=${E2E_WAIT_TENTHS:-100}

# fail MESSAGE: reports a failed check with the screen of the pane. With
# E2E_FAIL_FAST set the script ends here; otherwise it goes on, and
# e2e_result ends it with the count.
fail() {
    echo "FAIL [${session:-}]: $*" >&2
    if [[ -n ${session:-} ]]; then
        echo "--- screen:" >&2
        screen >&2 2>/dev/null || true
    fi
    failures=$((failures + 1))
    [[ -z ${E2E_FAIL_FAST:-} ]] || exit 1
    return 1
}

# e2e_result NAME: the closing line, and exit code 1 after any failure.
e2e_result() {
    if ((failures > 0)); then
        echo "$1: $failures failure(s)" >&2
        exit 1
    fi
    echo "$1: PASS"
}

e2e_lib=$(dirname "${BASH_SOURCE[0]}")
screen() { tmx capture-pane -p -t "$session"; }
# The colours as the cells show them, reverse video resolved.
colours() { tmx capture-pane -p -e -t "$session" | perl "$e2e_lib/shown_colours.pl"; }
# A background colour as colours() writes it: a colour code, or a colour of
# the 256-colour palette or a direct one.
background_pattern=$'\e\\[(4[0-7]|10[0-7]|48;[0-9;]+)m'
backgrounds() { colours | grep -oE "$background_pattern" | sort -u; }
# background_of TERM COLOUR: the background of a DOS colour (0-15) as
# colours() writes it where the forms run under the terminal type TERM: with
# 256 colours the nearest of the palette's fixed part, else the colour code
# of 16 colours (which an eight-colour terminal shows otherwise).
background_of() {
    local fixed=(16 19 34 37 124 127 130 248 240 63 83 87 203 207 227 231)
    local codes=(40 44 42 46 41 45 43 47 100 104 102 106 101 105 103 107)
    case $1 in
        *256color) printf '\e[48;5;%dm' "${fixed[$2]}" ;;
        *) printf '\e[%dm' "${codes[$2]}" ;;
    esac
}
row() { screen | sed -n "$(($1 + 1))p"; }  # a screen row, counted from 0
keys() { tmx send-keys -t "$session" "$@"; }

# poll CONDITION...: until the command succeeds, E2E_WAIT_TENTHS at most.
poll() {
    local i
    for ((i = 0; i < E2E_WAIT_TENTHS * 2; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

shows() { screen | grep -qF -- "$1"; }
lacks() { ! screen | grep -qF -- "$1"; }

wait_for() { poll shows "$1" || fail "'$1' did not appear"; }
wait_gone() { poll lacks "$1" || fail "'$1' did not go away"; }

# settle: until the screen has been the same for 150 ms, for keys whose effect
# is that nothing changes (and after Esc, so that the next key is not read as
# Alt with it).
settle() {
    local last now same=0 i
    last=$(screen)
    for ((i = 0; i < E2E_WAIT_TENTHS * 2 && same < 3; i++)); do
        sleep 0.05
        now=$(screen)
        if [[ $now == "$last" ]]; then
            same=$((same + 1))
        else
            same=0
            last=$now
        fi
    done
}

# wait_file PATH: until the file exists; whether it came is for the caller to
# check.
wait_file() { poll test -f "$1" || true; }
