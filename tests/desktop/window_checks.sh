# The window commands of the real program: the tray icon, hiding and showing, dragging, the
# corners, always on top and Exit. Sourced by checks.sh, which runs one check_<name>.

child_of_root() { xwininfo -id "$1" -tree | grep -q 'Parent window id: .*(the root window)'; }
# The gadget's icon in tint2's tray: its one window that is neither the main window (named
# Dravik, in the window manager's frame) nor a menu or tool tip (the root's children). Sets
# tray_win.
find_tray_icon() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        xprop -id "$w" WM_NAME 2>/dev/null | grep -q '= "Dravik"$' && continue
        child_of_root "$w" && continue
        tray_win=$w
        return 0
    done
    return 1
}
# The main window visible where the window manager took it; sets gadget_win.
main_shown() { find_main_window && managed "$gadget_win"; }
main_hidden() { ! xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null | grep -qx "$gadget_win"; }
# A menu or tool tip of the gadget: override-redirect, a child of the root. Sets popup_win.
popup_of_gadget() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        [[ "$w" == "$gadget_win" ]] && continue
        child_of_root "$w" || continue # the tray icon
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { popup_win=$w; return 0; }
    done
    return 1
}
no_popup_of_gadget() { ! popup_of_gadget; }
# Where the main window is now: sets gx gy.
gadget_pos() { read -r gx gy _ _ < <(geometry_of "$gadget_win"); }
# menu_keys WHAT KEY...: the main popup menu opened on C:'s bar (right of its type icon), or
# on the tray icon with TRAY=1, and an item picked with the keys.
menu_keys() {
    local what=$1
    shift
    if [[ -n "${TRAY:-}" ]]; then
        read -r tx ty tw th < <(geometry_of "$tray_win")
        # A press that comes with the pointer's arrival on the icon can be lost; a user's
        # pointer rests there first. Resting: the gadget answers a ping sent after the move,
        # so it has taken in the pointer's arrival.
        xdotool mousemove $((tx + tw / 2)) $((ty + th / 2))
        wait_until 5 gadget_caught_up || fail "the gadget does not answer pings"
        xdotool click 3
    else
        gadget_pos
        xdotool mousemove $((gx + 330)) $((gy + 13)) click 3
    fi
    wait_until 3 popup_of_gadget || fail "no main popup menu for $what"
    # Keys only once the gadget has taken in the menu's showing (it then holds the keyboard).
    wait_until 5 gadget_caught_up || fail "the gadget does not answer pings with $what open"
    xdotool key "$@"
    wait_until 3 no_popup_of_gadget || fail "the menu stayed open after $what"
}
# The gadget's main window answers a ping sent now (DRAVIK_PING_WATCH: ping_watch).
gadget_caught_up() {
    local answered
    answered=$("${DRAVIK_PING_WATCH:?}" "$gadget_win" 0.2 50 | awk '{print $4}')
    ((answered > 0))
}
yellow_digits() {
    gadget_pos
    grab "$work/rows.ppm" "$gx" "$gy" "$GADGET_W" "$GADGET_H"
    python3 "$here/pixels.py" count "$work/rows.ppm" "$YELLOW"
}
more_digits_than() { (($(yellow_digits) > $1)); }

# The gadget on a stored period of 0, which never refreshes on its own, with its window shown
# and its icon in the tray.
start_unrefreshed_gadget() {
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik]' '"UpdateTime"="0"' '' >"$DRAVIK_REGISTRY"
    start_gadget
    wait_until 5 main_shown || fail "no main window of ${GADGET_W}x$GADGET_H"
    wait_until 10 find_tray_icon || fail "no icon of the gadget in the tray"
}

# The icon with its hint; hidden by "Hide to tray", back by "Show on Desktop" from the icon's
# own menu and by a click on the icon, which refreshes at once: a drive mounted meanwhile
# shows, though the stored period of 0 never refreshes on its own.
check_tray() {
    if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
        ((EUID == 0)) || { echo "SKIP: mounting a drive meanwhile needs root" >&2; exit $SKIP; }
        command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit $SKIP; }
        DRAVIK_CHECK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$check" "$dravik" "$under_window" "$screenshot_out"
    fi
    start_session
    start_unrefreshed_gadget
    local tx ty tw th
    read -r tx ty tw th < <(geometry_of "$tray_win")
    note "tray icon $tray_win at $tx,$ty ${tw}x$th"
    # Its hint: a tool tip of the gadget comes up over it.
    xdotool mousemove $((tx + tw / 2)) $((ty + th / 2))
    wait_until 4 popup_of_gadget || fail "no tool tip over the tray icon"
    local tip_w
    tip_w=$(geometry_of "$popup_win" | cut -d' ' -f3)
    # "Dravik v. 1.0" in the desktop's 9-point sans-serif is some 80 pixels wide.
    ((tip_w > 50 && tip_w < 160)) || fail "the tray icon's tool tip is $tip_w pixels wide"
    note "tool tip over the icon, $tip_w pixels wide"
    xdotool mousemove 600 400
    wait_until 3 no_popup_of_gadget || fail "the tool tip stayed"
    sleep 1

    menu_keys "Hide to tray" Up Up Up Up Up Return
    wait_until 5 main_hidden || fail "Hide to tray left the window on the desktop"
    find_tray_icon || fail "the icon went away with the window"
    # The icon's own menu while hidden: "Show on Desktop" is the same item.
    TRAY=1 menu_keys "Show on Desktop" Up Up Up Up Up Return
    wait_until 5 main_shown || fail "Show on Desktop from the icon's menu did not bring the window back"
    has_state "$gadget_win" _NET_WM_STATE_SKIP_TASKBAR || fail "shown again with a task bar button"
    note "hidden by the menu, back by the icon's menu"
    sleep 1

    local before
    before=$(yellow_digits)
    menu_keys "Hide to tray" Up Up Up Up Up Return
    wait_until 5 main_hidden || fail "Hide to tray left the window on the desktop (second time)"
    mkdir -p "$work/ram"
    mount -t tmpfs -o size=64m dravik-check "$work/ram" || fail "could not mount a RAM disk"
    sleep 1
    read -r tx ty tw th < <(geometry_of "$tray_win")
    xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
    wait_until 5 main_shown || fail "a click on the tray icon did not bring the window back"
    wait_until 3 more_digits_than "$before" ||
        fail "no new row after showing: $(yellow_digits) yellow pixels, $before before the RAM disk"
    note "back by a click on the icon with the RAM disk's row: $before -> $(yellow_digits) yellow pixels"
    umount "$work/ram"
}

# The tray ending while the window is hidden in it brings the window back, and a new tray
# takes the icon and offers hiding again.
check_tray_restart() {
    start_session
    local panel=$last_pid
    start_gadget
    wait_until 5 main_shown || fail "no main window of ${GADGET_W}x$GADGET_H"
    wait_until 10 find_tray_icon || fail "no icon of the gadget in the tray"
    sleep 1
    menu_keys "Hide to tray" Up Up Up Up Up Return
    wait_until 5 main_hidden || fail "Hide to tray left the window on the desktop"
    kill "$panel"
    wait_until 5 main_shown || fail "the window stayed hidden when the tray ended"
    note "the tray ended: the window is back"
    spawn tint2 -c "$here/tint2rc" >/dev/null
    wait_until 10 find_tray_icon || fail "the icon did not go into the new tray"
    sleep 1
    menu_keys "Hide to tray" Up Up Up Up Up Return
    wait_until 5 main_hidden || fail "a new tray started, but the window could not be hidden in it"
    note "a new tray: the icon is in it and the window hides into it"
}

# With nothing to refresh (a period of 0) and nothing happening on the desktop or the drives,
# the window's thread sleeps: nothing wakes it to look for a tray or anything else.
# What the gadget's mount watch sees of the mounts: its table and mount(8)'s utab.
mount_state() {
    { stat -c "%i %y" /run/mount/utab; cat "/proc/$gadget_pid/mountinfo" /run/mount/utab; } 2>/dev/null | md5sum
}

check_idle_sleeps() {
    start_session
    start_unrefreshed_gadget
    xdotool mousemove 5 790 # away from the gadget and the panel
    sleep 3
    # Drive events are the whole machine's, and rightly wake the gadget: the 8 s counted are
    # ones in which no block device came, went or changed anywhere (other tests, other users),
    # and the gadget's mounts and utab stayed as they were.
    local before after uevents log="$work/uevents" attempt mounts_before
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        python3 "$here/block_uevents.py" 8.5 >"$log" &
        wait_until 5 grep -q listening "$log" || fail "could not listen to the kernel's device events"
        mounts_before=$(mount_state)
        before=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$gadget_pid/task/$gadget_pid/status")
        sleep 8
        after=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$gadget_pid/task/$gadget_pid/status")
        wait $!
        uevents=$(tail -n 1 "$log")
        [[ "$(mount_state)" == "$mounts_before" ]] || uevents="mount table or utab changes and $uevents"
        [[ "$uevents" == 0 ]] && break
        note "$uevents block device events in those 8 s: counted again"
    done
    [[ "$uevents" == 0 ]] || fail "no 8 s without drive events on this machine to count in"
    note "the window's thread woke $((after - before)) times in 8 s"
    ((after - before <= 2)) || fail "the window's thread woke $((after - before)) times in 8 idle seconds"
}

check_drag() {
    start_session
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    expected_corner
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    # C:'s bar, right of its type icon.
    local px=$((ex + 330)) py=$((ey + 13))
    xdotool mousemove "$px" "$py" mousedown 1
    local step
    for step in "-40 10" "-200 60" "-150 150"; do
        read -r dx dy <<<"$step"
        xdotool mousemove $((px + dx)) $((py + dy))
        sleep 0.2
    done
    # The release far from the pressed control ends the drag; a move after it moves nothing.
    xdotool mouseup 1
    sleep 0.3
    xdotool mousemove 300 700
    sleep 0.5
    wait_until 3 gadget_at $((ex - 150)) $((ey + 150)) ||
        fail "dragged by -150,150 from $ex,$ey the window is at $(geometry_of "$gadget_win")"
    note "dragged from $ex,$ey to $(geometry_of "$gadget_win")"
}

check_bottom_right() {
    start_session
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    expected_corner
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    # "Go to place", into its submenu, its second item.
    menu_keys "Bottom Right" Down Right Down Return
    local by=$((wy + wh - GADGET_H))
    wait_until 3 gadget_at "$ex" "$by" ||
        fail "Bottom Right put the window at $(geometry_of "$gadget_win"), expected $ex $by (work area $wx $wy $ww $wh)"
    menu_keys "Top Right" Down Right Return
    wait_until 3 gadget_at "$ex" "$ey" || fail "Top Right put the window at $(geometry_of "$gadget_win")"
    note "Bottom Right at $ex,$by, Top Right at $ex,$ey (work area $wx $wy $ww $wh)"
}

# Above a normal window that is raised and activated over it; the same twice is normal again.
stacked_above() {
    local list
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -E 's/.*# //; s/,//g')
    python3 - "$list" "$1" "$2" <<'PY'
import sys
order = [int(w, 0) for w in sys.argv[1].split()]
upper, lower = int(sys.argv[2], 0), int(sys.argv[3], 0)
sys.exit(0 if upper in order and lower in order and order.index(upper) > order.index(lower) else 1)
PY
}
check_on_top() {
    start_session
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    expected_corner
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    sleep 1.5
    menu_keys "Always on top" Up Up Up Up Up Up Return
    wait_until 3 has_state "$gadget_win" _NET_WM_STATE_ABOVE || fail "no _NET_WM_STATE_ABOVE after Always on top"
    gadget_at "$ex" "$ey" || fail "Always on top moved the window to $(geometry_of "$gadget_win")"
    has_state "$gadget_win" _NET_WM_STATE_SKIP_TASKBAR || fail "Always on top brought a task bar button"
    start_under_window "$ex" "$ey" "$GADGET_W" "$GADGET_H" "$BENEATH"
    xdotool windowactivate "$under_win" windowraise "$under_win" 2>/dev/null
    sleep 1
    stacked_above "$gadget_win" "$under_win" || fail "the normal window went above the gadget: $(xprop -root _NET_CLIENT_LIST_STACKING)"
    local yellow
    yellow=$(yellow_digits)
    ((yellow > 20)) || fail "the gadget's digits are not seen over the raised window ($yellow yellow pixels)"
    note "stays above a raised window ($yellow yellow pixels of digits seen)"
    menu_keys "Always on top again" Up Up Up Up Up Up Return
    wait_until 3 lacks_state "$gadget_win" _NET_WM_STATE_ABOVE || fail "Always on top twice still stays above"
    xdotool windowraise "$under_win"
    wait_until 3 stacked_above "$under_win" "$gadget_win" || fail "twice on top, a raised window still stays below"
    note "twice: a normal window again"
}

check_exit() {
    start_session
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    wait_until 10 find_tray_icon || fail "no icon of the gadget in the tray"
    sleep 1.5
    # "0% trans..." is kept only by the full save.
    menu_keys "0% trans..." Up Up Up Up Up Up Up Return
    sleep 0.3
    grep -q '"Trans"="0"' "$DRAVIK_REGISTRY" && fail "Trans was saved before Exit; nothing to check"
    menu_keys "Exit" Up Return
    wait_until 5 bash -c "! kill -0 $gadget_pid 2>/dev/null" || fail "Exit did not end the program"
    wait "$gadget_pid"
    local rc=$?
    ((rc == 0)) || fail "Exit ended the program with exit code $rc"
    xwininfo -id "$tray_win" >/dev/null 2>&1 && fail "the tray icon's window is still there"
    local value missing=()
    for value in Color1 Color2 Color3 Color4 Color5 LabelType TypeFormat ShowType ShowSize UpdateTime Trans Direction; do
        grep -q "^\"$value\"=" "$DRAVIK_REGISTRY" || missing+=("$value")
    done
    ((${#missing[@]} == 0)) || fail "the store lacks ${missing[*]}: $(cat "$DRAVIK_REGISTRY")"
    grep -q '"Trans"="0"' "$DRAVIK_REGISTRY" || fail "Exit did not save Trans=0: $(cat "$DRAVIK_REGISTRY")"
    (($(grep -c '^"Label"=' "$DRAVIK_REGISTRY") == 24)) || fail "the store has not all 24 labels"
    note "exit code 0, tray icon gone, the store holds the twelve settings and 24 labels"
}

# The main popup menu read over AT-SPI while open: each item's name as the focus reaches it,
# and "Always on top" with its check mark.
check_menu_accessibility() {
    start_session
    start_atspi
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    sleep 2
    local heard="$work/menu.atspi"
    spawn "$atspi" "$here/atspi_menu.py" "$heard" 15
    wait_until 5 grep -q listening "$heard" || fail "the AT-SPI listener did not start"
    sleep 1
    menu_keys "Always on top" Up Up Up Up Up Up Return
    wait_until 3 has_state "$gadget_win" _NET_WM_STATE_ABOVE || fail "no _NET_WM_STATE_ABOVE after Always on top"
    gadget_pos
    xdotool mousemove $((gx + 330)) $((gy + 13)) click 3
    wait_until 3 popup_of_gadget || fail "no main popup menu"
    local key
    for key in Down Down Down Down Down; do
        xdotool key "$key"
        sleep 0.3
    done
    xdotool key Escape
    sleep 1
    local item
    grep -qx $'menu\tDravik' "$heard" || fail "no popup menu named Dravik was seen: $(cat "$heard")"
    for item in "Go to place" "50% trans..." "0% trans..." "Always on top" "Hide to tray"; do
        grep -q "^item"$'\t'"$item"$'\t' "$heard" || fail "the item \"$item\" was not read: $(cat "$heard")"
    done
    grep "^item"$'\t'"Always on top"$'\t' "$heard" | tail -1 | grep -q 'checked' ||
        fail "Always on top was read without its check mark: $(grep 'Always on top' "$heard")"
    grep "^item"$'\t'"Hide to tray"$'\t' "$heard" | tail -1 | grep -q 'checked' &&
        fail "Hide to tray was read as checked"
    note "read over AT-SPI: $(grep -c '^item' "$heard") item focus events; $(grep 'Always on top' "$heard" | tail -1 | tr '\t' ' ')"
}

# Every window of the gadget that the window manager manages (in its client list).
gadget_clients() {
    local w
    for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
        [[ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{print $3}')" == "$gadget_pid" ]] && echo "$w"
    done
}
no_gadget_clients() { [[ -z "$(gadget_clients)" ]]; }
clients_skip_taskbar() {
    local w
    for w in $(gadget_clients); do
        has_state "$w" _NET_WM_STATE_SKIP_TASKBAR && has_state "$w" _NET_WM_STATE_SKIP_PAGER || return 1
    done
}
client_states() {
    local w
    for w in $(gadget_clients); do echo "$w: $(xprop -id "$w" _NET_WM_STATE)"; done
}
# no_task_entry WHAT: every managed window of the gadget skips the task bar and the pager, and
# the panel's task list is what it was without the gadget (no_tasks).
no_task_entry() {
    wait_until 3 clients_skip_taskbar ||
        fail "$1: a window of the gadget is in the task bar or the pager: $(client_states)"
    # tint2 catches up with the client list, and with the states later on a loaded machine: a
    # task that stays is the fault.
    sleep 0.5
    wait_until 3 tasks_as_without_gadget ||
        fail "$1: the panel shows a task for the gadget ($no_tasks -> $(task_pixels) task pixels); $(client_states)"
}
tasks_as_without_gadget() { [[ "$(task_pixels)" == "$no_tasks" ]]; }
click_tray_icon() {
    read -r tx ty tw th < <(geometry_of "$tray_win")
    xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
}

# No task bar button and no pager entry, whatever the menu commands did before: Always on top
# makes Qt put up a new X window at the next show; hiding to the tray and coming back by the
# icon, by "Show on Desktop" and out of a minimised state (which hides to the tray).
check_no_taskbar() {
    start_session
    expected_corner
    no_tasks=$(task_pixels)
    start_gadget
    wait_until 5 main_shown || fail "no main window of ${GADGET_W}x$GADGET_H"
    wait_until 10 find_tray_icon || fail "no icon of the gadget in the tray"
    no_task_entry "at start"
    sleep 1
    local round
    for round in 1 2 3; do
        menu_keys "Always on top" Up Up Up Up Up Up Return
        no_task_entry "round $round, Always on top"
        menu_keys "Hide to tray" Up Up Up Up Up Return
        wait_until 5 main_hidden || fail "round $round: Hide to tray left the window on the desktop"
        no_task_entry "round $round, in the tray"
        click_tray_icon
        wait_until 5 main_shown || fail "round $round: a click on the icon did not bring the window back"
        no_task_entry "round $round, back by a click on the icon"
        sleep 0.5
    done
    menu_keys "Hide to tray" Up Up Up Up Up Return
    wait_until 5 main_hidden || fail "Hide to tray left the window on the desktop"
    TRAY=1 menu_keys "Show on Desktop" Up Up Up Up Up Return
    wait_until 5 main_shown || fail "Show on Desktop did not bring the window back"
    no_task_entry "back by Show on Desktop"
    sleep 0.5
    # Minimised by the window manager: withdrawn into the tray, not left iconified.
    xdotool windowminimize "$gadget_win"
    wait_until 5 no_gadget_clients || fail "minimised, the window stayed with the window manager: $(client_states); WM_STATE $(xprop -id "$gadget_win" WM_STATE 2>&1 | tail -1)"
    no_task_entry "minimised"
    click_tray_icon
    wait_until 5 main_shown || fail "after minimising, a click on the icon did not bring the window back"
    no_task_entry "back by the icon after minimising"
    expected_corner
    gadget_at "$ex" "$ey" || fail "back from minimised at $(geometry_of "$gadget_win"), expected $ex $ey"
    note "3 rounds of on top, tray and icon, Show on Desktop and minimising: never a task; $(client_states)"
}

# Many fresh starts: the window skips the task bar and the pager from each of them, already
# when the window manager first lists it (the states are on the window before it is mapped).
check_no_taskbar_starts() {
    start_session
    expected_corner
    no_tasks=$(task_pixels)
    local i
    for i in $(seq 1 "${DRAVIK_STARTS:-10}"); do
        spawn "$dravik"
        gadget_pid=$last_pid
        # Looked at as soon as it is listed: no time for a later request to fix it up.
        local deadline=$((SECONDS + 15))
        until [[ -n "$(gadget_clients)" ]]; do
            kill -0 "$gadget_pid" 2>/dev/null || fail "start $i: the program ended"
            ((SECONDS < deadline)) || fail "start $i: the window manager never listed a window"
            sleep 0.02
        done
        clients_skip_taskbar || fail "start $i: listed by the window manager without both states: $(client_states)"
        wait_until 5 main_shown || fail "start $i: no main window"
        no_task_entry "start $i"
        kill "$gadget_pid"
        wait "$gadget_pid" 2>/dev/null
        wait_until 5 no_gadget_clients || fail "start $i: a window stayed after the program ended"
    done
    note "$i starts, none with a task bar button"
}

# Two monitors (RandR 1.5, the primary at the left), a panel at the top of the primary with the
# tray and one at its bottom: Qt 6.4 counts neither in the primary's free area.
TOP_PANEL=30
BOTTOM_PANEL=24
PRIMARY_W=1280
before_two_monitors() {
    xrandr --setmonitor '*primary' ${PRIMARY_W}/338x800/211+0+0 none &&
        xrandr --setmonitor side 1024/270x768/203+${PRIMARY_W}+0 screen
}
two_panels_reserved() {
    [[ "$(workarea)" == "0 $TOP_PANEL $SCREEN_W $((SCREEN_H - TOP_PANEL - BOTTOM_PANEL))" ]]
}
top_panel_alone() { [[ "$(workarea)" == "0 $TOP_PANEL $SCREEN_W $((SCREEN_H - TOP_PANEL))" ]]; }
check_two_monitors() {
    SCREEN_W=2304
    before_window_manager() { before_two_monitors; }
    PANELS="$here/tint2rc-top $here/tint2rc-bottom"
    start_session
    local bottom_panel=$last_pid # the last one started
    wait_until 10 two_panels_reserved || fail "the two panels did not reserve their strips: work area $(workarea)"
    note "monitors: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | tr '\n' ';')"
    local ex=$((PRIMARY_W - GADGET_W)) ey=$TOP_PANEL by=$((SCREEN_H - BOTTOM_PANEL - GADGET_H))
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    wait_until 5 gadget_at "$ex" "$ey" ||
        fail "after start the window is at $(geometry_of "$gadget_win"), expected $ex $ey below the top panel"
    sleep 1
    xdotool windowmove "$gadget_win" 300 200
    wait_until 3 gadget_at 300 200 || fail "could not move the window"
    menu_keys "Top Right" Down Right Return
    wait_until 3 gadget_at "$ex" "$ey" || fail "Top Right put the window at $(geometry_of "$gadget_win"), expected $ex $ey"
    menu_keys "Bottom Right" Down Right Down Return
    wait_until 3 gadget_at "$ex" "$by" ||
        fail "Bottom Right put the window at $(geometry_of "$gadget_win"), expected $ex $by above the bottom panel"
    wait_until 10 find_tray_icon || fail "no icon of the gadget in the tray"
    menu_keys "Hide to tray" Up Up Up Up Up Return
    wait_until 5 main_hidden || fail "Hide to tray left the window on the desktop"
    click_tray_icon
    wait_until 5 main_shown || fail "a click on the icon did not bring the window back"
    wait_until 5 gadget_at "$ex" "$ey" ||
        fail "back from the tray the window is at $(geometry_of "$gadget_win"), expected $ex $ey"
    note "start, Top Right and the return from the tray at $ex,$ey; Bottom Right at $ex,$by (work area $(workarea))"
    # The bottom panel ends: the corner follows at once.
    kill "$bottom_panel"
    wait_until 5 top_panel_alone ||
        fail "the work area did not grow when the bottom panel ended: $(workarea)"
    by=$((SCREEN_H - GADGET_H))
    menu_keys "Bottom Right" Down Right Down Return
    wait_until 3 gadget_at "$ex" "$by" ||
        fail "without the bottom panel Bottom Right put the window at $(geometry_of "$gadget_win"), expected $ex $by"
    note "without the bottom panel Bottom Right at $ex,$by"
}
