# The low-space alerts of the real program in a real X session, with a notification server
# on a private session bus (tests/alerts/notification_standin.py: it records what it is sent;
# alerts_dunst.sh does the same with Debian's dunst and acts on the notices there): two
# RAM disks filled past the low and the critical level show their levels on their rows within
# the first scan, each gives exactly one notice with its text and actions, and "Low space
# alerts..." in the main menu opens the dialog. DRAVIK_SCREENSHOTS=DIR (relative: from the top
# of the tree) also saves the strip and the dialog as DIR/screenshot-alerts*.png. Sourced by
# checks.sh.

AMBER=ffb000
RED=ff0000
STANDIN="$here/../alerts/notification_standin.py"

notices() {
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
        /org/freedesktop/Notifications org.dravik.test.Notifications.Calls |
        sed -n 's/^ *string "\(.*\)"$/\1/p' | sed 's/\\"/"/g'
}
notice_count() { notices | /usr/bin/python3 -c 'import json,sys; print(len(json.load(sys.stdin)))'; }
standin_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q 'boolean true'
}
# A row framed in this colour: a line of it longer than a row is high. The unit letters
# are drawn in red too, a few pixels wide each.
row_framed_in() {
    grab "$work/strip.ppm" "$ex" "$ey" "$GADGET_W" "$GADGET_H"
    (($(python3 "$here/pixels.py" run "$work/strip.ppm" "$1") > 50))
}
# A RAM disk of 100 MiB with about $2 MiB left free.
filled_ram_disk() {
    mkdir -p "$1"
    mount -t tmpfs -o size=100m dravik-alerts "$1" || fail "cannot mount a RAM disk at $1"
    dd if=/dev/zero of="$1/fill" bs=1M count=$((100 - $2)) status=none || fail "cannot fill $1"
}
dialog_window() {
    dialog_win=$(xdotool search --onlyvisible --name '^Low space alerts$' 2>/dev/null | head -1)
    [[ -n "$dialog_win" ]]
}

check_alerts() {
    if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
        ((EUID == 0)) || { echo "SKIP: mounting the RAM disks needs root" >&2; exit $SKIP; }
        command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit $SKIP; }
        DRAVIK_CHECK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$check" "$dravik" "$under_window" "$screenshot_out"
    fi
    /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "SKIP: python3-dbus or python3-gi is not installed" >&2; exit $SKIP; }
    require_tools dbus-daemon dbus-send dd
    start_session
    spawn dbus-daemon --session --nofork --print-address=3 3>"$work/bus"
    wait_until 10 grep -q . "$work/bus" || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    spawn /usr/bin/python3 "$STANDIN"
    wait_until 10 standin_owned || fail "the stand-in notification server did not start"
    export XDG_STATE_HOME="$work/state"
    filled_ram_disk "$work/low" 8
    filled_ram_disk "$work/critical" 2

    expected_corner
    start_gadget
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    wait_until 5 row_framed_in "$AMBER" || fail "no row shows the low level in amber"
    wait_until 5 row_framed_in "$RED" || fail "no row shows the critical level in red"
    wait_until 5 test "$(notice_count)" -ge 2 || fail "no notices came: $(notices)"
    local sent
    sent=$(notices)
    /usr/bin/python3 - "$sent" "$work" <<'PY' || fail "the notices are not as they should be: $sent"
import json, sys
calls, work = json.loads(sys.argv[1]), sys.argv[2]
assert len(calls) == 2, f"{len(calls)} notices"
by_body = {c["body"]: c for c in calls}
low, critical = by_body[f"Mounted at {work}/low"], by_body[f"Mounted at {work}/critical"]
assert low["summary"].endswith(" is low on space: 8.4 MB free (8 %)"), low["summary"]
assert critical["summary"].endswith(" is critically low on space: 2.1 MB free (2 %)"), critical["summary"]
assert low["urgency"] == 1 and critical["urgency"] == 2
for c in calls:
    assert c["actions"] == ["open", "Open", "ignore", "Ignore this drive"], c["actions"]
    assert c["app"] == "Dravik"
PY
    note "two notices: $(echo "$sent" | /usr/bin/python3 -c 'import json,sys; print(" / ".join(c["summary"] for c in json.load(sys.stdin)))')"
    [[ -n "$(ls -A "$XDG_STATE_HOME/dravik" 2>/dev/null)" ]] || fail "no free-space history in $XDG_STATE_HOME/dravik"

    local dir=${DRAVIK_SCREENSHOTS:-}
    if [[ -n "$dir" ]]; then
        [[ "$dir" == /* ]] || dir="$here/../../$dir"
        mkdir -p "$dir"
        grab "$work/strip.ppm" "$ex" "$ey" "$GADGET_W" 62 # the first four rows
        convert "ppm:$work/strip.ppm" "$dir/screenshot-alerts.png" || fail "cannot write $dir/screenshot-alerts.png"
        note "screenshot saved to $dir/screenshot-alerts.png"
    fi

    # "Low space alerts...", the last item but one.
    resting_windows=$(gadget_windows)
    pick_from_main_menu 2 "Low space alerts..."
    wait_until 5 dialog_window || fail "no dialog after Low space alerts..."
    sleep 0.5
    if [[ -n "$dir" ]]; then
        local x y w h
        read -r x y w h < <(geometry_of "$dialog_win")
        grab "$work/dialog.ppm" "$x" "$y" "$w" "$h"
        convert "ppm:$work/dialog.ppm" "$dir/screenshot-alerts-dialog.png" || fail "cannot write the dialog's screenshot"
        note "screenshot saved to $dir/screenshot-alerts-dialog.png"
    fi
    xdotool windowactivate --sync "$dialog_win" key Escape 2>/dev/null || xdotool key Escape
    wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Low space alerts$" >/dev/null 2>&1' ||
        fail "Escape did not close the dialog"
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
    umount -l "$work/low" "$work/critical"
}
