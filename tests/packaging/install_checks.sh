#!/usr/bin/env bash
# The program as installed, one check per run:
#   install_checks.sh prefix BUILD_DIR UNDER_WINDOW   cmake --install into a temporary prefix
#   install_checks.sh deb    BUILD_DIR UNDER_WINDOW   the .deb: dpkg -i, run, validate, dpkg -r
# Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail
tests=$(cd "$(dirname "$0")/.." && pwd)
check=$1 build=$2 under_window=$3
here="$tests/desktop" # session.sh finds its panel's configuration there
# shellcheck source=../desktop/session.sh
source "$tests/desktop/session.sh"

APP_ID=com.olmesta.Dravik
ICON_SIZES=(16 22 32 48 64 128 256)
BENEATH=204060
GADGET_W=422
GADGET_H=354

require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit $SKIP; }
    done
}

# Width and height of a PNG, from its header.
png_size() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print(*struct.unpack(">II", d[16:24]))' "$1"
}

# The installed files of PREFIX: desktop entries, metainfo, icons.
check_files() {
    local prefix=$1 share=$1/share
    [[ -x "$prefix/bin/dravik" ]] || fail "no $prefix/bin/dravik"
    # Every helper the build puts beside the program (the probe, the door) must sit beside it.
    local helper
    for helper in "$build"/app/dravik-*; do
        [[ -x "$helper" ]] || continue
        [[ -x "$prefix/bin/${helper##*/}" ]] || fail "no ${helper##*/} beside the program in $prefix/bin"
    done
    local entry autostart metainfo
    entry="$share/applications/$APP_ID.desktop"
    autostart="$share/dravik/autostart/$APP_ID.desktop"
    metainfo="$share/metainfo/$APP_ID.metainfo.xml"
    local f
    for f in "$entry" "$autostart"; do
        [[ -f "$f" ]] || fail "no $f"
        desktop-file-validate "$f" || fail "desktop-file-validate rejects $f"
    done
    [[ -f "$metainfo" ]] || fail "no $metainfo"
    appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"
    grep -q '<image>https://[^<]*screenshot.png</image>' "$metainfo" ||
        fail "the metainfo names no screenshot"
    # An autostart copy left behind after the package is removed must do nothing at login.
    for f in "$entry" "$autostart"; do
        grep -qx 'TryExec=dravik' "$f" || fail "$f has no TryExec=dravik"
    done
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
        fail "the metainfo names no project licence"
    # The release the metainfo names is the program's own version.
    local version
    version=$(env -u DISPLAY "$prefix/bin/dravik" --version | awk '{print $2}')
    [[ -n "$version" ]] || fail "$prefix/bin/dravik --version printed no version"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "the metainfo has no release $version: $(grep '<release' "$metainfo")"
    local page
    for page in dravik dravik-probe dravik-door; do
        f="$share/man/man1/$page.1.gz"
        [[ -f "$f" ]] || fail "no manual page $f"
        MANWIDTH=80 man -l "$f" 2>&1 | grep -q "^NAME" || fail "man cannot read $f: $(man -l "$f" 2>&1 | head -3)"
    done
    f="$share/doc/dravik/copyright"
    [[ -f "$f" ]] || fail "no $f"
    head -1 "$f" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$f is not in the machine-readable format"
    grep -q '^License: GPL-3.0+$' "$f" || fail "$f names no GPL-3.0+ licence"
    local icon size
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for size in "${ICON_SIZES[@]}"; do
        f="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
        [[ -f "$f" ]] || fail "no $size px icon $f"
        [[ "$(png_size "$f")" == "$size $size" ]] || fail "$f is $(png_size "$f"), not $size x $size"
    done
    note "program, probe, $(basename "$entry"), autostart entry, metainfo and ${#ICON_SIZES[@]} icon sizes valid in $prefix"
}

painted_pixels() {
    grab "$work/gadget.ppm" "$ex" "$ey" "$GADGET_W" "$GADGET_H"
    echo $((GADGET_W * GADGET_H - $(python3 "$here/pixels.py" count "$work/gadget.ppm" "$BENEATH")))
}

probe_of_gadget() {
    local child
    for child in $(pgrep -P "$gadget_pid"); do
        readlink "/proc/$child/exe"
    done
}
gadget_runs_probe() { probe_of_gadget | grep -qx "$1"; }
gadget_gone() { [[ ! -e /proc/$gadget_pid ]] || grep -q '^[0-9]* (.*) Z' "/proc/$gadget_pid/stat"; }
gadget_at() { [[ "$(geometry_of "$gadget_win")" == "$1 $2 $GADGET_W $GADGET_H" ]]; }

# The strip's window among the program's visible ones (its tray icon is one too).
find_strip_window() {
    local win
    for win in $(xdotool search --onlyvisible --pid "$gadget_pid" 2>/dev/null); do
        if [[ "$(geometry_of "$win" | cut -d' ' -f3-)" == "$GADGET_W $GADGET_H" ]]; then
            gadget_win=$win
            return 0
        fi
    done
    return 1
}

# Starts the installed program the way its desktop entry says, with PREFIX/bin first on PATH,
# and sees it paint its rows with the probe that sits beside it.
check_runs() {
    local prefix=$1
    # Where no X server is, it says so and ends, instead of Qt aborting.
    local out rc
    out=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-0 \
        DRAVIK_REGISTRY="$work/none.reg" XDG_RUNTIME_DIR="$work/home" timeout 10 \
        "$prefix/bin/dravik" 2>&1)
    rc=$?
    ((rc == 1)) || fail "without XWayland the installed program ended with $rc: $out"
    [[ "$out" == *XWayland* ]] || fail "without XWayland it said: $out"
    [[ ! -e "$work/none.reg" ]] || fail "without a display it still created its store"

    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$APP_ID.desktop")
    read -r wx wy ww wh < <(workarea)
    ex=$((wx + ww - GADGET_W)) ey=$wy
    start_under_window "$ex" "$ey" "$GADGET_W" "$GADGET_H" "$BENEATH"
    unset QT_QPA_PLATFORM # the program picks xcb itself
    PATH="$prefix/bin:$PATH" spawn $exec_line
    gadget_pid=$last_pid
    wait_until 15 find_strip_window || fail "no window of the program appeared"
    wait_until 10 gadget_at "$ex" "$ey" ||
        fail "window at $(geometry_of "$gadget_win"), expected $ex $ey"
    local exe
    exe=$(readlink "/proc/$gadget_pid/exe")
    [[ "$exe" == "$prefix/bin/dravik" ]] || fail "the entry started $exe, not $prefix/bin/dravik"
    wait_until 10 gadget_runs_probe "$prefix/bin/dravik-probe" ||
        fail "no probe $prefix/bin/dravik-probe under the program (children: $(probe_of_gadget))"
    local painted=0
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        painted=$(painted_pixels)
        ((painted > 500)) && break
        sleep 0.5
    done
    ((painted > 500)) || fail "only $painted painted pixels: no drive rows shown"
    note "$exe shows its rows ($painted painted pixels) with the probe $prefix/bin/dravik-probe"
    kill "$gadget_pid"
}

check_prefix() {
    require cmake desktop-file-validate appstreamcli
    start_session
    local prefix="$work/prefix with blank"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(tail "$work/install.log")"
    check_files "$prefix"
    check_runs "$prefix"
}

package_status() { dpkg-query -W -f='${Status}' dravik 2>/dev/null; }

# Set while this test has the package installed, so that a run killed half-way (a timeout)
# is cleaned up by the next one instead of being taken for the user's own installation.
MARKER=/var/tmp/dravik-package-test.installed
package_installed_here=0
remove_package() {
    if ((package_installed_here)); then
        dpkg -r dravik >>"$work/dpkg.log" 2>&1 && rm -f "$MARKER"
        package_installed_here=0
    fi
}

# dpkg waits for nobody: another dpkg run (apt, a second build's test) holds its lock a while.
dpkg_retrying() {
    local deadline=$((SECONDS + 120)) out
    while :; do
        out=$(dpkg "$@" 2>&1) && { echo "$out" >>"$work/dpkg.log"; return 0; }
        echo "$out" >>"$work/dpkg.log"
        [[ "$out" == *lock* ]] && ((SECONDS < deadline)) || { echo "$out" >&2; return 1; }
        sleep 1
    done
}

check_deb() {
    [[ $(id -u) -eq 0 ]] || { echo "SKIP: installing the .deb needs root" >&2; exit $SKIP; }
    require dpkg dpkg-deb dpkg-shlibdeps cpack desktop-file-validate appstreamcli flock
    # Builds of this tree share the one dpkg database: one such test at a time.
    exec 9>/tmp/dravik-package-test.lock
    flock -w 90 9 || fail "another package test kept the lock for 90 s"
    local status
    status=$(package_status)
    if [[ -f "$MARKER" && -n "$status" && "$status" != *not-installed* ]]; then
        echo "-- removing the package an interrupted run of this test left installed"
        dpkg -r dravik >/dev/null && rm -f "$MARKER"
        status=$(package_status)
    fi
    if [[ -n "$status" && "$status" != *not-installed* ]]; then
        echo "SKIP: dravik is already installed here ($status); it is not replaced or removed" >&2
        exit $SKIP
    fi
    start_session
    trap 'remove_package; stop_session' EXIT

    local started=$SECONDS deb
    # The build's own package configuration, on the binaries as built: left to itself, cpack
    # would first run a whole build of the tree (its preinstall step).
    cmake --install "$build" --prefix "$work/stage/usr" --strip >"$work/cpack.log" 2>&1 ||
        fail "cmake --install failed: $(tail -n 20 "$work/cpack.log")"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" \
        -D CPACK_INSTALL_CMAKE_PROJECTS= -D "CPACK_INSTALLED_DIRECTORIES=$work/stage;." \
        >>"$work/cpack.log" 2>&1 || fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
    deb=$(ls "$work"/deb/dravik_*.deb 2>/dev/null | head -1)
    [[ -f "$deb" ]] || fail "cpack made no .deb: $(ls "$work/deb")"
    note "$(basename "$deb") built in $((SECONDS - started)) s, $(stat -c %s "$deb") bytes"

    # Dependencies as dpkg-shlibdeps finds them in the binaries: every library linked, with the
    # lowest version that has the symbols used; and the window's font, named by hand.
    local depends names lib
    depends=$(dpkg-deb -f "$deb" Depends)
    names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
    for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libmount1 libudev1 \
        libblkid1 libxcb1 fonts-dejavu-extra; do
        grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
    done
    [[ "$depends" == *"libqt6widgets6 (>= "* ]] || fail "Depends has no versions: $depends"
    note "Depends: $depends"

    # What the package brings, and which of it this machine had before (shared folders).
    local paths=() existed=() path
    mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep .)
    for path in "${paths[@]}"; do
        if [[ -e "$path" || -L "$path" ]]; then
            [[ -d "$path" && ! -L "$path" ]] ||
                { echo "SKIP: $path is already on this machine; the package would replace it" >&2; exit $SKIP; }
            existed+=("$path")
        fi
    done

    # Debian's own checks of a package: no error.
    if command -v lintian >/dev/null; then
        lintian --pedantic "$deb" >"$work/lintian.log" 2>&1
        ! grep -q '^E: ' "$work/lintian.log" || fail "lintian: $(grep '^E: ' "$work/lintian.log")"
        note "lintian: $(grep -c '^[WIP]: ' "$work/lintian.log") warnings or notes, no error"
    fi

    package_installed_here=1
    : >"$MARKER"
    dpkg_retrying -i "$deb" || fail "dpkg -i failed"
    [[ "$(package_status)" == "install ok installed" ]] || fail "after dpkg -i: $(package_status)"
    check_files /usr
    [[ "$(man -w dravik 2>/dev/null)" == /usr/share/man/man1/dravik.1.gz ]] ||
        fail "man dravik finds $(man -w dravik 2>&1)"
    check_runs /usr
    wait_until 5 gadget_gone || fail "the program did not end on SIGTERM"

    dpkg_retrying -r dravik || fail "dpkg -r failed"
    package_installed_here=0
    rm -f "$MARKER"
    status=$(package_status)
    [[ -z "$status" || "$status" == *not-installed* ]] || fail "after dpkg -r the package is $status"
    local left=()
    for path in "${paths[@]}"; do
        [[ " ${existed[*]} " == *" $path "* ]] && continue
        [[ -e "$path" || -L "$path" ]] && left+=("$path")
    done
    ((${#left[@]} == 0)) || fail "dpkg -r left behind: ${left[*]}"
    note "installed, run and removed: ${#paths[@]} paths, nothing left of the $(( ${#paths[@]} - ${#existed[@]} )) it added"
}

case $check in
prefix) check_prefix ;;
deb) check_deb ;;
*) echo "unknown check: $check" >&2; exit 2 ;;
esac
echo "PASS: $check"
