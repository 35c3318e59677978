#!/usr/bin/env bash
# Fails on a connection by signature strings (the SIGNAL and SLOT macros) in the program's own
# folders: the compiler checks only the functor form. Tests and benchmarks may use them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The program's folders, as the top CMakeLists.txt lists them.
folders=$(sed -n '/^set(VEMLARIX_SOURCE_DIRS/,/)/p' "$top/CMakeLists.txt" |
    sed -e 's/^set(VEMLARIX_SOURCE_DIRS//' -e 's/)//')
if [ -z "${folders// /}" ]; then
    echo "check-connections: no VEMLARIX_SOURCE_DIRS in CMakeLists.txt" >&2
    exit 2
fi
cd "$top"
# shellcheck disable=SC2086 # one word per folder
if grep -rnE --include='*.cpp' --include='*.h' '\b(SIGNAL|SLOT)[[:space:]]*\(' $folders; then
    echo "check-connections: connect with a pointer to a member or a lambda, not the SIGNAL and SLOT macros" >&2
    exit 1
fi
