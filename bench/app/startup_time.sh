#!/usr/bin/env bash
# How long the gadget takes from exec to its window mapped and first painted on a desktop:
# Xvfb with openbox and a tint2 panel with a tray, the fonts Debian installs, a store of its
# own, the machine's drives. Prints each of RUNS starts (after one to warm the caches) and the
# median.
#   bench/app/startup_time.sh [runs=15] [gadget]
# run from the build directory's bench/app.
set -euo pipefail

runs=${1:-15}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/../.." && pwd)
source_dir=@CMAKE_SOURCE_DIR@
gadget=${2:-$build/app/dravik}
for tool in Xvfb openbox tint2; do
    command -v "$tool" >/dev/null || { echo "startup_time: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/dravik-startup.XXXXXX)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -br -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" DBUS_SESSION_BUS_ADDRESS=disabled:
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state"
export DRAVIK_REGISTRY="$work/registry.reg"
unset WAYLAND_DISPLAY DRAVIK_RUNTIME_DIR
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_STATE_HOME" && chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
pids+=($!)
tint2 -c "$source_dir/tests/desktop/tint2rc" >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$here/bench_startup_time" "$runs" "$gadget"
