#!/usr/bin/env bash
# Builds the core libraries, the program and the fuzz targets with clang into ./build-clang (or
# $VEMLARIX_CLANG_BUILD_DIR), so that code only one compiler accepts is caught. Runs no fuzzer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_CLANG_BUILD_DIR:-$top/build-clang}

bash "$top/scripts/install-deps.sh"

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DVEMLARIX_FUZZ=ON -DVEMLARIX_WERROR="${VEMLARIX_WERROR:-OFF}"
fi
# The program links every floor.
targets=(vemlarix)
for src in "$top"/tests/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
