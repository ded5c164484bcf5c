#!/usr/bin/env bash
# Runs a widget test program on X11 in a private session: on_x11.sh PROGRAM [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
start_session
DRAVIK_TEST_PLATFORM=xcb "$@"
