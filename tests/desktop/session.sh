# A private X session for the desktop checks: Xvfb on a free display, openbox, a tint2 panel
# at the left with a tray, a throwaway home, and no D-Bus. Sourced by checks.sh.
# Everything started here is killed when the shell exits.

SKIP=77
SCREEN_W=1280
SCREEN_H=800
session_pids=()

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${work:-}" && -s "$work/session.log" ]]; then
        echo "-- messages of the session:" >&2
        # Not the lines of Xvfb trying displays that others hold.
        grep -v -e '^_XSERVTrans' "$work/session.log" | tail -n 30 >&2
    fi
    exit 1
}
note() { echo "-- $*"; }

stop_session() {
    local pid
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[i]}
        kill "$pid" 2>/dev/null
    done
    sleep 0.2
    for pid in "${session_pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    [[ -n "${work:-}" && -d "$work" ]] && rm -rf "$work"
}

# Runs "$@" in the background and remembers it for the clean-up.
spawn() {
    "$@" 2>>"$work/session.log" &
    session_pids+=($!)
    last_pid=$!
}

# wait_until SECONDS COMMAND...: polls every 50 ms. SECONDS is what an idle machine needs at
# the most; a check only waits that long when it is failing, so a machine loaded by other
# tests and users gets WAIT_SLACK times as long before the wait counts as failed.
WAIT_SLACK=3
wait_until() {
    local deadline=$((SECONDS + $1 * WAIT_SLACK))
    shift
    while ! "$@" 2>/dev/null; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.05
    done
}

require_tools() {
    local tool
    for tool in Xvfb openbox tint2 xdotool xprop xwininfo import convert "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed" >&2
            exit $SKIP
        fi
    done
}

# In a check's private mount namespace: mount(8) keeps its own options of every mount in
# /run/mount/utab, which is still the machine's; an empty one of the check's own keeps its
# mounts from other tests' gadgets, and theirs from its own.
own_utab() {
    mkdir -p /run/mount && mount -t tmpfs -o size=1m dravik-utab /run/mount ||
        fail "no utab of its own in the private mount namespace"
}

start_session() {
    require_tools
    trap stop_session EXIT
    trap 'exit 1' INT TERM
    [[ -n "${DRAVIK_CHECK_NAMESPACE:-}" ]] && own_utab
    work=$(mktemp -d /tmp/dravik-desktop.XXXXXX)
    mkdir -p "$work/home" "$work/config" "$work/runtime"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
    export DRAVIK_REGISTRY="$work/registry.reg"
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    export QT_QPA_PLATFORM=xcb
    unset DRAVIK_RUNTIME_DIR WAYLAND_DISPLAY

    start_xvfb
    # A check may set the server up before the window manager comes (monitors).
    if declare -F before_window_manager >/dev/null; then
        before_window_manager || fail "could not set the X server up"
    fi

    spawn openbox
    wait_until 10 wm_running ||
        fail "openbox did not start on $DISPLAY ($(kill -0 "$last_pid" 2>/dev/null && echo running || echo ended))"
    if [[ -n "${COMPOSITOR:-}" ]]; then
        require_tools "$COMPOSITOR"
        spawn "$COMPOSITOR"
        sleep 1 # it takes the compositing selection and redirects the windows
        pgrep -x "$COMPOSITOR" >/dev/null || fail "$COMPOSITOR did not start"
    fi
    # PANELS: tint2 configurations, one panel each; the one at the left with a tray unless set.
    local rc
    for rc in ${PANELS:-$here/tint2rc}; do
        spawn tint2 -c "$rc" >/dev/null
    done
    wait_until 10 panel_reserves_space || fail "tint2 did not reserve its strip"
    note "display $DISPLAY, work area $(workarea)"
}

# -displayfd picks a free display; other servers may be running. Sets DISPLAY once the server
# answers there.
start_xvfb() {
    : >"$work/display"
    spawn Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -br -nolisten tcp -noreset 3>"$work/display" >/dev/null
    xvfb_pid=$last_pid
    wait_until 10 grep -q . "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$work/display")"
    wait_until 10 xprop -root _NET_SUPPORTED >/dev/null ||
        fail "Xvfb on $DISPLAY does not answer ($(kill -0 "$xvfb_pid" 2>/dev/null && echo running || echo ended))"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# "x y width height" of the current desktop's work area.
workarea() { xprop -root _NET_WORKAREA | sed -E 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'; }

panel_reserves_space() {
    local area
    area=$(workarea)
    [[ "$area" =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ && "$area" != "0 0 $SCREEN_W $SCREEN_H" ]]
}

# Starts the gadget; sets gadget_pid and gadget_win once its window is mapped.
start_gadget() {
    spawn "$dravik"
    gadget_pid=$last_pid
    wait_until 15 find_gadget_window || fail "no window of dravik appeared"
}

# Its main window, named Dravik; not the tray icon, nor a menu or tool tip.
find_gadget_window() {
    local w
    gadget_win=
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        xprop -id "$w" WM_NAME 2>/dev/null | grep -q '= "Dravik"$' && { gadget_win=$w; break; }
    done
    [[ -n "$gadget_win" ]]
}

# "x y width height" of a window, as on the screen.
geometry_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Starts an under_window; sets under_pid and under_log.
start_under_window() {
    under_log="$work/under.$RANDOM"
    "$under_window" "$@" >"$under_log" &
    under_pid=$!
    session_pids+=($!)
    wait_until 10 grep -q mapped "$under_log" || fail "the window beneath did not appear"
    under_win=$(awk '/mapped/ {print $2; exit}' "$under_log")
}

# Screenshot of the whole screen, cropped to "x y w h", as a binary PPM for pixels.py.
grab() {
    local out=$1 x=$2 y=$3 w=$4 h=$5
    import -window root "$work/root.png" || fail "screenshot failed"
    convert "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "ppm:$out"
}
