# The gadget at twice the size, sourced by checks.sh: scale2 with QT_SCALE_FACTOR=2,
# scale2_screen with QT_SCREEN_SCALE_FACTORS=2. DRAVIK_SCREENSHOTS=DIR (relative: from the top
# of the source tree) also saves the window as DIR/screenshot-scale2.png.
# Needs SHAPE_DUMP: the shape_dump tool.

SCALE=2
AQUA=00ffff # the bars' frame, BorderColor's default

window_at() { [[ "$(geometry_of "$gadget_win")" == "$1" ]]; }

# Whether a shape bitmap (plain PBM) leaves any pixel out.
has_holes() { tail -n +3 "$1" | tr -d ' \n' | grep -q 0; }

# window_settled SHAPE_DUMP W H: the gadget's pixels and shape the same twice, 0.3 s apart,
# and shaped.
window_settled() {
    "$1" "$gadget_win" "$work/still1.pbm" >/dev/null && grab "$work/still1.ppm" "$ex" "$ey" "$2" "$3" &&
        sleep 0.3 &&
        "$1" "$gadget_win" "$work/still2.pbm" >/dev/null && grab "$work/still2.ppm" "$ex" "$ey" "$2" "$3" &&
        cmp -s "$work/still1.pbm" "$work/still2.pbm" && cmp -s "$work/still1.ppm" "$work/still2.ppm" &&
        has_holes "$work/still2.pbm"
}

check_scale2() {
    local how=$1 shape_dump=${SHAPE_DUMP:?}
    [[ -x "$shape_dump" ]] || fail "no shape_dump tool at $shape_dump"
    start_session
    case "$how" in
    all) export QT_SCALE_FACTOR=$SCALE ;;
    screen) export QT_SCREEN_SCALE_FACTORS=$SCALE ;;
    esac
    local w=$((GADGET_W * SCALE)) h=$((GADGET_H * SCALE))
    read -r wx wy ww wh < <(workarea)
    ex=$((wx + ww - w)) ey=$wy
    # Sizes in gigabytes, a label on C:, and no refresh that could change a row between the
    # screenshots.
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik]' \
        '"TypeFormat"="4"' '"UpdateTime"="0"' '' \
        '[HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik\C]' '"Label"="System"' '' \
        >"$DRAVIK_REGISTRY"
    start_under_window "$ex" "$ey" "$w" "$h" "$BENEATH"
    start_gadget
    wait_until 5 window_at "$ex $ey $w $h" ||
        fail "window at $(geometry_of "$gadget_win"), expected $ex $ey $w $h (work area $wx $wy $ww $wh)"
    local shaped="$work/shaped.ppm" unshaped="$work/unshaped.ppm" shape="$work/shape.pbm"
    # The start-up refreshes over, however long they take: the picture and its shape unchanged
    # for a moment. A drive event of another program can still repaint a row between the steps
    # below (C:'s free size follows the disk); then they are taken again with a fresh start,
    # since the window keeps no shape of its own once it was taken away.
    local attempt match
    for attempt in 1 2 3 4 5; do
        if ((attempt > 1)); then
            kill -9 "$gadget_pid"
            wait "$gadget_pid" 2>/dev/null
            start_gadget
            wait_until 5 window_at "$ex $ey $w $h" || fail "window at $(geometry_of "$gadget_win") again"
        fi
        wait_until 20 window_settled "$shape_dump" "$w" "$h" || fail "the window never kept still"
        grab "$shaped" "$ex" "$ey" "$w" "$h"
        # The shape as it is, then none, so that the screenshot shows every pixel painted.
        "$shape_dump" "$gadget_win" "$shape" clear >/dev/null || fail "cannot read the window's shape"
        sleep 0.5
        grab "$unshaped" "$ex" "$ey" "$w" "$h"
        "$shape_dump" "$gadget_win" "$work/after.pbm" >/dev/null || fail "cannot read the window's shape"
        # Shaped again: it repainted after the shape was taken away.
        has_holes "$work/after.pbm" && { note "the gadget repainted: taken again"; continue; }
        match=$(python3 "$here/shape_match.py" "$shape" "$shaped" "$unshaped" "$KEY") && break
        # Pixels inside the shape that differ between the screenshots: it repainted between
        # them, which no fault of the shape explains.
        [[ "$match" == *"differ between the two screenshots"* ]] || break
        note "the gadget repainted between the screenshots: taken again ($match)"
    done
    local key
    key=$(python3 "$here/pixels.py" count "$shaped" "$KEY")
    ((key == 0)) || fail "$key pixels of the key colour (128,0,0) shown on the desktop"
    python3 "$here/shape_match.py" "$shape" "$shaped" "$unshaped" "$KEY" >/dev/null ||
        fail "the shape is not the painted pixels: $match"
    note "the shape holds exactly the painted pixels: $match"

    local bar
    bar=$(python3 "$here/bar_rows.py" "$unshaped" "$AQUA" "$SCALE") || fail "C:'s bar: $bar"
    note "C:'s bar: $bar"

    if [[ -n "${DRAVIK_SCREENSHOTS:-}" ]]; then
        local dir=$DRAVIK_SCREENSHOTS
        [[ "$dir" == /* ]] || dir="$here/../../$dir"
        mkdir -p "$dir"
        convert "ppm:$shaped" "$dir/screenshot-scale2.png" || fail "cannot write $dir/screenshot-scale2.png"
        note "screenshot saved to $dir/screenshot-scale2.png"
    fi
}
