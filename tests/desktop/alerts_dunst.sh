# The low-space notices of the real program as Debian's dunst receives them, on a private
# session bus in the check's X session. dunst runs a logging script for every notice it gets,
# and its context menu (dunstctl context) goes to a picker script of the check's own that
# chooses the line named in $work/want, so the check acts as the user would without a person:
# the notices come once per crossing with their text and both actions, "Open" starts the
# file manager on the drive, "Ignore this drive" takes the level off the row for good, and a
# notice the user closed does not come back for a small further drop. Sourced by checks.sh.

# shellcheck source=alerts.sh
source "$here/alerts.sh" # its colours and RAM disks

dunst_owns_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetNameOwner string:org.freedesktop.Notifications >/dev/null &&
        dunstctl is-paused >/dev/null
}
displayed() { dunstctl count displayed; }
displayed_is() { [[ "$(displayed)" == "$1" ]]; }
arrived() { [[ -f "$work/arrived" ]] && wc -l <"$work/arrived" || echo 0; }
arrived_is() { [[ "$(arrived)" == "$1" ]]; }
free_bytes() { stat -f -c '%a %S' "$1" | awk '{ print $1 * $2 }'; }
arrived_at_least() { (($(arrived) >= $1)); }
row_not_framed_in() { ! row_framed_in "$@"; }
# The arrived notice whose body is "Mounted at $1": "id urgency summary", tab-separated.
arrived_for() { awk -F'\t' -v body="Mounted at $1" '$5 == body { print $1 "\t" $2 "\t" $4 }' "$work/arrived"; }

# context_pick ID KEY: chooses that action of that notice in dunst's context menu; the menu's
# lines stay in $work/menu.
context_pick() {
    rm -f "$work/menu"
    printf '[%s,%s]\n' "$1" "$2" >"$work/want"
    dunstctl context || fail "dunstctl context did not reach dunst"
    wait_until 5 test -f "$work/menu" || fail "dunst did not open its context menu"
}

write_dunst_setup() {
    mkdir -p "$XDG_CONFIG_HOME/dunst" "$work/bin"
    # Every notice as dunst took it in: id, urgency, app, summary, body.
    cat >"$work/bin/log-notice" <<SCRIPT
#!/bin/sh
printf '%s\t%s\t%s\t%s\t%s\n' "\$DUNST_ID" "\$DUNST_URGENCY" "\$DUNST_APP_NAME" "\$DUNST_SUMMARY" "\$DUNST_BODY" >>"$work/arrived"
SCRIPT
    # dunst's menu: its lines read "#Caption (summary) [id,key]"; the one wanted is chosen.
    cat >"$work/bin/pick" <<SCRIPT
#!/bin/sh
cat >"$work/menu.part"
grep -F -- "\$(cat "$work/want")" "$work/menu.part" | head -n 1
mv "$work/menu.part" "$work/menu"
SCRIPT
    cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$#" "\$@" >>"$work/launched"
SCRIPT
    chmod +x "$work/bin/log-notice" "$work/bin/pick" "$work/bin/xdg-open"
    # Notices stay until acted on, whatever their urgency, at the bottom-left in grey: away
    # from the gadget at the top-right, whose rows' colours the check looks for.
    local urgency
    {
        printf '%s\n' '[global]' "    dmenu = $work/bin/pick" '    history_length = 50' \
            '    origin = bottom-left' '    offset = 300x20'
        for urgency in low normal critical; do
            printf '%s\n' "[urgency_$urgency]" '    timeout = 0' '    background = "#202020"' \
                '    foreground = "#c0c0c0"' '    frame_color = "#808080"'
        done
        cat <<CONFIG
[every_notice]
    appname = "*"
    script = $work/bin/log-notice
CONFIG
    } >"$XDG_CONFIG_HOME/dunst/dunstrc"
}

# The one argument xdg-open was given, as a path.
launched_path() {
    /usr/bin/python3 - "$work/launched" <<'PY'
import sys, urllib.parse
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
url = lines[1] if lines[0] == "1" else ""
print(urllib.parse.unquote(url[len("file://"):]) if url.startswith("file://") else url)
PY
}

check_alerts_dunst() {
    if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
        ((EUID == 0)) || { echo "SKIP: mounting the RAM disks needs root" >&2; exit $SKIP; }
        command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit $SKIP; }
        DRAVIK_CHECK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$check" "$dravik" "$under_window" "$screenshot_out"
    fi
    require_tools dunst dunstctl dbus-daemon dbus-send dd
    start_session
    write_dunst_setup
    export PATH="$work/bin:$PATH"
    start_atspi # the private session bus, and the rows read as a screen reader reads them
    spawn dunst
    wait_until 10 dunst_owns_bus || fail "dunst did not take the notifications' name on the private bus"
    note "$(dunst -v)"
    export XDG_STATE_HOME="$work/state"
    filled_ram_disk "$work/low" 8
    filled_ram_disk "$work/critical" 2

    expected_corner
    start_gadget
    wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    wait_until 5 row_framed_in "$AMBER" || fail "no row shows the low level in amber"
    wait_until 5 row_framed_in "$RED" || fail "no row shows the critical level in red"
    wait_until 5 arrived_is 2 || fail "dunst got $(arrived) notices, expected 2: $(cat "$work/arrived" 2>/dev/null)"
    wait_until 5 displayed_is 2 || fail "dunst shows $(displayed) notices, expected 2"
    local low critical low_id critical_id urgency summary
    low=$(arrived_for "$work/low")
    critical=$(arrived_for "$work/critical")
    IFS=$'\t' read -r low_id urgency summary <<<"$low"
    [[ "$urgency" == NORMAL && "$summary" == *" is low on space: 8.4 MB free (8 %)" ]] ||
        fail "the low drive's notice is not as it should be: '$low'"
    IFS=$'\t' read -r critical_id urgency summary <<<"$critical"
    [[ "$urgency" == CRITICAL && "$summary" == *" is critically low on space: 2.1 MB free (2 %)" ]] ||
        fail "the critical drive's notice is not as it should be: '$critical'"
    awk -F'\t' '$3 != "Dravik" { exit 1 }' "$work/arrived" || fail "a notice not from Dravik: $(cat "$work/arrived")"
    note "dunst got: $(cut -f4 "$work/arrived" | paste -sd '/')"

    # "Open" on the low drive's notice; its menu lists both actions of both notices.
    context_pick "$low_id" open
    local id line
    for id in "$low_id" "$critical_id"; do
        for line in "#Open (%s) [$id,open]" "#Ignore this drive (%s) [$id,ignore]"; do
            summary=$(awk -F'\t' -v id="$id" '$1 == id { print $4 }' "$work/arrived")
            # shellcheck disable=SC2059
            grep -qxF -- "$(printf "$line" "$summary")" "$work/menu" ||
                fail "no line '$(printf "$line" "$summary")' in dunst's menu: $(cat "$work/menu")"
        done
    done
    wait_until 5 test -s "$work/launched" || fail "Open started no file manager"
    [[ "$(launched_path)" == "$work/low" ]] || fail "xdg-open was given $(tail -n +2 "$work/launched"), not $work/low"
    note "Open gave xdg-open $(sed -n 2p "$work/launched")"
    # Acted on, the notice goes from the screen; the other stays.
    wait_until 5 displayed_is 1 || fail "after Open dunst still shows $(displayed) notices, expected 1"

    # "Ignore this drive" on the critical one: its row shows no level any more.
    context_pick "$critical_id" ignore
    wait_until 5 row_not_framed_in "$RED" || fail "the ignored drive's row is still red"
    row_framed_in "$AMBER" || fail "the low drive's row lost its amber"

    wait_until 5 displayed_is 0 || fail "after Ignore dunst still shows $(displayed) notices, expected none"
    [[ "$(dunstctl count history)" == 2 ]] || fail "dunst's history has $(dunstctl count history) notices, expected the 2 closed"
    # A small further drop on the closed one, a halving on the ignored one: no notice for
    # either, once the rows tell the drops; then a new low drive's notice, and only that, comes.
    dd if=/dev/zero of="$work/low/more" bs=1M count=1 status=none || fail "cannot fill $work/low further"
    dd if=/dev/zero of="$work/critical/more" bs=1M count=1 status=none || fail "cannot fill $work/critical further"
    local drive said
    for drive in low critical; do
        said=$("$atspi" "$here/atspi_free.py" "$work/$drive" "$(free_bytes "$work/$drive")" 20) ||
            fail "the row of $work/$drive does not tell its $(free_bytes "$work/$drive") bytes free: $said"
        note "$drive: $said"
    done
    # A row at a level says so first; the ignored one says no level.
    said=$("$atspi" "$here/atspi_free.py" "$work/low" "$(free_bytes "$work/low")" 20)
    [[ "$said" == "low on space, "* ]] || fail "the low drive's row does not say its level: $said"
    said=$("$atspi" "$here/atspi_free.py" "$work/critical" "$(free_bytes "$work/critical")" 20)
    [[ "$said" == "RAM Disk, "* ]] || fail "the ignored drive's row still says a level: $said"
    filled_ram_disk "$work/later" 8
    wait_until 10 arrived_at_least 3 || fail "no notice for a drive mounted low"
    local later later_id
    later=$(arrived_for "$work/later")
    [[ "$(arrived)" == 3 && -n "$later" ]] || fail "other notices than the new drive's: $(tail -n +3 "$work/arrived")"
    IFS=$'\t' read -r later_id urgency summary <<<"$later"
    [[ "$urgency" == NORMAL && "$summary" == *" is low on space: 8.4 MB free (8 %)" ]] ||
        fail "the new drive's notice is not as it should be: '$later'"
    row_not_framed_in "$RED" || fail "the ignored drive's row turned red again"

    # Open on the newest notice opens its own drive.
    : >"$work/launched"
    context_pick "$later_id" open
    wait_until 5 test -s "$work/launched" || fail "Open on the new drive's notice started no file manager"
    [[ "$(launched_path)" == "$work/later" ]] || fail "xdg-open was given $(tail -n +2 "$work/launched"), not $work/later"
    [[ "$(arrived)" == 3 ]] || fail "more notices came: $(tail -n +4 "$work/arrived")"
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
    umount -l "$work/low" "$work/critical" "$work/later"
}
