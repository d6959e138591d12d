# Sourced by every end-to-end script: a work folder and a tmux server of the
# script's own, so that runs side by side never meet, both removed however
# the script ends.

# e2e_begin NAME: sets $work (a fresh folder) and $socket (the private tmux
# server's name).
e2e_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1-e2e-XXXXXX")
    socket="$1-e2e-$$-$RANDOM"
    trap e2e_end EXIT
}

e2e_end() {
    tmx kill-server 2>/dev/null || true
    rm -rf "$work"
}

# tmux on the private server, without the user's configuration.
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
