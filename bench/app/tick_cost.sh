#!/usr/bin/env bash
# What a refresh tick costs the running gadget: CPU of the gadget and its probe together per
# minute and per tick, and their resident memory, with 10 and with 24 drives that do not
# change at a period of 1 s and 10 s, and with 10 drives of which one changes its free size
# every tick. Beside each gadget runs conky on the same mounts at the same period, measured
# over the same seconds, and the ratio of the two is printed.
#
# Usage (root: the drives are tmpfs and ext4 loop mounts in a private mount namespace):
#   bench/app/tick_cost.sh [seconds=60] [gadget...]
# run from the build directory's bench/app. Each gadget (default: this build's dravik, with
# its dravik-probe beside it) is measured in turn, each alongside its own conky.
# DRAVIK_BENCH_CASES picks cases ("10:1 10:10 24:1 24:10 10:1:changing" by default);
# DRAVIK_BENCH_UNIT is the size unit the rows show (1 bytes .. 4 gigabytes, default 4): in
# bytes the root file system's row changes whenever anything on this machine writes a file,
# so a steady case would be steady only on an idle machine.
# Each period is also measured once with a bare Qt window of as many widgets that only wakes
# at that period (bench_bare_window): the floor that any Qt program waking so often pays here.
# Each case is also measured with bench_statvfs_floor, a bare C loop on a timerfd that calls
# statvfs on the same mounts at the same period: the floor of reading the drives at all.
# DRAVIK_BENCH_PERF=DIR records a perf profile of each gadget into DIR (DRAVIK_BENCH_PERF_FREQ
# samples a second, 1000 unless set).
set -euo pipefail

secs=${1:-60}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/../.." && pwd)
source_dir=@CMAKE_SOURCE_DIR@
gadgets=("$@")
((${#gadgets[@]})) || gadgets=("$build/app/dravik")
cases=${DRAVIK_BENCH_CASES:-10:1 10:10 24:1 24:10 10:1:changing}
unit=${DRAVIK_BENCH_UNIT:-4}
[[ $unit =~ ^[1-4]$ ]] || { echo "tick_cost: DRAVIK_BENCH_UNIT must be 1..4" >&2; exit 1; }

if ((EUID != 0)); then
    echo "tick_cost: needs root for the mounts (run it with sudo)" >&2
    exit 1
fi
# Our own mount namespace: the mounts vanish with us and nobody else sees them.
if [[ -z "${DRAVIK_BENCH_NAMESPACE:-}" ]]; then
    DRAVIK_BENCH_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$secs" \
        "${gadgets[@]}"
fi
for tool in Xvfb openbox tint2 xdotool conky mkfs.ext4 fallocate; do
    command -v "$tool" >/dev/null || { echo "tick_cost: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/dravik-tick-cost.XXXXXX)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    umount -l "$work"/mnt/* 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# -- the desktop: Xvfb, openbox and a tint2 panel with a tray, no D-Bus, no accessibility bus
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -br -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" DBUS_SESSION_BUS_ADDRESS=disabled:
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
export HOME="$work/home"
unset WAYLAND_DISPLAY DRAVIK_RUNTIME_DIR
mkdir -p "$HOME"
openbox >/dev/null 2>&1 &
pids+=($!)
tint2 -c "$source_dir/tests/desktop/tint2rc" >/dev/null 2>&1 &
pids+=($!)
sleep 1

# -- the drives
# The drives there are now, by the gadget's rule: one per block device, and tmpfs or ramfs
# outside the system's own places.
drive_count() {
    awk '{ for (i = 7; $i != "-"; i++); fs = $(i + 1); src = $(i + 2); mp = $5
           if ((fs == "tmpfs" || fs == "ramfs") && mp !~ "^/(dev|run|sys|proc)(/|$)") n++
           else if (src ~ "^/dev/" && !(src in seen)) { seen[src] = 1; n++ } }
         END { print n + 0 }' /proc/self/mountinfo
}
mkdir -p "$work/mnt" "$work/images"
made=0
add_drive() { # tmpfs and ext4 loop images in turn
    local dir="$work/mnt/d$made"
    mkdir -p "$dir"
    if ((made % 2 == 0)); then
        mount -t tmpfs -o size=16m "tick$made" "$dir"
    else
        local image="$work/images/d$made.img"
        truncate -s 8M "$image"
        mkfs.ext4 -q -L "tick$made" "$image"
        mount -o loop "$image" "$dir"
    fi
    made=$((made + 1))
}
remove_drive() { # the last one made
    made=$((made - 1))
    umount "$work/mnt/d$made"
    rm -f "$work/images/d$made.img"
}

# CPU nanoseconds of a process's threads and those of its children (the probe), and their
# resident kilobytes.
cpu_ns() {
    local total=0 p t
    for p in "$@"; do
        for t in /proc/"$p"/task/*/schedstat; do
            read -r ns _ 2>/dev/null <"$t" && total=$((total + ns))
        done
    done
    echo "$total"
}
rss_kb() {
    local total=0 p
    for p in "$@"; do
        total=$((total + $(awk '/^VmRSS/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)))
    done
    echo "$total"
}
# The root's free size as its row shows it (near enough: two decimals in the unit).
root_free() { stat -f -c '%a %S' / | awk -v u="$unit" '{ printf "%.2f", $1 * $2 / 1024 ^ (u - 1) }'; }
family() { echo "$1" $(pgrep -P "$1" || true); }

conky_config() { # period, mounts...
    local period=$1 mp
    shift
    {
        echo "conky.config = { out_to_x = false, out_to_console = true, background = false,"
        echo "  update_interval = $period, total_run_times = 0, use_spacer = 'none' }"
        echo "conky.text = [["
        for mp in "$@"; do
            echo "$mp \${fs_free $mp} \${fs_used $mp} \${fs_size $mp} \${fs_bar 6,60 $mp}"
        done
        echo "]]"
    } >"$work/conky.conf"
}

# One free size that moves every tick: a file on the first tmpfs grows and shrinks.
start_changer() { # period
    local file="$work/mnt/d0/churn" period=$1
    (
        i=0
        while :; do
            fallocate -l $(((i % 8 + 1) * 1024 * 1024)) "$file" 2>/dev/null ||
                truncate -s $(((i % 8 + 1) * 1024 * 1024)) "$file"
            i=$((i + 1))
            sleep "$period"
        done
    ) &
    changer=$!
    pids+=($changer)
}

run_case() { # gadget, drives, period, changing
    local gadget=$1 drives=$2 period=$3 changing=$4
    while (($(drive_count) < drives)); do add_drive; done
    while (($(drive_count) > drives && made > 0)); do remove_drive; done
    local have
    have=$(drive_count)
    local mounts=(/ $(awk '{print $5}' /proc/self/mountinfo | grep "^$work/mnt/" || true))
    conky_config "$period" "${mounts[@]}"

    export DRAVIK_REGISTRY="$work/registry.reg" XDG_RUNTIME_DIR="$work/run"
    rm -rf "$XDG_RUNTIME_DIR" "$DRAVIK_REGISTRY"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\r\n"UpdateTime"="%s"\r\n"TypeFormat"="%s"\r\n' \
        "$period" "$unit" >"$DRAVIK_REGISTRY"

    local changer=""
    [[ $changing == changing ]] && start_changer "$period"
    if [[ $gadget == statvfs-floor ]]; then
        "$here/bench_statvfs_floor" "$period" "${mounts[@]}" >/dev/null 2>"$work/gadget.log" &
    else
        "$gadget" >/dev/null 2>"$work/gadget.log" &
    fi
    local gpid=$!
    pids+=($gpid)
    conky -c "$work/conky.conf" >/dev/null 2>"$work/conky.log" &
    local cpid=$!
    pids+=($cpid)
    for _ in $(seq 150); do
        [[ $gadget == statvfs-floor ]] && break
        xdotool search --onlyvisible --pid "$gpid" >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 4 # past start-up, the first refreshes and the first paints

    local perf=""
    if [[ -n "${DRAVIK_BENCH_PERF:-}" ]] && command -v perf >/dev/null; then
        mkdir -p "$DRAVIK_BENCH_PERF"
        perf record -q --call-graph dwarf,16384 -F "${DRAVIK_BENCH_PERF_FREQ:-1000}" -o "$DRAVIK_BENCH_PERF/$(basename "$(dirname "$(dirname "$gadget")")")-$drives-$period-$changing.data" \
            -p "$(family "$gpid" | tr ' ' ',')" -- sleep "$secs" >/dev/null 2>&1 &
        perf=$!
    fi
    local g0 c0 g1 c1 w0 w1 root0 root1
    root0=$(root_free)
    g0=$(cpu_ns $(family "$gpid"))
    w0=$(cpu_ns "$gpid")
    c0=$(cpu_ns "$cpid")
    sleep "$secs"
    g1=$(cpu_ns $(family "$gpid"))
    w1=$(cpu_ns "$gpid")
    c1=$(cpu_ns "$cpid")
    root1=$(root_free)
    local grss crss
    grss=$(rss_kb $(family "$gpid"))
    crss=$(rss_kb "$cpid")
    [[ -n $perf ]] && wait "$perf" 2>/dev/null
    kill "$gpid" "$cpid" 2>/dev/null || true
    wait "$gpid" "$cpid" 2>/dev/null || true
    if [[ -n $changer ]]; then kill "$changer"; wait "$changer" 2>/dev/null || true; fi
    rm -f "$work/mnt/d0/churn"

    awk -v g="$gadget" -v d="$have" -v p="$period" -v ch="$changing" -v s="$secs" \
        -v moved=$([[ $root0 == "$root1" ]] && echo 0 || echo 1) -v gn=$((g1 - g0)) -v wn=$((w1 - w0)) -v cn=$((c1 - c0)) -v gr="$grss" -v cr="$crss" 'BEGIN {
        ticks = s / p
        f = "%s\n  %2d drives, period %2d s, %-8s dravik %7.1f ms/min %6.3f ms/tick %5.1f MB"
        f = f " (window %.3f ms/tick)   conky %7.1f ms/min %6.3f ms/tick %5.1f MB"
        f = f "   dravik/conky %.2f%s\n"
        printf f, g, d, p, ch, gn / 1e6 * 60 / s, gn / 1e6 / ticks, gr / 1024, wn / 1e6 / ticks,
               cn / 1e6 * 60 / s, cn / 1e6 / ticks, cr / 1024, (cn > 0 ? gn / cn : 0),
               moved ? "   (the root file system row changed meanwhile)" : "" }'
}

echo "tick_cost: $secs s per case, size unit $unit; CPU of gadget with probe, and of conky, over the same seconds"
floors=" "
for c in $cases; do
    IFS=: read -r drives period changing <<<"$c"
    if [[ $floors != *" $period "* ]]; then
        floors+="$period "
        floor="$work/floor-$period"
        printf '#!/bin/sh\nexec "%s" 216 %s\n' "$here/bench_bare_window" "$period" >"$floor"
        chmod +x "$floor"
        echo "floor: a bare Qt window of 216 widgets that only wakes every $period s"
        run_case "$floor" "$drives" "$period" steady
    fi
    run_case statvfs-floor "$drives" "$period" "${changing:-steady}"
    for gadget in "${gadgets[@]}"; do
        run_case "$gadget" "$drives" "$period" "${changing:-steady}"
    done
done
