#!/usr/bin/env bash
# Side by side: our contact sheets against ImageMagick's montage on the same generated JPEGs
# (bench_contactsheet runs both, interleaved, and prints medians, ranges, ratios and peak memory).
# Usage: bench/contactsheet_vs_montage.sh [runs] [count]   (defaults 5 and 100)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
count=${2:-100}
build=${VEMLARIX_BENCH_BUILD_DIR:-$top/build-bench}

need=()
[ -x /usr/bin/montage ] || need+=(imagemagick)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
    apt-get install -y --no-install-recommends "${need[@]}" ||
        { apt-get update && apt-get install -y --no-install-recommends "${need[@]}"; }
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMLARIX_BENCH=ON
else
    cmake "$build" -DVEMLARIX_BENCH=ON >/dev/null
fi
cmake --build "$build" --parallel 2 --target bench_contactsheet
QT_QPA_PLATFORM=offscreen "$build/bench/bench_contactsheet" --runs="$runs" --count="$count"
