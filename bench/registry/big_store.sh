#!/usr/bin/env bash
# The real program started on stores of every shape that stays under the 64 MB cap: one huge
# label, many keys, many values of other types. For each it prints the time from launch to
# the window mapped, the peak resident memory (VmHWM) and what stays resident (VmRSS) 3 s
# later.
# Usage: build/bench/registry/big_store.sh [SHAPE...]   (or bench/registry/big_store.sh, for the
# program in build/)
#   SHAPE: label-MB, keys-MB or unknown-MB, a store of about MB megabytes: one label of that
#   size, keys of one value each (keys-30: 400,000 keys), or values of another type in one
#   drive's key (unknown-58: 580,000 values). Default: each at 14 MB and near the cap.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [[ -x "$root/app/dravik" ]]; then dravik=$root/app/dravik; else dravik=$root/build/app/dravik; fi
dravik=${DRAVIK_BIN:-$dravik}
[[ -x "$dravik" ]] || { echo "no program at $dravik: build first" >&2; exit 1; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"

# make_store SHAPE MB FILE: a store of about MB megabytes (10^6 bytes) of that shape, beside
# the usual settings.
make_store() {
  python3 - "$1" "$2" "$3" <<'EOF'
import sys
shape, mb, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
size = mb * 1000 * 1000
main = r"HKEY_LOCAL_MACHINE\Software\Olmesta Corporation\Dravik"
with open(path, "w", newline="\r\n") as f:
    f.write("Windows Registry Editor Version 5.00\n\n[%s]\n\"UpdateTime\"=\"10\"\n\n" % main)
    if shape == "label":
        f.write("[%s\\D]\n\"Label\"=\"%s\"\n\n" % (main, "L" * (size - 200)))
    elif shape == "keys":
        # one value each, as other programs' keys would have
        line = "[%s\\Other\\K%%07d]\n\"Name\"=\"value\"\n\n" % main
        count = size // (len(line % 0) + 2)
        for i in range(count):
            f.write(line % i)
        print(count, "keys", file=sys.stderr)
    elif shape == "unknown":
        f.write("[%s\\E]\n" % main)
        line = "\"Blob%07d\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff,\\\n  00,11,22,33,44,55,66,77\n"
        count = size // (len(line % 0) + 1)
        for i in range(count):
            f.write(line % i)
        f.write("\n")
        print(count, "values", file=sys.stderr)
    else:
        sys.exit("unknown shape " + shape)
EOF
}

now_ms() { date +%s%3N; }
kib() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$2/status"; }

measure() { # SHAPE MB
  local store="$work/$1-$2.reg"
  local what; what=$(make_store "$1" "$2" "$store" 2>&1)
  local bytes; bytes=$(stat -c %s "$store")
  sync
  export DRAVIK_REGISTRY=$store
  local started; started=$(now_ms)
  "$dravik" >/dev/null 2>>"$work/log" &
  local pid=$!
  pids+=("$pid")
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "$1-$2: the program ended: $(tail -3 "$work/log")"; return; }
    (($(now_ms) - started > 60000)) && { echo "$1-$2: no window within 60 s"; kill "$pid"; return; }
    sleep 0.01
  done
  local mapped=$(($(now_ms) - started))
  sleep 3
  local hwm rss; hwm=$(kib VmHWM "$pid") rss=$(kib VmRSS "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v n="$1-$2 ${what:-1 label}" -v b="$bytes" -v t="$mapped" -v h="$hwm" -v r="$rss" 'BEGIN {
    bound = 100 + 4 * b / 1048576
    printf "%-25s %6.1f MB  window %6d ms  peak %7.1f MB  kept %7.1f MB  (bound %.0f MB)\n",
           n, b / 1048576, t, h / 1024, r / 1024, bound }'
  rm -f "$store" "$store".*
}

shapes=("$@")
((${#shapes[@]})) || shapes=(label-14 label-58 keys-14 keys-30 keys-58 unknown-14 unknown-58)
for s in "${shapes[@]}"; do measure "${s%-*}" "${s#*-}"; done
