# Checks that the window never waits on a drive or on its probe; sourced by checks.sh, which
# has set up the session helpers. Needs root for the mounts (a private mount namespace).
#   DRAVIK_HANGFS: the hanging test file system; DRAVIK_PING_WATCH: ping_watch;
#   DRAVIK_GARBAGE_PROBE: a probe that answers garbage.

in_private_mounts() {
    [[ -n "${DRAVIK_HANGFS:-}" && -x "$DRAVIK_HANGFS" ]] || { echo "SKIP: no hanging test file system built" >&2; exit $SKIP; }
    if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
        ((EUID == 0)) || { echo "SKIP: the test mounts need root" >&2; exit $SKIP; }
        command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit $SKIP; }
        DRAVIK_CHECK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$check" "$dravik" "$under_window" "$screenshot_out"
    fi
    require_tools findmnt
}

# A refresh every second, so that each scan meets what the check changes at once.
fast_refresh() {
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik]' '"UpdateTime"="1"' '' >"$DRAVIK_REGISTRY"
}

# mount_hangfs N: a file system at $work/hungN that hangs while $work/hangN.flag exists.
mount_hangfs() {
    mkdir -p "$work/hung$1"
    spawn "$DRAVIK_HANGFS" "$work/hang$1.flag" "$work/hung$1" -f
    wait_until 10 findmnt "$work/hung$1" >/dev/null || fail "the hanging file system $1 did not mount"
}
release_hangs() { rm -f "$work"/hang*.flag; }

# ping_for SECONDS: pings the gadget every 50 ms in the background; ping_result gives the worst.
ping_for() {
    "$DRAVIK_PING_WATCH" "$gadget_win" "$1" 50 >"$work/ping" &
    ping_pid=$!
    session_pids+=("$ping_pid")
}
ping_result() {
    wait "$ping_pid"
    read -r _ worst _ answered _ sent <"$work/ping" || fail "no answer from ping_watch"
    ((answered > 0)) || fail "the gadget answered none of $sent pings"
}

check_ping_hang() {
    in_private_mounts
    [[ -x "${DRAVIK_PING_WATCH:-}" ]] || { echo "SKIP: ping_watch is not built" >&2; exit $SKIP; }
    start_session
    fast_refresh
    local i
    for i in 1 2 3 4 5; do mount_hangfs $i; done
    start_gadget
    sleep 2
    ping_for 4
    sleep 0.5
    touch "$work/hang1.flag" # a drive starts to hang
    ping_result
    local one=$worst
    ((one <= 100)) || fail "a ping waited $one ms while a new hang appeared"
    release_hangs
    sleep 3 # its stuck call returns and the drive reads again
    ping_for 4
    sleep 0.5
    for i in 1 2 3 4 5; do touch "$work/hang$i.flag"; done
    ping_result
    ((worst <= 100)) || fail "a ping waited $worst ms while five drives began to hang"
    release_hangs
    note "worst ping answer: $one ms as one drive began to hang, $worst ms as five did ($answered of $sent answered)"
}

# "Add Link" on a drive whose folder read never answers: the window answers every ping within
# 150 ms throughout, the panel lists what came and "not responding", and closing the panel
# gives up the stuck lister, which is reaped once the drive lets it go.
check_folder_hang() {
    in_private_mounts
    [[ -x "${DRAVIK_PING_WATCH:-}" ]] || { echo "SKIP: ping_watch is not built" >&2; exit $SKIP; }
    require_tools python3 pgrep
    start_session
    start_atspi
    # The hanging drive is D:, the second row.
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices]' "\"\\\\DosDevices\\\\D:\"=\"mnt:$work/hung1\"" '' \
        >"$DRAVIK_REGISTRY"
    printf '%s\n' alpha beta >"$work/hang1.flag.folders"
    touch "$work/hang1.flag.readdir"
    mount_hangfs 1
    expected_corner
    start_gadget
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5

    ping_for 5
    sleep 0.5
    # Right click on D:'s type icon (row 2: 15 x 15 at 248,20), then "Add Link" from the bottom.
    xdotool mousemove $((ex + 255)) $((ey + 27)) click 3
    wait_until 3 menu_window || fail "no drive menu opened on a right click on D:'s type icon"
    sleep 0.3
    xdotool key Up Up Up Return
    ping_result
    ((worst <= 150)) || fail "a ping waited $worst ms while Add Link listed a folder that never answers"
    local listing=$worst
    grep -q read "$work/hang1.flag.hanging" 2>/dev/null || fail "the drive's folder was never read"
    local lister
    lister=$(pgrep -P "$gadget_pid" -x dravik-lister | head -1)
    [[ -n "$lister" ]] || fail "no dravik-lister under the gadget"
    "$atspi" "$here/atspi_text.py" "not responding" 5 || fail "the panel does not say the folder is not responding"
    "$atspi" "$here/atspi_text.py" "beta" 1 || fail "the folders that came are not listed"

    # "hide Add Link" (61,311, 121 x 17): the stuck lister is given up.
    ping_for 2
    xdotool mousemove $((ex + 121)) $((ey + 319)) click 1
    ping_result
    ((worst <= 150)) || fail "a ping waited $worst ms as the panel closed"
    rm -f "$work/hang1.flag.readdir"
    wait_until 15 bash -c "! kill -0 $lister" || fail "the stuck lister $lister was not ended and reaped"
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
    note "worst ping answer: $listing ms while the folder hung, $worst ms as the panel closed; lister $lister given up and reaped once the drive let it go"
}

# Milliseconds from launch to the window mapped; the gadget is ended again.
time_to_map() {
    local started pid
    started=$(now_ms)
    "$dravik" 2>>"$work/session.log" &
    pid=$!
    session_pids+=("$pid")
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        (($(now_ms) - started > 10000)) && fail "no window within 10 s"
        sleep 0.01
    done
    echo $(($(now_ms) - started))
    kill "$pid"
    wait "$pid" 2>/dev/null
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$(((${#} + 1) / 2))p"; }

check_startup_hang() {
    in_private_mounts
    start_session
    mount_hangfs 1
    local plain=() hung=() i
    for i in 1 2 3; do plain+=("$(time_to_map)"); done
    touch "$work/hang1.flag"
    for i in 1 2 3; do hung+=("$(time_to_map)"); done
    release_hangs
    local p h
    p=$(median "${plain[@]}") h=$(median "${hung[@]}")
    ((h - p <= 300)) || fail "with a hung mount the window mapped after $h ms, without after $p ms"
    note "window mapped after $p ms (${plain[*]}) without a hung mount, $h ms (${hung[*]}) with one"
}

RAM_BYTES=7340032 # a 7 MiB tmpfs: a total no other drive has

# check_probe_gone SIGNAL: the probe gets SIGNAL while a drive hangs; a healthy RAM disk
# whose free size changes then must show it within 3 s.
check_probe_gone() {
    in_private_mounts
    start_session
    start_atspi
    fast_refresh
    mount_hangfs 1
    touch "$work/hang1.flag"
    mkdir -p "$work/ram"
    mount -t tmpfs -o size=7m tmpfs "$work/ram" || fail "could not mount a tmpfs"
    start_gadget
    "$atspi" "$here/atspi_size.py" $RAM_BYTES $RAM_BYTES 10 >/dev/null || fail "the RAM disk's row never showed"
    local probe
    probe=$(pgrep -P "$gadget_pid" -x dravik-probe | head -1)
    [[ -n "$probe" ]] || fail "no probe of the gadget found"
    kill "-$1" "$probe"
    head -c 1048576 /dev/zero >"$work/ram/fill"
    local took
    took=$("$atspi" "$here/atspi_size.py" $RAM_BYTES $((RAM_BYTES - 1048576)) 3) ||
        fail "the RAM disk's new free size did not show within 3 s of the probe getting SIG$1"
    local replaced
    replaced=$(pgrep -P "$gadget_pid" -x dravik-probe | grep -vx "$probe" | head -1)
    [[ -n "$replaced" ]] || fail "no fresh probe was started"
    # Once the hang ends, the kernel lets the old probe go, and it is reaped.
    release_hangs
    wait_until 15 bash -c "! kill -0 $probe" || fail "the old probe was not ended and reaped"
    note "probe $probe got SIG$1; the RAM disk's new size showed after $took ms, through probe $replaced"
}

check_probe_killed() { check_probe_gone KILL; }
check_probe_stopped() { check_probe_gone STOP; }

resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
zombie_pids() { ps -o pid=,stat= --ppid "$1" | awk '$2 ~ /^Z/ {print $1}'; }

# A probe that answers garbage: the gadget drops it again and again, with no memory kept
# and no zombie left for longer than a moment; it says so once.
check_probe_garbage() {
    [[ -x "${DRAVIK_GARBAGE_PROBE:-}" ]] || { echo "SKIP: no garbage probe built" >&2; exit $SKIP; }
    start_session
    fast_refresh
    mkdir -p "$work/bin"
    cp "$dravik" "$work/bin/dravik"
    cp "$DRAVIK_GARBAGE_PROBE" "$work/bin/dravik-probe"
    dravik="$work/bin/dravik"
    start_gadget
    sleep 5
    # A probe just given up on may be seen between its end and its reaping: a leak is one
    # still a zombie a second later. Restarts back off up to 30 s, so a minute sees several.
    local first last i p t seen=0
    local -A zombie_since=() zombies_now=()
    first=$(resident_kib "$gadget_pid")
    for ((i = 0; i < 112; i++)); do
        sleep 0.5
        t=${EPOCHREALTIME/./}
        zombies_now=()
        for p in $(zombie_pids "$gadget_pid"); do
            zombies_now[$p]=1
            [[ -n ${zombie_since[$p]:-} ]] || { zombie_since[$p]=$t; seen=$((seen + 1)); }
            ((t - zombie_since[$p] <= 1000000)) ||
                fail "probe $p was left a zombie for over a second: $(ps -o pid=,stat=,etimes=,comm= --ppid "$gadget_pid" | tr '\n' ';')"
        done
        for p in "${!zombie_since[@]}"; do
            [[ -n ${zombies_now[$p]:-} ]] || unset "zombie_since[$p]"
        done
    done
    last=$(resident_kib "$gadget_pid")
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
    ((last - first <= 2048)) || fail "memory grew from $first to $last KiB in 56 s"
    grep -q "dravik: Drives cannot be read: the drive probe $work/bin/dravik-probe" "$work/session.log" ||
        fail "nothing said why no drive is read: $(tail -3 "$work/session.log")"
    (($(grep -c 'the drive probe' "$work/session.log") == 1)) || fail "the problem was told more than once"
    note "resident $first -> $last KiB over 56 s; $seen zombie(s) seen in passing, none left"
}

# QT_QPA_PLATFORM=xcb with no display: the plain message, exit 1, and the lock free again.
check_no_display_xcb() {
    local home
    home=$(mktemp -d /tmp/dravik-nodisplay.XXXXXX)
    mkdir -m 700 "$home/runtime"
    local out rc
    out=$(env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DRAVIK_REGISTRY="$home/r.reg" \
        QT_QPA_PLATFORM=xcb PATH="$PATH" timeout 10 "$dravik" 2>&1)
    rc=$?
    ((rc == 1)) || { rm -rf "$home"; fail "exit code $rc, expected 1: $out"; }
    [[ "$out" == "dravik: there is no display to show it on (DISPLAY is not set)" ]] ||
        { rm -rf "$home"; fail "said: $out"; }
    # The lock is free: the next copy gets past it to the same message.
    out=$(env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DRAVIK_REGISTRY="$home/r.reg" \
        QT_QPA_PLATFORM=xcb DISPLAY=:99999 PATH="$PATH" timeout 10 "$dravik" 2>&1)
    rc=$?
    rm -rf "$home"
    ((rc == 1)) && [[ "$out" == "dravik: cannot open the X display :99999" ]] ||
        fail "the second copy ended with $rc: $out (the lock left behind?)"
    note "said: there is no display to show it on; the next copy got past the lock"
}

# The gadget's error box: a window of its own besides the main window and the tray icon.
find_error_box() {
    local w
    box_win=
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        [[ "$w" == "$gadget_win" ]] && continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && { box_win=$w; return 0; }
    done
    return 1
}
close_error_box() {
    xdotool windowactivate --sync "$box_win" key Return 2>/dev/null
    wait_until 5 bash -c "! xwininfo -id $box_win 2>/dev/null | grep -q IsViewable" || fail "the error box did not close"
}
window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Another program holds the store's lock: closing Setup (a save) and Exit leave every ping of
# the window answered within 150 ms; the user is told once, after the lock's deadline; Exit
# takes the window off the screen at once and ends after waiting the deadline for the lock.
check_ping_held_lock() {
    [[ -x "${DRAVIK_PING_WATCH:-}" ]] || { echo "SKIP: ping_watch is not built" >&2; exit $SKIP; }
    require_tools flock
    start_session
    expected_corner
    start_gadget
    wait_until 5 find_main_window || fail "no window of the gadget's size"
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    resting_windows=$(gadget_windows)
    # This shell holds the lock until it ends: no process is left behind to hold it longer.
    exec 9>"$DRAVIK_REGISTRY.lock"
    flock -x 9 || fail "the lock was not taken"

    ping_for 6
    pick_from_main_menu 4 "Setup"
    wait_until 5 setup_open || fail "the Setup panel did not open"
    # "hide setup >>>" saves.
    xdotool mousemove $((ex + 9 + 4 + 115)) $((ey + 7 + 4 + 283)) click 1
    local clicked=$(now_ms)
    wait_until 5 panel_closed || fail "the Setup panel did not close by its button"
    wait_until 8 find_error_box || fail "the held lock was never told"
    local told=$(($(now_ms) - clicked))
    ping_result
    local setup=$worst
    ((setup <= 150)) || fail "a ping waited $setup ms while the save met the held lock"
    ((told >= 1500)) || fail "the held lock was told after $told ms, before its deadline"
    close_error_box

    ping_for 5
    pick_from_main_menu 1 "Exit"
    local exited=$(now_ms)
    wait_until 2 bash -c "! xwininfo -id $gadget_win 2>/dev/null | grep -q IsViewable" || fail "the window stayed on the screen at Exit"
    local gone=$(($(now_ms) - exited))
    # The save waits for the lock's deadline, then the program ends: the cause was told already.
    wait_until 8 bash -c "! kill -0 $gadget_pid 2>/dev/null" || fail "Exit did not end the program"
    local ended=$(($(now_ms) - exited))
    find_error_box && fail "the held lock was told again at Exit"
    ((ended >= 1500)) || fail "Exit ended after $ended ms, without waiting for the lock"
    ping_result
    # Pings go to the window until the program ends; those it never answered count too.
    ((worst <= 150)) || fail "a ping waited $worst ms while Exit met the held lock"
    note "worst ping answer: $setup ms closing Setup, $worst ms at Exit; told after $told ms; at Exit the window went after $gone ms, the program ended after $ended ms"
}

# A store of 560,000 favourites, near the size cap, as the program writes it: each save of it
# takes the better part of a second to write and sync.
big_store() {
    python3 - "$DRAVIK_REGISTRY" <<'PY'
import sys
main = "HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik"
with open(sys.argv[1], "w", newline="") as f:
    f.write('Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"Trans"="1"\r\n\r\n' % main)
    for c in range(ord("C"), ord("Z") + 1):
        f.write('[%s\\%s]\r\n"Label"=""\r\n' % (main, chr(c)))
        if c == ord("C"):
            for i in range(560000):
                f.write('"Link%d"="/srv/favourites/projects/folder-%07d/with/a/longer/path/down/to/%07d"\r\n'
                        % (i + 1, i, i))
        f.write("\r\n")
PY
}
store_inode() { stat -c %i "$DRAVIK_REGISTRY" 2>/dev/null; }

# With the lock free, saving a store near the size cap (closing Setup, then Exit) leaves every
# ping of the window answered within 150 ms, and both saves reach the file.
check_ping_big_save() {
    [[ -x "${DRAVIK_PING_WATCH:-}" ]] || { echo "SKIP: ping_watch is not built" >&2; exit $SKIP; }
    require_tools python3 stat
    start_session
    expected_corner
    big_store
    start_gadget
    wait_until 10 find_main_window || fail "no window of the gadget's size"
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    resting_windows=$(gadget_windows)
    local before
    before=$(store_inode)

    pick_from_main_menu 4 "Setup"
    wait_until 5 setup_open || fail "the Setup panel did not open"
    ping_for 5
    sleep 0.3
    # "hide setup >>>" saves, with the window now opaque.
    xdotool mousemove $((ex + 9 + 4 + 115)) $((ey + 7 + 4 + 283)) click 1
    wait_until 5 panel_closed || fail "the Setup panel did not close by its button"
    wait_until 10 bash -c "[[ \$(stat -c %i '$DRAVIK_REGISTRY') != $before ]]" ||
        fail "closing Setup saved nothing"
    grep -q '^"Trans"="0"' "$DRAVIK_REGISTRY" || fail "the save did not store the opaque window"
    ping_result
    local setup=$worst
    ((setup <= 150)) || fail "a ping waited $setup ms while a store near the cap was saved"

    # Half transparent again, which only the next full save stores: Exit's (the window goes
    # first), after which the program ends.
    pick_from_main_menu 8 "50% trans..."
    before=$(store_inode)
    ping_for 5
    pick_from_main_menu 1 "Exit"
    local exited=$(now_ms)
    wait_until 2 bash -c "! xwininfo -id $gadget_win 2>/dev/null | grep -q IsViewable" || fail "the window stayed on the screen at Exit"
    wait_until 8 bash -c "! kill -0 $gadget_pid 2>/dev/null" || fail "Exit did not end the program"
    local ended=$(($(now_ms) - exited))
    ping_result
    ((worst <= 150)) || fail "a ping waited $worst ms while Exit saved a store near the cap"
    [[ "$(store_inode)" != "$before" ]] && grep -q '^"Trans"="1"' "$DRAVIK_REGISTRY" ||
        fail "Exit did not save"
    ((ended <= 2500)) || fail "Exit took $ended ms"
    note "worst ping answer: $setup ms closing Setup, $worst ms at Exit, which ended after $ended ms"
}
