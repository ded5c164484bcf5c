#!/usr/bin/env bash
# CPU seconds per minute (with its probe process) and steady resident memory of the idle
# gadget, beside a bare Qt window with the same number of widgets, in a fresh Xvfb.
# Usage: bench/app/idle_cost.sh [seconds=60]   (run from the build directory's bench/app)
set -euo pipefail
secs=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"

# CPU ticks of a process and its running children (the gadget's probe process).
ticks() {
  local total=0 p
  for p in "$1" $(pgrep -P "$1"); do
    total=$((total + $(awk '{print $14+$15}' "/proc/$p/stat")))
  done
  echo "$total"
}

measure() { # name, command...
  local name=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 3 # past start-up
  local t0; t0=$(ticks "$pid")
  sleep "$secs"
  local t1; t1=$(ticks "$pid")
  local rss; rss=$(awk '/VmRSS/{print $2}' "/proc/$pid/status")
  local tck; tck=$(getconf CLK_TCK)
  awk -v n="$name" -v a="$t0" -v b="$t1" -v t="$tck" -v s="$secs" -v r="$rss" \
    'BEGIN{printf "%-28s cpu %.3f s/min   rss %.1f MB\n", n, (b-a)/t*60/s, r/1024}'
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

for period in 1 10; do
  export DRAVIK_REGISTRY="$work/registry-$period.reg"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\r\n"UpdateTime"="%s"\r\n' "$period" >"$DRAVIK_REGISTRY"
  measure "dravik, period $period s" "$build/app/dravik"
done
measure "bare Qt window, 216 widgets" "$build/bench/app/bench_bare_window" 216
