#!/usr/bin/env bash
# One walk through the real program's main flows, as a user meets them, in a private X
# session (Xvfb, openbox, a tint2 panel with its tray) and a private mount namespace:
#   walk.sh DRAVIK UNDER_WINDOW
# DRAVIK_SCREENSHOTS=DIR also saves screenshots of the strip and its panels into DIR (a
# relative DIR is taken from the top of the source tree, so "docs" means its docs/).
# Exit 0 pass, 1 fail, 77 skipped (not root, tools missing).
set -uo pipefail
e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$e2e/../.." && pwd)
dravik=$1 under_window=$2
shots=${DRAVIK_SCREENSHOTS:-}
[[ -n "$shots" && "$shots" != /* ]] && shots="$top/$shots"

if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
    ((EUID == 0)) || { echo "SKIP: the walk mounts drives, which needs root" >&2; exit 77; }
    command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit 77; }
    DRAVIK_CHECK_NAMESPACE=1 DRAVIK_SCREENSHOTS="$shots" exec unshare -m --propagation private \
        bash "$0" "$@"
fi

# The desktop checks' session and helpers (checks.sh, sourced, runs no check of its own).
# shellcheck source=../desktop/checks.sh
source "$top/tests/desktop/checks.sh" walk "$dravik" "$under_window"
# shellcheck source=../desktop/window_checks.sh
source "$here/window_checks.sh"
# shellcheck source=../desktop/mount_watch.sh
source "$here/mount_watch.sh"
require_tools findmnt mkfs.ext4 losetup

# The size texts are read in the C locale.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
RAM_BYTES=$((48 * 1024 * 1024))
PETA_BYTES=$((1024 ** 5))
FOLDER="Ferien & Fotos 2024"
NEW_LABEL="Backup disk"
NEW_PERIOD=7

# rows_read UNIT DRIVE...: every row over AT-SPI as atspi_strip.py expects; sets letter_of.
declare -A letter_of
rows_read() {
    local out mountpoint letter
    out=$("$atspi" "$e2e/atspi_strip.py" 10 "$@") || fail "the rows do not read as expected (unit $1)"
    while read -r mountpoint letter; do
        [[ "$mountpoint" == -- ]] || letter_of[$mountpoint]=$letter
    done <<<"$out"
    grep '^--' <<<"$out"
}

# The window coordinates of a row's type icon's middle: sets rx ry.
type_icon_of() {
    local slot=$(($(printf '%d' "'$1") - $(printf '%d' "'C") + 1))
    rx=255 ry=$((14 * slot - 1))
}

save_shot() {
    [[ -n "$shots" ]] || return 0
    mkdir -p "$shots"
    # The pointer off the gadget, so that no hint covers it.
    xdotool mousemove $((ex - 200)) $((ey + GADGET_H + 100))
    wait_until 3 no_popup_of_gadget || fail "a hint or menu of the gadget stays open"
    grab "$work/shot.ppm" "$ex" "$ey" "$GADGET_W" "$GADGET_H"
    convert "ppm:$work/shot.ppm" "$shots/$1.png" || fail "could not write $shots/$1.png"
    note "screenshot: $shots/$1.png"
}

# A desktop behind the gadget: a gradient on the root window, as a wallpaper.
wallpaper() {
    convert -size "${SCREEN_W}x${SCREEN_H}" gradient:'#2f5f7f-#4f3f7f' -depth 8 "$work/wallpaper.png" ||
        return 0
    # display sets the root's background and ends with 1 whatever happened.
    display -window root "$work/wallpaper.png" 2>/dev/null
    return 0
}

# Right click on a row's type icon: its drive menu. Sets menu_win.
open_menu_of() {
    type_icon_of "$1"
    xdotool mousemove $((ex + rx)) $((ey + ry)) click 3
    wait_until 3 menu_window || fail "no drive menu on a right click on $1:'s type icon"
    sleep 0.3
}

# launched_is N FOLDER: the N-th thing given to xdg-open is one file URL of FOLDER.
launched_is() {
    local verdict
    verdict=$(python3 - "$work/launched" "$1" "$2" <<'PY'
import sys, urllib.parse
calls = [c for c in open(sys.argv[1], encoding='utf-8').read().split('\x1e\n') if c]
n, want = int(sys.argv[2]), 'file://' + sys.argv[3]
if len(calls) < n:
    print('xdg-open was called %d times, not %d' % (len(calls), n))
    sys.exit()
args = calls[n - 1].rstrip('\n').split('\n')
got = [urllib.parse.unquote(a) for a in args]
print('ok' if got == [want] else 'xdg-open got %r, expected one URL of %r' % (args, want))
PY
)
    [[ "$verdict" == ok ]] || fail "$verdict"
}
launches() { [[ -s "$work/launched" ]] && (($(grep -c $'\x1e' "$work/launched") >= $1)); }

# opacity_is VALUE|opaque: the main window's _NET_WM_WINDOW_OPACITY; opaque is none or full.
opacity_is() {
    local said
    said=$(xprop -id "$gadget_win" _NET_WM_WINDOW_OPACITY)
    if [[ "$1" == opaque ]]; then
        [[ "$said" == *"not found"* || "$said" == *"= $((0xffffffff))" ]]
    else
        [[ "$said" == *"= $1" ]]
    fi
}
link_panel_hidden() { ! panel_shown; }
store_has() { grep -qF -- "$1" "$DRAVIK_REGISTRY"; }

# The drives go before the session's folder is removed.
unmount_drives() {
    local mountpoint
    for mountpoint in "${plug_dir:-}" "${data_dir:-}" "${ram_dir:-}" "${peta_dir:-}" "${bound_media:-}"; do
        [[ -n "$mountpoint" ]] && mountpoint -q "$mountpoint" && umount -l "$mountpoint"
    done
}

start_session
trap 'unmount_drives; stop_session' EXIT
start_atspi
wallpaper
expected_corner

# The drives: a RAM disk of 48 MiB, an ext4 image labelled E2EDATA with a folder on it, and a
# second image to plug in later.
# Under /media, as a desktop mounts them: a folder of the session's own bound there, seen in
# this mount namespace alone (the same file system as the root, so no row of its own).
media=$work/media
mkdir -p "$media"
[[ -d /media ]] && mount --bind "$media" /media && media=/media bound_media=/media
ram_dir=$media/RAM data_dir=$media/DATA plug_dir=$media/PLUG peta_dir=$media/PETA
mkdir -p "$ram_dir" "$peta_dir" "$data_dir" "$plug_dir" "$work/content/$FOLDER" "$work/bin"
mount -t tmpfs -o size=48m e2e-ram "$ram_dir" || fail "could not mount the RAM disk"
# A petabyte, more bytes than a double holds to the byte: its row and hint count every one.
mount -t tmpfs -o size=1P e2e-peta "$peta_dir" || fail "could not mount the petabyte RAM disk"
{ truncate -s 32M "$work/data.img" && mkfs.ext4 -q -F -L E2EDATA -d "$work/content" "$work/data.img"; } ||
    fail "could not make the data image"
mount -o loop "$work/data.img" "$data_dir" || fail "could not mount the data image"
make_image plugged E2EPLUG
# Each call of xdg-open: its arguments, one a line, then a record separator.
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/launched"
printf '\036\n' >>"$work/launched"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# The first start, with no store: a row per drive with its sizes in its hints.
start_gadget
wait_until 5 main_window || fail "no main window of ${GADGET_W}x$GADGET_H"
wait_until 5 gadget_at "$ex" "$ey" || fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
# Its hint's total is what statvfs says, and that is the size it was mounted with.
(($(total_bytes "$ram_dir") == RAM_BYTES)) || fail "the RAM disk is not 48 MiB: $(total_bytes "$ram_dir")"
(($(total_bytes "$peta_dir") == PETA_BYTES)) || fail "the big RAM disk is not 1 PiB: $(total_bytes "$peta_dir")"
rows_read 1 /=HDD "$ram_dir=RAM Disk=" "$peta_dir=RAM Disk=" "$data_dir=HDD=E2EDATA"
ram=${letter_of[$ram_dir]} data=${letter_of[$data_dir]}
note "C: the root, $ram: the RAM disk, $data: the data image"
# Alpha 150 of 255 by default, told to the compositor as the window's opacity.
wait_until 3 opacity_is "$((150 * 0xffffffff / 255))" ||
    fail "the first start is not at alpha 150: $(xprop -id "$gadget_win" _NET_WM_WINDOW_OPACITY)"

# Plugged in, the image gets its row; unplugged, it loses it. That this comes at once, not
# with the period's next tick, desktop.mount_row shows at a period that never ticks; here the
# times are only noted, since a loaded machine can take longer than the gap to the next tick.
mount -o loop "$work/plugged.img" "$plug_dir" || fail "could not mount the plugged image"
plugged_total=$(total_bytes "$plug_dir")
umount "$plug_dir"
sleep 1
times=()
for step in shown gone shown; do
    t0=$(now_ms)
    if [[ $step == shown ]]; then
        mount -o loop "$work/plugged.img" "$plug_dir" || fail "could not mount the plugged image"
    else
        umount "$plug_dir" || fail "could not unplug the image"
    fi
    took=$("$atspi" "$here/atspi_drive.py" "$plugged_total" "$step" 12 "$t0") ||
        fail "the plugged image's row was not $step within 12 s"
    times+=("$step:${took}ms")
    sleep 0.5
done
note "plugged image: ${times[*]} (AT-SPI polling included; period 10 s)"
rows_read 1 "$plug_dir=HDD=E2EPLUG" >/dev/null
plug=${letter_of[$plug_dir]}

# The main menu opens Setup; the unit button steps every row to kilobytes, then megabytes.
sleep 0.5
resting_windows=$(gadget_windows)
pick_from_main_menu 4 "Setup"
wait_until 5 setup_open || fail "the Setup panel did not open from the main menu"
sleep 0.6 # the clock's first tick
save_shot screenshot-setup
unit_button() { xdotool mousemove $((ex + 9 + 4 + 176 + 25)) $((ey + 7 + 4 + 165 + 9)) click 1; }
unit_button
rows_read 2 "$data_dir=HDD=E2EDATA" >/dev/null
sleep 0.5 # two clicks, not one double click (Qt's interval: 400 ms)
unit_button
rows_read 3 "$data_dir=HDD=E2EDATA"
store_has '"TypeFormat"="3"' || fail "the unit was not saved at once: $(cat "$DRAVIK_REGISTRY")"
# The period: typed into its box, applied and saved by Enter.
xdotool mousemove $((ex + 9 + 4 + 176 + 16)) $((ey + 7 + 4 + 35 + 9)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type "$NEW_PERIOD"
xdotool key Return
wait_until 3 store_has "\"UpdateTime\"=\"$NEW_PERIOD\"" ||
    fail "Enter in the period box saved no period $NEW_PERIOD: $(grep UpdateTime "$DRAVIK_REGISTRY")"
# "hide setup >>>" closes it and saves everything.
xdotool mousemove $((ex + 9 + 4 + 115)) $((ey + 7 + 4 + 283)) click 1
wait_until 5 panel_closed || fail "the Setup panel did not close by its button"
wait_until 3 store_has '"Trans"="0"' || fail "closing Setup saved no Trans=0"

pick_from_main_menu 3 "About"
wait_until 5 about_open || fail "the About panel did not open from the main menu"
sleep 0.3
save_shot screenshot-about
xdotool mousemove $((ex + 9 + 163)) $((ey + 7 + 99)) click 1
wait_until 5 panel_closed || fail "the About panel did not close by its button"
note "Setup: unit to Mbyt, period $NEW_PERIOD s, closed; About opened and closed"

# A favourite on the data image: Add Link, open its folder in the tree (a double click on the
# line under the drive's own), add it; then chosen from the drive menu, it goes to xdg-open.
open_menu_of "$data"
xdotool key Up Up Up Return
wait_until 3 panel_shown || fail "no Add Link panel after Add Link in $data:'s menu"
sleep 0.3
xdotool mousemove $((ex + 60)) $((ey + 18 + 2 + 16 + 8)) click --repeat 2 --delay 80 1
sleep 0.5
xdotool mousemove $((ex + 117)) $((ey + 295)) click 1
wait_until 3 store_has "\"Link1\"=\"$data_dir/$FOLDER\"" ||
    fail "Add to Favorite Links stored no link to $FOLDER: $(cat "$DRAVIK_REGISTRY")"
sleep 0.3
save_shot screenshot-add-link
xdotool mousemove $((ex + 121)) $((ey + 319)) click 1
wait_until 3 link_panel_hidden || fail "hide Add Link left the panel open"
open_menu_of "$data"
xdotool key Down Return
wait_until 5 launches 1 || fail "choosing the favourite started no file manager"
launched_is 1 "$data_dir/$FOLDER"
note "favourite $FOLDER added to $data: and opened: $(head -1 "$work/launched")"

# The data image's label, changed in place.
open_menu_of "$data"
xdotool key Up Return
sleep 0.5
type_icon_of "$data"
xdotool mousemove $((ex + 140)) $((ey + ry)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type "$NEW_LABEL"
xdotool key Return
rows_read 3 "$data_dir=HDD=$NEW_LABEL" >/dev/null
store_has "\"Label\"=\"$NEW_LABEL\"" || fail "the new label was not stored: $(cat "$DRAVIK_REGISTRY")"

# Hidden to the tray and back by a click on its icon.
wait_until 10 find_tray_icon || fail "no icon of the gadget in the tray"
menu_keys "Hide to tray" Up Up Up Up Up Return
wait_until 5 main_hidden || fail "Hide to tray left the window on the desktop"
read -r tx ty tw th < <(geometry_of "$tray_win")
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
wait_until 5 main_shown || fail "a click on the tray icon did not bring the window back"
wait_until 5 gadget_at "$ex" "$ey" || fail "back from the tray at $(geometry_of "$gadget_win")"
rows_read 3 "$data_dir=HDD=$NEW_LABEL" >/dev/null
note "hidden to the tray and back"

# Exit saves and ends.
menu_keys "Exit" Up Return
wait_until 5 bash -c "! kill -0 $gadget_pid 2>/dev/null" || fail "Exit did not end the program"
wait "$gadget_pid"
rc=$?
((rc == 0)) || fail "Exit ended the program with exit code $rc"

# The next start finds it all again: the unit, the period, the label, the favourite, and every
# drive at its letter.
start_gadget
wait_until 5 main_window || fail "no main window after the restart"
wait_until 5 gadget_at "$ex" "$ey" || fail "restarted at $(geometry_of "$gadget_win")"
before="C $ram $data $plug"
rows_read 3 /=HDD "$ram_dir=RAM Disk=" "$peta_dir=RAM Disk=" "$data_dir=HDD=$NEW_LABEL" "$plug_dir=HDD=E2EPLUG"
after="${letter_of[/]} ${letter_of[$ram_dir]} ${letter_of[$data_dir]} ${letter_of[$plug_dir]}"
[[ "$after" == "$before" ]] || fail "the drives came back as $after, not $before"
# Opaque, as closing Setup left it.
sleep 0.5
opacity_is opaque || fail "the restart lost Trans=0: $(xprop -id "$gadget_win" _NET_WM_WINDOW_OPACITY)"
period=$("$atspi" "$e2e/atspi_text.py" "Time period to update info, in seconds" 5) ||
    fail "the period box cannot be read"
[[ "$period" == "$NEW_PERIOD" ]] || fail "the period box shows $period after the restart, not $NEW_PERIOD"
open_menu_of "$data"
xdotool key Down Return
wait_until 5 launches 2 || fail "the favourite is not in $data:'s menu after the restart"
launched_is 2 "$data_dir/$FOLDER"
sleep 1
save_shot screenshot
kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
note "after the restart: opaque, unit Mbyt, period $NEW_PERIOD, label \"$NEW_LABEL\", favourite opened, letters $after"
echo "PASS: walk"
