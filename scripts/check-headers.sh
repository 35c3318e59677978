#!/usr/bin/env bash
# Compiles each header of the tree alone, without precompiled headers, in the configured build
# tree (./build or $VEMLARIX_BUILD_DIR): a header that does not include what it uses fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_BUILD_DIR:-$top/build}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$build" --parallel "$jobs" --target vemlarix_headers_alone
