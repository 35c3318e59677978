#!/usr/bin/env bash
# Builds the program and starts it: scripts/run.sh [picture-or-folder] [-f]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_BUILD_DIR:-$top/build}

bash "$top/scripts/build.sh" >&2

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # No screen: start on a virtual one.
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/vemlarix" "$@"
fi
exec "$build/vemlarix" "$@"
