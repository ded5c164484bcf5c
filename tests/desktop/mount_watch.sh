# Checks that drives mounted and unmounted while the gadget runs get and lose their rows at
# once, and that mounts coming and going leave no memory behind; sourced by checks.sh, which
# has set up the session helpers. Needs root for the mounts (a private mount namespace).
#   DRAVIK_CHURN_SECONDS: how long memory_churn runs (default 60).

# shellcheck source=never_stall.sh
source "$here/never_stall.sh" # start_atspi, fast_refresh, resident_kib

in_own_mounts() {
    if [[ -z "${DRAVIK_CHECK_NAMESPACE:-}" ]]; then
        ((EUID == 0)) || { echo "SKIP: the test mounts need root" >&2; exit $SKIP; }
        command -v unshare >/dev/null || { echo "SKIP: unshare is not installed" >&2; exit $SKIP; }
        DRAVIK_CHECK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$check" "$dravik" "$under_window" "$screenshot_out"
    fi
    require_tools findmnt mkfs.ext4 losetup
}

refresh_period() {
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik]' "\"UpdateTime\"=\"$1\"" '' >"$DRAVIK_REGISTRY"
}

# make_image NAME LABEL: an ext4 image at $work/NAME.img.
make_image() {
    truncate -s 16M "$work/$1.img" && mkfs.ext4 -q -F -L "$2" "$work/$1.img" ||
        fail "could not make the image $1"
}

# The total bytes statvfs gives for a mount point.
# In the shell's 64-bit integers: awk's doubles print a petabyte as 1.1259e+15.
total_bytes() {
    local blocks size
    read -r blocks size < <(stat -f -c '%b %S' "$1")
    echo $((blocks * size))
}

# A loop image mounted gets its row at once; unmounted, its row goes at once. Three times,
# with a period of 0, which never refreshes by itself: every row that comes or goes is the
# watch's doing, however long a loaded machine takes. The times are noted (about 0.3 to 0.6 s
# on an idle machine), not held to a figure.
check_mount_row() {
    in_own_mounts
    start_session
    start_atspi
    refresh_period 0
    make_image watched WATCHED
    mkdir -p "$work/disk"
    mount -o loop "$work/watched.img" "$work/disk" || fail "could not mount the image"
    local total
    total=$(total_bytes "$work/disk")
    umount "$work/disk" || fail "could not unmount the image"
    start_gadget
    "$atspi" "$here/atspi_rows.py" 20 >/dev/null || fail "the gadget's rows are not readable over AT-SPI"
    sleep 1
    local round t0 shown gone all=()
    for round in 1 2 3; do
        t0=$(now_ms)
        mount -o loop "$work/watched.img" "$work/disk" || fail "could not mount the image"
        shown=$("$atspi" "$here/atspi_drive.py" "$total" shown 20 "$t0") ||
            fail "round $round: the mounted image got no row"
        sleep 0.5
        t0=$(now_ms)
        umount "$work/disk" || fail "could not unmount the image"
        gone=$("$atspi" "$here/atspi_drive.py" "$total" gone 20 "$t0") ||
            fail "round $round: the unmounted image kept its row"
        all+=("$shown/$gone")
        sleep 0.5
    done
    kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended"
    note "period 0; row shown/gone after (ms, AT-SPI polling included): ${all[*]}"
}

# Resident KiB of the gadget and its probe together.
resident_both() {
    local total probe
    total=$(resident_kib "$gadget_pid")
    for probe in $(pgrep -P "$gadget_pid" -x dravik-probe); do
        total=$((total + $(resident_kib "$probe" || echo 0)))
    done
    echo "$total"
}

# The real program at period 1 s while mounts come and go every 2 s (RAM disks and loop
# images): the resident memory of gadget and probe must not keep growing. Fails on a
# sustained rise: the last third of the samples above the first third by more than 1 MiB
# with a rising trend of more than 1 MiB per 10 minutes.
check_memory_churn() {
    in_own_mounts
    local seconds=${DRAVIK_CHURN_SECONDS:-60}
    start_session
    refresh_period 1
    make_image churn1 CHURN1
    make_image churn2 CHURN2
    mkdir -p "$work/ram1" "$work/ram2" "$work/disk1" "$work/disk2"
    start_gadget
    sleep 10 # past start-up: fonts, pictures and the first scans
    local samples="$work/rss" end=$((SECONDS + seconds)) round=0
    : >"$samples"
    while ((SECONDS < end)); do
        round=$((round + 1))
        mount -t tmpfs -o size=$((1 + round % 3))m tmpfs "$work/ram1" || fail "could not mount a RAM disk"
        mount -t tmpfs -o size=2m tmpfs "$work/ram2" || fail "could not mount a RAM disk"
        mount -o loop "$work/churn$((1 + round % 2)).img" "$work/disk1" || fail "could not mount an image"
        sleep 2
        echo "$SECONDS $(resident_both)" >>"$samples"
        umount "$work/ram1" "$work/ram2" "$work/disk1" || fail "could not unmount"
        sleep 2
        echo "$SECONDS $(resident_both)" >>"$samples"
        kill -0 "$gadget_pid" 2>/dev/null || fail "the gadget ended during the churn"
    done
    local verdict
    verdict=$(python3 - "$samples" <<'PY'
import statistics, sys
rows = [tuple(map(int, line.split())) for line in open(sys.argv[1]) if line.strip()]
third = len(rows) // 3
if third < 2:
    print('FAIL too few samples (%d)' % len(rows))
    sys.exit()
t = [r[0] for r in rows]
m = [r[1] for r in rows]
mt, mm = statistics.fmean(t), statistics.fmean(m)
var = sum((x - mt) ** 2 for x in t)
slope = sum((x - mt) * (y - mm) for x, y in zip(t, m)) / var * 600 if var else 0
first, last = statistics.median(m[:third]), statistics.median(m[-third:])
status = 'FAIL' if last - first > 1024 and slope > 1024 else 'PASS'
print('%s %d samples; median resident %d KiB in the first third, %d KiB in the last; '
      'trend %+d KiB per 10 min; peak %d KiB' % (status, len(rows), first, last, slope, max(m)))
PY
)
    [[ "$verdict" == PASS* ]] || fail "memory grew while mounts came and went: ${verdict#* } (rounds: $round)"
    note "${verdict#* }; $round rounds of 3 mounts in $seconds s"
}
