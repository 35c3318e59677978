#!/usr/bin/env bash
# Installs what is missing, then configures and builds into ./build (or $VEMLARIX_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_BUILD_DIR:-$top/build}

bash "$top/scripts/install-deps.sh"

# Paths relative to the tree, so that other checkouts of it share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
jobs=$(nproc 2>/dev/null || echo 2)
# VEMLARIX_WERROR=ON (as CI sets it) makes any compiler warning fail the build.
options=("$@")
[ -n "${VEMLARIX_WERROR:-}" ] && options+=("-DVEMLARIX_WERROR=$VEMLARIX_WERROR")
if [ ! -f "$build/CMakeCache.txt" ]; then
    # Ninja schedules the many small test programs with far less overhead than make.
    generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "${options[@]}"
elif [ ${#options[@]} -gt 0 ]; then
    cmake "$build" "${options[@]}"
fi
cmake --build "$build" --parallel "$jobs"
