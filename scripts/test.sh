#!/usr/bin/env bash
# Builds everything and runs every test through CTest; exits non-zero on any failure.
# Extra arguments go to ctest (for example: scripts/test.sh -R tst_lji).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_BUILD_DIR:-$top/build}

bash "$top/scripts/build.sh"

jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    # The failed checks once more, last, where a shortened log still shows them.
    echo "Failed checks:"
    grep -h -A1 '^FAIL!' Testing/Temporary/LastTest.log | cut -c1-400 || true
fi
exit "$status"
