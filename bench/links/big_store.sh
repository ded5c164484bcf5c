#!/usr/bin/env bash
# The gadget on stores full of favourites: time from launch to the window mapped, peak and
# kept resident memory once shown, and the time Exit takes to save and end, in a fresh Xvfb.
# Usage: bench/links/big_store.sh [favourites...]   (default: 150000 580000; run from the
# build directory's bench/links). Favourites go to drive C:, about 93 bytes a line, so
# 150000 make a 14 MB store and 580000 a 56 MB one. DRAVIK_BENCH_SPREAD=1 spreads them over
# the 24 drives instead. DRAVIK_BENCH_LIMIT (seconds, default 60) gives up on a slow start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/../.." && pwd)
counts=("$@")
((${#counts[@]})) || counts=(150000 580000)
limit=${DRAVIK_BENCH_LIMIT:-60}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"

make_store() { # favourites, file: as the program itself writes it, every key there
    python3 - "$1" "$2" "${DRAVIK_BENCH_SPREAD:-0}" <<'PY'
import sys
n, path, spread = int(sys.argv[1]), sys.argv[2], sys.argv[3] == "1"
letters = [chr(c) for c in range(ord("C"), ord("Z") + 1)]
holders = letters if spread else ["C"]
per = {l: [] for l in letters}
for i in range(n):
    per[holders[i % len(holders)]].append(i)
main = "HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik"
settings = [("Color1", "16711935"), ("Color2", "16711680"), ("Color3", "65535"),
            ("Color4", "16776960"), ("Color5", "65280"), ("LabelType", "1"), ("TypeFormat", "1"),
            ("ShowType", "1"), ("ShowSize", "1"), ("UpdateTime", "10"), ("Trans", "1"),
            ("Direction", "0")]
with open(path, "w", newline="") as f:
    f.write("Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n" % main)
    for name, value in settings:
        f.write('"%s"="%s"\r\n' % (name, value))
    f.write("\r\n")
    for l in letters:
        f.write('[%s\\%s]\r\n"Label"=""\r\n' % (main, l))
        for k, i in enumerate(per[l]):
            f.write('"Link%d"="/srv/favourites/projects/folder-%07d/with/a/longer/path/down/to/%07d"\r\n'
                    % (k + 1, i, i))
        f.write("\r\n")
PY
}

now() { date +%s.%N; }
kb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }
window_of() { xdotool search --onlyvisible --pid "$1" --name '^Dravik$' 2>/dev/null | head -1 || true; }

for n in "${counts[@]}"; do
  store="$work/store-$n.reg"
  make_store "$n" "$store"
  # The first start meets the store as made; the second one as the program left it at Exit
  # (with its drive letters, so nothing needs writing at start).
  for start in first second; do
    size=$(stat -c %s "$store")
    export DRAVIK_REGISTRY="$store"
    t0=$(now)
    "$build/app/dravik" >/dev/null 2>&1 &
    pid=$!
    win=""
    while [[ -z "$win" ]]; do
        kill -0 "$pid" 2>/dev/null || { echo "$n favourites: the program ended"; break; }
        if awk -v a="$t0" -v b="$(now)" -v l="$limit" 'BEGIN{exit !(b-a > l)}'; then
            echo "$n favourites: no window within $limit s (peak $(($(kb "$pid" VmHWM) / 1024)) MB)"
            break
        fi
        win=$(window_of "$pid")
        [[ -n "$win" ]] || sleep 0.02
    done
    if [[ -z "$win" ]]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; break; fi
    t1=$(now)
    sleep 5 # past the first refresh and the return of the memory start-up freed
    peak=$(kb "$pid" VmHWM) kept=$(kb "$pid" VmRSS)
    # Exit: the main popup menu on C:'s bar, its last item.
    read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
    xdotool mousemove $((gx + 330)) $((gy + 13)) click 3
    sleep 0.5
    t2=$(now)
    xdotool key Up Return
    while kill -0 "$pid" 2>/dev/null; do
        sleep 0.01
        if awk -v a="$t2" -v b="$(now)" -v l="$limit" 'BEGIN{exit !(b-a > l)}'; then
            echo "$n favourites: Exit did not end the program within $limit s"; kill "$pid"; break
        fi
    done
    t3=$(now)
    wait "$pid" 2>/dev/null || true
    links=$(grep -c '^"Link' "$store" || true)
    awk -v w="$start" -v n="$n" -v s="$size" -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v p="$peak" \
        -v k="$kept" -v l="$links" 'BEGIN{
        printf "%7d favourites, %5.1f MB store, %-6s start: window %6.2f s, peak %7.1f MB, kept %7.1f MB" \
               " (bound %5.1f MB), exit %5.2f s, %d links kept\n",
               n, s/1e6, w, b-a, p/1024, k/1024, 100 + 4*s/1048576, d-c, l}'
  done
done
