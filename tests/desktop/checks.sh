#!/usr/bin/env bash
# The real program in a real X server, one check per run:
#   checks.sh CHECK DRAVIK UNDER_WINDOW [SCREENSHOT]   (DRAVIK_HANGFS: the hanging file system)
# Exit 0 pass, 1 fail, 77 skipped (tools missing).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check=$1 dravik=$2 under_window=$3 screenshot_out=${4:-} hangfs=${DRAVIK_HANGFS:-}
# shellcheck source=session.sh
source "$here/session.sh"
[[ -x "$dravik" ]] || { echo "SKIP: $dravik is not built" >&2; exit $SKIP; }

KEY=800000       # the see-through key colour, clMaroon
BENEATH=204060   # the colour of the window beneath the gadget
TASK=4a90d9      # tint2 draws every task button in this colour (tint2rc)
GADGET_W=422
GADGET_H=354

read -r wx wy ww wh <<<"0 0 0 0"

# The gadget where it should be: top-right corner of the work area.
expected_corner() {
    read -r wx wy ww wh < <(workarea)
    ex=$((wx + ww - GADGET_W))
    ey=$wy
}

gadget_at() { [[ "$(geometry_of "$gadget_win")" == "$1 $2 $GADGET_W $GADGET_H" ]]; }

check_geometry() {
    start_session
    start_gadget
    expected_corner
    wait_until 5 gadget_at "$ex" "$ey" ||
        fail "window at $(geometry_of "$gadget_win"), expected $ex $ey $GADGET_W $GADGET_H (work area $wx $wy $ww $wh)"
    note "window at $(geometry_of "$gadget_win")"
}

task_pixels() {
    grab "$work/panel.ppm" 0 0 "$wx" "$SCREEN_H"
    python3 "$here/pixels.py" count "$work/panel.ppm" "$TASK"
}

task_pixels_above() { (($(task_pixels) > $1)); }
# The same count twice in a row, 0.2 s apart: tint2 has drawn what it shows. Sets settled_pixels.
task_pixels_settled() {
    local first
    first=$(task_pixels)
    sleep 0.2
    settled_pixels=$(task_pixels)
    [[ "$first" == "$settled_pixels" ]]
}

check_taskbar() {
    start_session
    expected_corner
    # Control: a plain window does get a task button, so the panel is watched rightly.
    local before with_plain with_gadget
    before=$(task_pixels)
    start_under_window 60 400 200 100 "$BENEATH"
    wait_until 5 task_pixels_above "$before" || fail "tint2 shows no task even for a plain window"
    wait_until 5 task_pixels_settled || fail "tint2's task list kept changing"
    with_plain=$settled_pixels
    start_gadget
    local state
    wait_until 5 sh -c "xprop -id $gadget_win _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR" ||
        fail "no _NET_WM_STATE_SKIP_TASKBAR: $(xprop -id "$gadget_win" _NET_WM_STATE)"
    state=$(xprop -id "$gadget_win" _NET_WM_STATE)
    [[ "$state" == *_NET_WM_STATE_SKIP_PAGER* ]] || fail "no _NET_WM_STATE_SKIP_PAGER: $state"
    sleep 1 # let tint2 catch up with the new client
    with_gadget=$(task_pixels)
    [[ "$with_gadget" == "$with_plain" ]] ||
        fail "the panel's task list changed when dravik started ($with_plain -> $with_gadget task pixels)"
    note "$state; task pixels: none $before, plain window $with_plain, plus dravik $with_gadget"
}

# The gadget over a window of one known colour; sets shot to the gadget's rectangle.
gadget_over_window_beneath() {
    start_session
    # A check that reads the gadget as a screen reader does, too.
    [[ -n "${WITH_ATSPI:-}" ]] && start_atspi
    expected_corner
    start_under_window "$ex" "$ey" "$GADGET_W" "$GADGET_H" "$BENEATH"
    start_gadget
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    # Its shape set and its rows painted, however long the start-up scans take on a busy machine.
    wait_until 10 shaped "$gadget_win" || fail "the window got no shape"
    shot="$work/gadget.ppm"
    wait_until 10 rows_painted ||
        fail "only $(painted_pixels) painted pixels: no drive rows shown"
}
# The gadget's rectangle grabbed into $shot: its pixels not of the window beneath.
painted_pixels() {
    grab "$shot" "$ex" "$ey" "$GADGET_W" "$GADGET_H"
    echo $((GADGET_W * GADGET_H - $(python3 "$here/pixels.py" count "$shot" "$BENEATH")))
}
# A row is a bar, texts and icons: the machine has at least its root drive.
rows_painted() { (($(painted_pixels) > 500)); }

check_clickthrough() {
    gadget_over_window_beneath
    # The X shape: its extents are the painted parts, not the whole window.
    local extents
    extents=$(xwininfo -shape -id "$gadget_win" | awk '/Window shape extents:/ {print $4}')
    [[ -n "$extents" && "$extents" != "${GADGET_W}x${GADGET_H}+0+0" ]] ||
        fail "the window has no shape: $(xwininfo -shape -id "$gadget_win" | grep -i shape)"
    local px py
    read -r px py < <(python3 "$here/pixels.py" find "$shot" "$BENEATH" 3) ||
        fail "no see-through area in the gadget's rectangle"
    local gx gy
    read -r gx gy < <(python3 "$here/pixels.py" find-not "$shot" "$BENEATH" 1) ||
        fail "the gadget painted nothing"
    # A painted pixel is the gadget's: the window beneath gets nothing.
    xdotool mousemove $((ex + gx)) $((ey + gy)) click 1
    sleep 0.5
    if grep -q press "$under_log"; then fail "a click on a painted pixel at $gx,$gy went through"; fi
    # A see-through pixel is the window beneath's.
    xdotool mousemove $((ex + px)) $((ey + py)) click 1
    wait_until 3 grep -q "press 1 $((ex + px)) $((ey + py))" "$under_log" ||
        fail "a click on the see-through pixel at $px,$py did not reach the window beneath: $(cat "$under_log")"
    note "shape extents $extents; see-through click at $px,$py reached the window beneath; painted click at $gx,$gy did not"
}

check_screenshot() {
    gadget_over_window_beneath
    local key painted total=$((GADGET_W * GADGET_H))
    key=$(python3 "$here/pixels.py" count "$shot" "$KEY")
    painted=$((total - $(python3 "$here/pixels.py" count "$shot" "$BENEATH")))
    if [[ -n "$screenshot_out" ]]; then
        mkdir -p "$(dirname "$screenshot_out")"
        convert "ppm:$shot" "$screenshot_out"
        note "screenshot saved to $screenshot_out"
    fi
    ((key == 0)) || fail "$key pixels of the key colour (128,0,0) in the gadget's rectangle"
    if [[ -n "${COMPOSITOR:-}" ]]; then
        # Alpha 150 of 255 reaches the compositor as the window's opacity.
        xprop -id "$gadget_win" _NET_WM_WINDOW_OPACITY | grep -q "= $((150 * 0xffffffff / 255))\$" ||
            fail "no opacity 150/255 on the window: $(xprop -id "$gadget_win" _NET_WM_WINDOW_OPACITY)"
    fi
    # A row is a bar, texts and icons: the machine has at least its root drive.
    ((painted > 500)) || fail "only $painted painted pixels: no drive rows shown"
    note "$painted painted pixels, none of the key colour"
}

check_activation() {
    start_session
    expected_corner
    start_under_window 60 500 300 200 "$BENEATH"
    start_gadget
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1
    # Moved away from the corner, as a drag would.
    local mx=400 my=150
    xdotool windowmove "$gadget_win" $mx $my
    wait_until 3 gadget_at $mx $my || fail "could not move the window: $(geometry_of "$gadget_win")"
    sleep 0.5
    # Another program, then the gadget's own painted pixel.
    xdotool mousemove 200 600 click 1
    wait_until 3 grep -q press "$under_log" || fail "the other window did not get the click"
    wait_until 3 sh -c "xdotool getactivewindow | grep -qx $((under_win))" ||
        note "the other window did not take the focus"
    local shot="$work/moved.ppm" gx gy
    grab "$shot" $mx $my "$GADGET_W" "$GADGET_H"
    read -r gx gy < <(python3 "$here/pixels.py" find-not "$shot" "$(root_colour)" 1) ||
        fail "the gadget painted nothing"
    xdotool mousemove $((mx + gx)) $((my + gy)) click 1
    sleep 1.5
    gadget_at $mx $my ||
        fail "clicking the gadget after another program moved it to $(geometry_of "$gadget_win")"
    note "stayed at $mx $my after a click at $gx,$gy; active window $(xdotool getactivewindow)"
}

# The program's own message box closing makes the main window active again: back to the corner.
check_dialog_return() {
    start_session
    expected_corner
    start_gadget
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1
    local mx=400 my=150 shot="$work/moved.ppm" gx gy
    xdotool windowmove "$gadget_win" $mx $my
    wait_until 3 gadget_at $mx $my || fail "could not move the window"
    sleep 0.5
    grab "$shot" $mx $my "$GADGET_W" "$GADGET_H"
    read -r gx gy < <(python3 "$here/pixels.py" find-not "$shot" "$(root_colour)" 1) ||
        fail "the gadget painted nothing"
    xdotool mousemove $((mx + gx)) $((my + gy)) click 3
    wait_until 5 sh -c "test \$(xdotool search --onlyvisible --pid $gadget_pid | wc -l) -ge 2" ||
        fail "no message box appeared"
    sleep 0.5
    gadget_at $mx $my || fail "the gadget moved while the box was open: $(geometry_of "$gadget_win")"
    xdotool key Escape
    wait_until 5 gadget_at "$ex" "$ey" ||
        fail "after the box closed the gadget stayed at $(geometry_of "$gadget_win"), expected $ex $ey"
    note "back at $ex $ey after the message box closed"
}

has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
lacks_state() { ! has_state "$@"; }
has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
managed() { xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; }

# A key for the gadget, through the X server to the focused window. Not `xdotool key --window`:
# that picks XTEST or a synthetic event for each event by who has the focus at that moment, so
# a key that hides the window gets a real press and a synthetic release, and the server goes
# on repeating the press into whatever window has the focus next.
gadget_key() {
    if ! wait_until 3 has_focus "$gadget_win"; then
        xdotool windowfocus --sync "$gadget_win"
        wait_until 2 has_focus "$gadget_win" ||
            fail "the gadget $gadget_win has no focus for the key $1 (focus: $(xdotool getwindowfocus))"
    fi
    xdotool key "$1"
}

# A visible window of the gadget that the window manager has taken; sets gadget_win.
shown_again() { find_gadget_window && managed "$gadget_win"; }
# The window's shape: its extents must be less than the whole window.
shaped() {
    local extents
    extents=$(xwininfo -shape -id "$1" | awk '/Window shape extents:/ {print $4}')
    [[ -n "$extents" && "$extents" != "${GADGET_W}x${GADGET_H}+0+0" ]]
}

# gadget_key_hides KEY WHAT: the key hides the window and shows it again, perhaps as a new X
# window. Waits for the window manager to withdraw the window (it drops WM_STATE and the
# states then) and to take it again; sets gadget_win and shown (the window before).
gadget_key_hides() {
    local spy="$work/wm_state.$1"
    shown=$gadget_win
    xprop -spy -id "$shown" WM_STATE >"$spy" 2>&1 &
    session_pids+=($!)
    wait_until 3 grep -q 'window state' "$spy" || fail "could not watch the window's WM_STATE"
    gadget_key "$1"
    wait_until 5 grep -q 'WM_STATE:  not found' "$spy" || fail "$2 did not withdraw the window: $(cat "$spy")"
    wait_until 5 shown_again || fail "$2: the window did not come back"
}

# The stand-in's keys: R changes the window flags, H hides and shows, T toggles stay-on-top.
check_hints_survive() {
    start_session
    start_gadget
    wait_until 5 has_state "$gadget_win" _NET_WM_STATE_SKIP_TASKBAR || fail "no skip-taskbar at start"
    gadget_key t
    wait_until 3 has_state "$gadget_win" _NET_WM_STATE_ABOVE || fail "stay-on-top did not set _NET_WM_STATE_ABOVE"
    has_state "$gadget_win" _NET_WM_STATE_SKIP_TASKBAR || fail "stay-on-top dropped skip-taskbar"
    gadget_key t
    wait_until 3 lacks_state "$gadget_win" _NET_WM_STATE_ABOVE || fail "stay-on-top did not switch off"

    # After a change of stay-on-top, Qt shows the window again as a new X window, unannounced.
    local what
    for what in "h:hiding and showing" "r:changing the window flags"; do
        gadget_key_hides "${what%%:*}" "${what#*:}"
        what=${what#*:}
        wait_until 3 has_state "$gadget_win" _NET_WM_STATE_SKIP_TASKBAR ||
            fail "$what dropped skip-taskbar on $gadget_win: $(xprop -id "$gadget_win" _NET_WM_STATE)"
        has_state "$gadget_win" _NET_WM_STATE_SKIP_PAGER || fail "$what dropped skip-pager"
        wait_until 3 shaped "$gadget_win" || fail "$what lost the window's shape"
        if [[ "$gadget_win" != "$shown" ]]; then
            note "$what: shown again as a new X window, $shown -> $gadget_win"
        else
            note "$what: shown again as the same X window $gadget_win"
        fi
    done
    note "at the end: $(xprop -id "$gadget_win" _NET_WM_STATE)"
}

LIME=00ff00   # the hint colour, clLime
YELLOW=ffff00 # the size digits, clYellow

now_ms() { date +%s%3N; }

# The gadget's window besides its main window: the tool tip. Sets tip_win.
find_tip() {
    local w
    tip_win=
    # Not the main window, nor the tray icon embedded in the panel.
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null | grep -vx "$gadget_win"); do
        xwininfo -id "$w" -tree | grep -q 'Parent window id: .*(the root window)' && { tip_win=$w; break; }
    done
    [[ -n "$tip_win" ]]
}
tip_gone() { ! find_tip; }

# A point of the gadget's rectangle "x y w h" (window coordinates) painted in COLOUR: sets px py.
painted_point() {
    local colour=$1 x=$2 y=$3 w=$4 h=$5 margin=$6 found
    grab "$work/part.ppm" $((ex + x)) $((ey + y)) "$w" "$h"
    found=$(python3 "$here/pixels.py" "${7:-find}" "$work/part.ppm" "$colour" "$margin") || return 1
    read -r px py <<<"$found"
    px=$((x + px)) py=$((y + py))
}

# Most of the tip is lime once it has painted. Sets tip_shot, tw, th.
tip_lime() {
    local tx ty lime
    read -r tx ty tw th < <(geometry_of "$tip_win")
    tip_shot="$work/tip.ppm"
    grab "$tip_shot" "$tx" "$ty" "$tw" "$th"
    lime=$(python3 "$here/pixels.py" count "$tip_shot" "$LIME")
    ((lime * 2 > tw * th))
}

# hover X Y WHAT LINES: rests the pointer on the gadget's X,Y; a lime tool tip of LINES lines
# must come up within 1.5 s (the framework waits 0.7 s). Sets tip_win and tip_shown (ms).
hover() {
    local x=$1 y=$2 what=$3 want=$4 moved lines
    moved=$(now_ms)
    xdotool mousemove $((ex + x)) $((ey + y))
    wait_until 3 find_tip || fail "no tool tip came up over $what at $x,$y"
    tip_shown=$(now_ms)
    ((tip_shown - moved <= 1500)) || fail "the tool tip over $what took $((tip_shown - moved)) ms to come up"
    xwininfo -id "$tip_win" | grep -q 'Override Redirect State: yes' ||
        fail "the tool tip over $what is a managed window"
    wait_until 2 tip_lime || fail "the tool tip over $what is not lime: $(python3 "$here/pixels.py" count \
        "$tip_shot" "$LIME") lime pixels of $((tw * th))"
    lines=$(python3 "$here/pixels.py" lines "$tip_shot" "$LIME" 2)
    ((lines == want)) || fail "the tool tip over $what has $lines lines of text, expected $want (${tw}x$th)"
    note "tool tip over $what at $x,$y: ${tw}x$th, $lines lines, up after $((tip_shown - moved)) ms"
}

sleep_until_ms() { while (($(now_ms) < $1)); do sleep 0.05; done; }

check_hints() {
    WITH_ATSPI=1 gadget_over_window_beneath
    # As many lines as C:'s size hint has here: four, root's reserve, each place the root is
    # mounted, the share used.
    local size_lines
    size_lines=$("$atspi" "$here/atspi_hint_lines.py" 10) ||
        fail "C:'s size hint cannot be read over AT-SPI"
    ((size_lines >= 6)) || fail "C:'s size hint has only $size_lines lines, not where it is mounted and the share used"
    # C:'s free size, right-justified at 375 in row 1 (top 7, one line of 13); the bars are
    # never yellow. Its leftmost digit changes least while the scan goes on.
    wait_until 5 painted_point "$YELLOW" 246 7 160 13 0 || fail "no yellow size digits in C:'s row"
    hover "$px" "$py" "C:'s free size" "$size_lines"
    local shown=$tip_shown size_tip=$tip_win gone
    # The hide pause is 10 s. Qt's timer may fire up to 5 % early, and without a pause given
    # it would keep this text up for 10 s plus 40 ms a character past the 100th.
    sleep_until_ms $((shown + 5000))
    { find_tip && [[ "$tip_win" == "$size_tip" ]]; } || fail "the size hint was hidden within 5 s"
    wait_until 8 tip_gone || fail "the size hint was still shown $((($(now_ms) - shown) / 1000)) s after it came up"
    gone=$(($(now_ms) - shown))
    ((gone >= 8500 && gone <= 11500)) || fail "the size hint was hidden after $gone ms, expected 10 s"
    note "the size hint was hidden after $gone ms"
    # The type icon, 15 x 15 at 248,6, over the bar's left end.
    painted_point "$BENEATH" 248 6 15 15 1 find-not || fail "C:'s type icon painted nothing"
    hover "$px" "$py" "C:'s type icon" 2
}

AT_SPI_LAUNCHER=/usr/libexec/at-spi-bus-launcher

# A python with pyatspi: the system's, whatever python3 comes first on the PATH.
atspi_python() {
    local python
    for python in /usr/bin/python3 python3; do
        if "$python" -c 'import pyatspi' 2>/dev/null; then
            command -v "$python"
            return 0
        fi
    done
    return 1
}

a11y_bus_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}

# A private session bus with the accessibility bus on it, so the gadget started next can be
# read as a screen reader reads it; sets atspi to a python that has pyatspi.
start_atspi() {
    local python
    python=$(atspi_python) || { echo "SKIP: python3-pyatspi is not installed" >&2; exit $SKIP; }
    [[ -x "$AT_SPI_LAUNCHER" ]] || { echo "SKIP: at-spi2-core is not installed" >&2; exit $SKIP; }
    require_tools dbus-daemon dbus-send
    spawn dbus-daemon --session --nofork --print-address=3 3>"$work/bus"
    wait_until 10 grep -q . "$work/bus" || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    spawn "$AT_SPI_LAUNCHER" --launch-immediately >/dev/null
    wait_until 10 a11y_bus_owned || fail "the accessibility bus launcher did not take org.a11y.Bus"
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    atspi=$python
}

# The rows as a screen reader reads them, over a private session bus and accessibility bus.
check_accessibility() {
    start_session
    start_atspi
    start_gadget
    "$atspi" "$here/atspi_rows.py" 20 || fail "C:'s row is not readable over AT-SPI"
}

# The colour of the bare desktop under the moved gadget: Xvfb's root is black.
root_colour() {
    grab "$work/corner.ppm" $((SCREEN_W - 2)) $((SCREEN_H - 2)) 1 1
    tail -c 3 "$work/corner.ppm" | od -An -tx1 | tr -d ' \n'
}

store_state() { if [[ -e "$1" ]]; then stat -c '%s %Y.%y' "$1"; md5sum <"$1"; else echo absent; fi; }

check_twice() {
    start_session
    start_gadget
    sleep 1
    local before second_store="$work/second.reg" rc started=$SECONDS
    before=$(store_state "$DRAVIK_REGISTRY")
    # The second copy gets a store of its own that does not exist: it must stay absent.
    DRAVIK_REGISTRY="$second_store" timeout 10 "$dravik"
    rc=$?
    ((rc == 0)) || fail "the second copy ended with exit code $rc"
    ((SECONDS - started <= 3)) || fail "the second copy took $((SECONDS - started)) s to end"
    [[ ! -e "$second_store" ]] || fail "the second copy created its store"
    [[ "$(store_state "$DRAVIK_REGISTRY")" == "$before" ]] || fail "the first copy's store changed"
    # Also with the same store.
    timeout 10 "$dravik"
    rc=$?
    ((rc == 0)) || fail "the second copy on the same store ended with exit code $rc"
    [[ "$(store_state "$DRAVIK_REGISTRY")" == "$before" ]] || fail "the second copy touched the store"
    kill -0 "$gadget_pid" 2>/dev/null || fail "the first copy ended"
    xdotool search --onlyvisible --pid "$gadget_pid" >/dev/null || fail "the first copy's window is gone"
    note "second copy ended at once with 0; store: $before"
}

check_stale_lock() {
    start_session
    start_gadget
    sleep 0.5
    kill -9 "$gadget_pid"
    wait "$gadget_pid" 2>/dev/null
    [[ -e "$XDG_RUNTIME_DIR/dravik.lock" ]] || fail "the killed copy left no lock behind; nothing to test"
    start_gadget
    sleep 1
    kill -0 "$gadget_pid" 2>/dev/null || fail "the next copy did not keep running"
    note "the next copy started over the stale lock"
}

# A drive whose statfs never answers: the strip keeps going, and closing the window still
# ends the program at once (window gone, lock released) while the call is stuck.
check_hung_mount() {
    [[ -n "$hangfs" && -x "$hangfs" ]] || { echo "SKIP: no hanging test file system built" >&2; exit $SKIP; }
    if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
        ((EUID == 0)) || { echo "SKIP: mounting the hanging file system needs root" >&2; exit $SKIP; }
        command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit $SKIP; }
        DRAVIK_CHECK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$check" "$dravik" "$under_window" "$screenshot_out"
    fi
    require_tools wmctrl findmnt
    start_session
    mkdir -p "$work/hung"
    touch "$work/hang.flag"
    spawn "$hangfs" "$work/hang.flag" "$work/hung" -f
    wait_until 10 findmnt "$work/hung" >/dev/null || fail "the hanging file system did not mount"
    start_gadget
    sleep 3 # start-up scans meet the deadline on the hung drive
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended while a drive hung"
    local started=$SECONDS
    wmctrl -ic "$gadget_win" || fail "could not ask the window manager to close the gadget"
    wait_until 5 bash -c "! kill -0 $gadget_pid" || fail "the gadget did not end within 5 s while its drive hung"
    [[ -e "$work/hang.flag" ]] || fail "the file system answered meanwhile"
    xdotool search --onlyvisible --pid "$gadget_pid" >/dev/null 2>&1 && fail "the window stayed on the screen"
    start_gadget # the lock is free again
    note "closed in $((SECONDS - started)) s while statfs hung; a new copy started"
    rm -f "$work/hang.flag"
}

# The drive menus and link panels. C: is the root file system; its stored favourite is a
# folder whose path has blanks, quotes, "&", non-ASCII and a leading dash. A stand-in xdg-open
# first on the PATH records what the file manager would be given.
BLUE=0000ff
# The open popup: an override-redirect window of the gadget taller than a tool tip.
menu_window() {
    local w h
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        [[ "$w" == "$gadget_win" ]] && continue
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' || continue
        h=$(geometry_of "$w" | cut -d' ' -f4)
        ((h > 40)) && { menu_win=$w; return 0; }
    done
    return 1
}
# The main window among the gadget's windows (the tray icon is one too).
main_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        [[ "$(geometry_of "$w" | cut -d' ' -f3,4)" == "$GADGET_W $GADGET_H" ]] && { gadget_win=$w; return 0; }
    done
    return 1
}
no_menu_window() { ! menu_window; }
# Right click on C:'s type icon (15 x 15 at 248,6) at its middle; sets menu_win, mx, my.
open_drive_menu() {
    mx=$((ex + 255)) my=$((ey + 13))
    xdotool mousemove "$mx" "$my" click 3
    wait_until 3 menu_window || fail "no drive menu opened on a right click on C:'s type icon"
    sleep 0.3
}
# Blue pixels of the panel's face at the window's top-left, and yellow ones in its list.
panel_shown() {
    grab "$work/panel.ppm" "$ex" "$ey" 236 337
    (($(python3 "$here/pixels.py" count "$work/panel.ppm" "$BLUE") > 236 * 337 / 3))
}
save_panel() {
    [[ -n "$screenshot_out" ]] || return 0
    grab "$work/whole.ppm" "$ex" "$ey" "$GADGET_W" "$GADGET_H"
    convert "ppm:$work/whole.ppm" "${screenshot_out%.png}-$1.png"
    note "screenshot of the $1 panel saved to ${screenshot_out%.png}-$1.png"
}
yellow_in_list() { # the list's text: x 8..225, y 18..281 of the panel
    grab "$work/list.ppm" $((ex + 10)) $((ey + 26)) 210 250
    python3 "$here/pixels.py" count "$work/list.ppm" "$YELLOW"
}

check_links() {
    require_tools python3
    start_session
    local favourite="$work/fav/Tom & \"Jerry\" it's/-rf Ägypten 日本"
    mkdir -p "$favourite" "$work/bin"
    local stored=${favourite//\"/\\\"}
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik\C]' \
        "\"Link1\"=\"$stored\"" '' >"$DRAVIK_REGISTRY"
    cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$#" "\$@" >>"$work/launched"
SCRIPT
    chmod +x "$work/bin/xdg-open"
    export PATH="$work/bin:$PATH"
    expected_corner
    start_gadget
    wait_until 5 main_window || fail "no main window of ${GADGET_W}x$GADGET_H"
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5

    # The menu opens at the pointer with its right edge there.
    open_drive_menu
    local x y w h
    read -r x y w h < <(geometry_of "$menu_win")
    ((x + w == mx)) || fail "the drive menu spans x $x..$((x + w)), its right edge is not at the pointer $mx"
    ((y == my)) || fail "the drive menu's top is at $y, the pointer at $my"
    note "drive menu ${w}x$h at $x,$y for the pointer at $mx,$my"
    # The favourite is the first item.
    xdotool key Down Return
    wait_until 5 test -s "$work/launched" || fail "choosing the favourite started no file manager"
    wait_until 3 no_menu_window || fail "the menu stayed open"
    local launched
    launched=$(python3 - "$work/launched" "$favourite" <<'PY'
import sys, urllib.parse
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
count, url = lines[0], lines[1]
want = 'file://' + sys.argv[2]
got = urllib.parse.unquote(url) if url.startswith('file://') else url
print('ok' if count == '1' and got == want else 'xdg-open got %s argument(s): %r, expected one URL of %r' % (count, url, want))
PY
)
    [[ "$launched" == ok ]] || fail "$launched"
    note "xdg-open was given $(sed -n 2p "$work/launched")"

    # "Add Link": the panel at the window's top-left with the root's folders in yellow.
    open_drive_menu
    xdotool key Up Up Up Return
    wait_until 3 panel_shown || fail "no Add Link panel at the window's top-left"
    sleep 0.5
    local yellow
    yellow=$(yellow_in_list)
    ((yellow > 200)) || fail "the Add Link panel lists no folders ($yellow yellow pixels)"
    note "Add Link panel shown, $yellow yellow pixels of folder names"
    save_panel add-link

    # "Remove Link": the other panel, listing the favourite.
    open_drive_menu
    xdotool key Up Up Return
    sleep 0.5
    wait_until 3 panel_shown || fail "no Remove Link panel at the window's top-left"
    yellow=$(yellow_in_list)
    ((yellow > 50)) || fail "the Remove Link panel lists no favourite ($yellow yellow pixels)"
    note "Remove Link panel shown, $yellow yellow pixels of its favourite"
    save_panel remove-link

    # At the screen's bottom-right corner there is no room below: the menu opens upwards, its
    # bottom and its right edge at the pointer.
    # (openbox keeps 35 rows of a window on the screen)
    ex=$((SCREEN_W - 270)) ey=$((SCREEN_H - 35))
    xdotool windowmove "$gadget_win" "$ex" "$ey"
    wait_until 3 gadget_at "$ex" "$ey" || fail "could not move the window to $ex $ey: $(geometry_of "$gadget_win")"
    sleep 0.5
    open_drive_menu
    read -r x y w h < <(geometry_of "$menu_win")
    ((x + w == mx && y + h == my)) ||
        fail "at the bottom right the drive menu spans x $x..$((x + w)), y $y..$((y + h)); the pointer is at $mx,$my"
    note "at the bottom right: drive menu ${w}x$h at $x,$y for the pointer at $mx,$my"
    xdotool key Escape
    wait_until 3 no_menu_window || fail "the menu stayed open"
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
}

# The slide-out panels: "Setup" and "About" picked from the main popup menu (opened on C:'s
# bar, right of its type icon), each screenshot open, then closed by its own button.
PANEL_BLUE=0000ff   # the panels' face
FRAME_GREEN=c0dcc0  # the About picture's frame
# Pixels of COLOUR in the gadget's rectangle "x y w h" (window coordinates).
colour_in() {
    grab "$work/area.ppm" $((ex + $2)) $((ey + $3)) "$4" "$5"
    python3 "$here/pixels.py" count "$work/area.ppm" "$1"
}
gadget_windows() { xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null | wc -l; }
gadget_popup_open() { (($(gadget_windows) > resting_windows)); }
gadget_popup_closed() { ! gadget_popup_open; }
# The main window among the gadget's windows (the tray icon has one too): sets gadget_win.
find_main_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        if [[ "$(xwininfo -id "$w" | awk '/Width:/ {print $2}')" == "$GADGET_W" ]]; then
            gadget_win=$w
            return 0
        fi
    done
    return 1
}
# pick_from_main_menu UPS WHAT: Up from a fresh menu reaches the last item.
pick_from_main_menu() {
    xdotool mousemove $((ex + 330)) $((ey + 13)) click 3
    wait_until 3 gadget_popup_open || fail "no main popup menu on a right click on C:'s bar"
    sleep 0.3
    local i
    for ((i = 0; i < $1; i++)); do xdotool key Up; done
    xdotool key Return
    wait_until 3 gadget_popup_closed || note "the menu window stayed listed after $2"
}
setup_open() { (($(colour_in "$PANEL_BLUE" 9 7 235 308) > 235 * 308 / 2)); }
about_open() { (($(colour_in "$PANEL_BLUE" 9 7 235 173) > 235 * 173 / 2)) && (($(colour_in "$FRAME_GREEN" 17 15 80 97) > 500)); }
panel_closed() { (($(colour_in "$PANEL_BLUE" 9 30 200 150) < 200)); }
save_panel_shot() {
    [[ -n "$screenshot_out" ]] || return 0
    grab "$work/whole.ppm" "$ex" "$ey" "$GADGET_W" "$GADGET_H"
    convert "ppm:$work/whole.ppm" "${screenshot_out%.png}-$1-panel.png"
    note "screenshot of the open $1 panel: ${screenshot_out%.png}-$1-panel.png"
}

check_panels() {
    start_session
    expected_corner
    start_gadget
    wait_until 5 find_main_window || fail "no window of the gadget's size"
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    resting_windows=$(gadget_windows)
    panel_closed || fail "a panel shows before any was asked for"
    local started=$(now_ms)
    pick_from_main_menu 4 "Setup"
    wait_until 5 setup_open || fail "the Setup panel did not open: $(colour_in "$PANEL_BLUE" 9 7 235 308) blue pixels"
    note "Setup open $(($(now_ms) - started)) ms after the menu opened (105 ticks of 10 ms at the least)"
    sleep 0.5 # the clock's first tick
    save_panel_shot setup
    # "hide setup >>>": Panel5 at 9,7, its content 4 pixels in, the button at 55,275, 121 x 17.
    xdotool mousemove $((ex + 9 + 4 + 115)) $((ey + 7 + 4 + 283)) click 1
    wait_until 5 panel_closed || fail "the Setup panel did not close by its button"
    wait_until 3 grep -q '"Trans"="0"' "$DRAVIK_REGISTRY" || fail "closing Setup saved no opaque Trans: $(cat "$DRAVIK_REGISTRY")"

    pick_from_main_menu 3 "About"
    wait_until 5 about_open || fail "the About panel did not open: $(colour_in "$FRAME_GREEN" 17 15 80 97) frame pixels"
    sleep 0.3
    save_panel_shot about
    # "hide about >>>": Panel1 at 9,7, the button at 103,91, 121 x 17.
    xdotool mousemove $((ex + 9 + 163)) $((ey + 7 + 99)) click 1
    wait_until 5 panel_closed || fail "the About panel did not close by its button"
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
    note "both panels opened from the menu and closed by their buttons"
}

# The open Setup panel as a screen reader reads it (atspi_setup.py), opened from the main menu.
check_setup_accessibility() {
    start_session
    start_atspi
    expected_corner
    start_gadget
    wait_until 5 find_main_window || fail "no window of the gadget's size"
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    resting_windows=$(gadget_windows)
    pick_from_main_menu 4 "Setup"
    wait_until 5 setup_open || fail "the Setup panel did not open"
    "$atspi" "$here/atspi_setup.py" 20 || fail "the Setup panel does not read as it shows"
}

# Sourced for its helpers (the end-to-end walk): no check of its own to run.
[[ "${BASH_SOURCE[0]}" != "$0" ]] && return 0

case "$check" in
geometry | taskbar | clickthrough | screenshot | activation | dialog_return | hints_survive | twice | stale_lock | hints | accessibility | setup_accessibility | links | panels) "check_$check" ;;
# The same under a compositing manager, where the window is also alpha-blended.
clickthrough_composited | screenshot_composited) COMPOSITOR=xcompmgr "check_${check%_composited}" ;;
hung_mount) check_hung_mount ;;
tray | tray_restart | idle_sleeps | drag | bottom_right | on_top | exit | menu_accessibility | no_taskbar | \
    no_taskbar_starts | two_monitors)
    # shellcheck source=window_checks.sh
    source "$here/window_checks.sh"
    "check_$check"
    ;;
keyboard)
    # shellcheck source=keyboard_checks.sh
    source "$here/keyboard_checks.sh"
    "check_$check"
    ;;
alerts)
    # shellcheck source=alerts.sh
    source "$here/alerts.sh"
    check_alerts
    ;;
alerts_dunst)
    # shellcheck source=alerts_dunst.sh
    source "$here/alerts_dunst.sh"
    check_alerts_dunst
    ;;
mount_row | memory_churn)
    # shellcheck source=mount_watch.sh
    source "$here/mount_watch.sh"
    "check_$check"
    ;;
scale2 | scale2_screen)
    # shellcheck source=scale2.sh
    source "$here/scale2.sh"
    if [[ "$check" == scale2 ]]; then check_scale2 all; else check_scale2 screen; fi
    ;;
ping_hang | folder_hang | startup_hang | probe_killed | probe_stopped | probe_garbage | no_display_xcb | ping_held_lock | ping_big_save)
    # shellcheck source=never_stall.sh
    source "$here/never_stall.sh"
    "check_$check"
    ;;
*) echo "unknown check: $check" >&2; exit 2 ;;
esac
echo "PASS: $check"
