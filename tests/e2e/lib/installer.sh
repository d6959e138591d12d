# Sourced by the end-to-end scripts that run one installer program in one
# tmux session, from a copy of the installer folder. The first failed check
# ends the script with the screen as it was.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# A failed check ends the script: the steps after it build on it.
E2E_FAIL_FAST=1

# installer_begin NAME INSTALLER-FOLDER: the work folder and tmux server, the
# session NAME, and $disk, a copy of the installer folder as on a first start
# (no DIR.DAT), named by its physical path, and $work/net for a share.
installer_begin() {
    e2e_begin "$1"
    session=$1
    disk="$work/disk"
    mkdir -p "$disk" "$work/net"
    cp -R "$2"/. "$disk"/
    rm -f "$disk/DIR.DAT"
    disk=$(cd "$disk" && pwd -P)
}

# The host entry of a DOS name in a folder, whatever case it was created in.
entry() { find "$1" -maxdepth 1 -iname "$2" -print -quit; }

# A SETUP.EXE in the copy that records, into $work/seen, the folder it runs
# in, its arguments, and DIR.DAT, its copy and INSTALL.DAT as they are while
# it runs (record, copy, marker); "ran" comes last.
install_recording_setup() {
    mkdir -p "$work/seen"
    cat >"$disk/SETUP.EXE" <<SETUP
#!/bin/sh
entry() { find "\$1" -maxdepth 1 -iname "\$2" -print -quit; }
pwd -P >"$work/seen/cwd"
printf '%s' "\$*" >"$work/seen/args"
record=\$(entry . DIR.DAT)
target=\$(entry . PRODUCT)
[ -n "\$record" ] && cp "\$record" "$work/seen/record"
if [ -n "\$target" ]; then
    copy=\$(entry "\$target" DIR.DAT)
    marker=\$(entry "\$target" INSTALL.DAT)
    [ -n "\$copy" ] && cp "\$copy" "$work/seen/copy"
    [ -n "\$marker" ] && cp "\$marker" "$work/seen/marker"
fi
echo done >"$work/seen/ran"
SETUP
    chmod +x "$disk/SETUP.EXE"
}

# SETUP.EXE ran to its end, in the installer folder and without arguments.
check_setup_ran() {
    wait_file "$work/seen/ran"
    [[ -f "$work/seen/ran" ]] || fail "SETUP.EXE was not started"
    [[ "$(cat "$work/seen/cwd")" == "$disk" ]] || fail "SETUP.EXE ran in $(cat "$work/seen/cwd")"
    [[ "$(cat "$work/seen/args")" == "" ]] || fail "SETUP.EXE got arguments: $(cat "$work/seen/args")"
}

# The installation of C:\PRODUCT, which the road scripts go: C: is the
# installer folder, F: a share; DOS_DRIVES for it.
product_drives() { printf '%s' "C=$disk;F=$work/net,net=\\\\FS1\\SYS"; }

# On the location screen, Drive1 focused: Tab to DirPath, Dir1, Text3; the
# target replaced by c:\product; Tab to Drive3, then OK.
commit_product_target() {
    keys Tab
    keys Tab
    keys Tab
    keys End
    for _ in $(seq 12); do keys BSpace; done
    keys -l 'c:\product'
    wait_for 'c:\product'
    keys Tab
    keys Tab
    keys Enter
}

# check_product_files RECORD COPY MARKER [WHEN]: DIR.DAT of the installer
# folder, its copy in the target and INSTALL.DAT are those of that
# installation; WHEN ends the failure messages.
check_product_files() {
    local record=$1 copy=$2 marker=$3 when=${4:-}
    printf 'C:\\\r\nC:\\PRODUCT\r\nF: [\\\\FS1\\SYS]\r\n' >"$work/expected-record"
    printf 'YES\r\n0\r\n' >"$work/expected-marker"
    [[ -f "$record" ]] || fail "no DIR.DAT in the installer folder$when"
    cmp "$record" "$work/expected-record" || {
        od -c "$record" >&2
        fail "DIR.DAT differs"
    }
    [[ -f "$copy" ]] || fail "no copy of DIR.DAT in the target$when"
    cmp "$copy" "$work/expected-record" || fail "the copy of DIR.DAT differs"
    [[ -f "$marker" ]] || fail "no INSTALL.DAT in the target$when"
    cmp "$marker" "$work/expected-marker" || {
        od -c "$marker" >&2
        fail "INSTALL.DAT differs"
    }
}
