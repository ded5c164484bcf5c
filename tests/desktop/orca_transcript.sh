#!/usr/bin/env bash
# What a screen reader says of the real gadget: a private X session (Xvfb, openbox, a tint2
# panel), a private session bus with the accessibility bus, dravik, and Debian's orca
# (apt-get install -y orca) with its speech written to its debug file instead of a synthesiser.
# It reads the rows, opens the main menu and Setup, steps through Setup's controls, and prints
# every line Orca spoke, in order:
#   orca_transcript.sh DRAVIK [TRANSCRIPT]      (e.g. build/app/dravik /tmp/orca.txt)
# A tool, not a test: what Orca says and when depends on its version and its timing.
# With keyboard focus on the rows, Up and Down move over them and Shift+F10 opens the main
# menu; where the rows take no focus, Orca's flat review reads the window line by line and a
# right click on C:'s bar opens the menu. The tool tries the keys first and says which way it
# went. ORCA_KEY_PAUSE (seconds, default 1) is the time given to Orca after each key.
# Exit 0 with a transcript, 1 on failure, 77 when a tool is missing.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dravik=${1:?usage: orca_transcript.sh DRAVIK [TRANSCRIPT]}
out=${2:-}
# shellcheck source=checks.sh
source "$here/checks.sh" orca "$dravik" ""
command -v orca >/dev/null || { echo "SKIP: orca is not installed (apt-get install -y orca)" >&2; exit $SKIP; }

# Orca writes its debug file through a buffer and flushes it when it ends, so the keys are
# noted with their times and what Orca said is sorted under them afterwards by its own time
# stamps (local time of day; a run across midnight is sorted wrongly).
now() { date +%H:%M:%S.%6N; }
mark() { printf '%s\t%s\n' "$(now)" "$1" >>"$work/marks"; }
# press STEP KEY...: the keys one at a time, each given the time Orca needs to speak.
press() {
    local step=$1 key
    shift
    for key in "$@"; do
        mark "$step: $key"
        xdotool key --clearmodifiers "$key"
        sleep "${ORCA_KEY_PAUSE:-1}"
    done
}
# Orca's log comes out only as it ends: it is taken to be up once it is on the accessibility bus.
orca_listening() { "$atspi" -c 'import pyatspi, sys
sys.exit(0 if any(a is not None and a.name == "orca" for a in pyatspi.Registry.getDesktop(0)) else 1)'; }

# Every spoken line of the debug file under the mark it came after.
transcript_of() {
    "$atspi" - "$work/marks" "$1" <<'PY'
import re, sys
marks = [line.rstrip('\n').split('\t', 1) for line in open(sys.argv[1])]
# The time, the text, then the voice: a dict or a list of them, or nothing.
spoken = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\s*(\[?\{.*|None)?$")
said = []
for line in open(sys.argv[2], errors='replace'):
    m = spoken.match(line)
    if m:
        said.append((m.group(1), m.group(2)))
for i, (when, step) in enumerate(marks):
    until = marks[i + 1][0] if i + 1 < len(marks) else '99'
    print('## ' + step)
    for t, text in said:
        if when <= t < until:
            print('   ' + text)
PY
}

start_session
start_atspi
# Orca with no synthesiser: speech-dispatcher is not started (SPEECHD_CMD fails), so Orca
# finds no speech server and only writes down what it would say.
mkdir -p "$work/orca-prefs"
: >"$work/marks"
mark "orca starts"
SPEECHD_CMD=/bin/false SPEECHD_ADDRESS="unix_socket:$work/no-speech-dispatcher" \
    spawn orca --replace --user-prefs "$work/orca-prefs" --debug-file "$work/orca.debug"
orca_pid=$last_pid
wait_until 20 orca_listening || fail "orca did not come onto the accessibility bus"
note "orca $(orca --version 2>/dev/null) is running"

mark "dravik starts"
start_gadget
wait_until 5 find_main_window || fail "no main window of dravik"
expected_corner
sleep 3 # its first scans and Orca's first look at the new window

# The rows: with keyboard focus on them Up and Down move over them and Orca reads each; Orca's
# flat review (desktop layout: KP_Up this line, KP_Page_Up the next) reads them in any case.
press "Down over the rows" Down Down Down Up
press "flat review" KP_Up KP_Page_Up KP_Page_Up KP_Page_Up KP_Page_Up

# A row's own menu: Shift+F10 on the focused row, Escape closes it; a second Escape leaves the
# rows, and the window's menu keys then open the main menu.
press "the focused row's menu" shift+F10 Up Escape
press "leave the rows" Escape

# The main menu: by the keyboard where the window takes it, else by a right click on C:'s bar.
resting_windows=$(gadget_windows)
press "main menu by the keyboard" shift+F10
if ! wait_until 1 gadget_popup_open; then
    note "Shift+F10 opened no menu: opening it with a right click on C:'s bar"
    mark "main menu by a right click on C:'s bar"
    xdotool mousemove $((ex + 330)) $((ey + 13)) click 3
    wait_until 3 gadget_popup_open || fail "no main popup menu"
    sleep 1
fi
press "up to Setup" Up Up Up Up
press "Setup" Return
wait_until 5 setup_open || note "the Setup panel does not look open"
sleep 1
press "Tab through Setup" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
press "the unit by Space" space
press "flat review of Setup" KP_Up KP_Page_Up KP_Page_Up KP_Page_Up KP_Page_Up KP_Page_Up KP_Page_Up
mark "end"

# Orca flushes its debug file as it ends.
kill -TERM "$orca_pid"
wait_until 10 sh -c "! kill -0 $orca_pid 2>/dev/null" || note "orca did not end on SIGTERM"
transcript_of "$work/orca.debug" >"$work/transcript.txt"
[[ -n "$out" ]] && cp "$work/orca.debug" "$out.orca-debug"
grep -q '^   ' "$work/transcript.txt" || fail "Orca said nothing: $(tail -5 "$work/orca.debug")"
echo "-- what Orca said, under the keys that made it speak:"
cat "$work/transcript.txt"
if [[ -n "$out" ]]; then
    cp "$work/transcript.txt" "$out"
    note "transcript written to $out, Orca's debug file to $out.orca-debug"
fi
