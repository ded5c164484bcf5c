#!/usr/bin/env bash
# The real program at a refresh period of 1 s while RAM disks and loop images are mounted and
# unmounted every 2 s, for 10 minutes unless told otherwise: the resident memory of gadget and
# probe, sampled every 2 s, must show no sustained rise. Root only (a private mount namespace).
# Usage: bench/volumes/mount_churn.sh [seconds=600]   (from the build directory)
set -uo pipefail
export DRAVIK_CHURN_SECONDS=${1:-600}
exec bash "@CMAKE_SOURCE_DIR@/tests/desktop/checks.sh" memory_churn \
    "@CMAKE_BINARY_DIR@/app/dravik" "@CMAKE_BINARY_DIR@/tests/desktop/under_window"
