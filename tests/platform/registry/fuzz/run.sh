#!/usr/bin/env bash
# Builds the store's fuzz driver with clang into build-fuzz/ and runs it for SECONDS (600 if
# not given) on a working corpus seeded from seeds/; findings land in build-fuzz/findings/.
# Usage: tests/platform/registry/fuzz/run.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=$root/build-fuzz
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDRAVIK_FUZZ=ON -DDRAVIK_TESTS=OFF -DDRAVIK_BENCH=OFF >/dev/null
cmake --build "$build" --target registry_fuzz -j 4
mkdir -p "$build/corpus" "$build/findings"
cd "$build/findings"
exec "$build/tests/platform/registry/fuzz/registry_fuzz" "$build/corpus" "$here/seeds" \
    -max_total_time="${1:-600}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1
