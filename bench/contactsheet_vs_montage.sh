#!/usr/bin/env bash
# Side by side: our contact sheets against ImageMagick's montage on the same generated JPEGs
# (bench_contactsheet runs both, interleaved, and prints medians, ranges, ratios and peak memory).
# Usage: bench/contactsheet_vs_montage.sh [runs] [count]   (defaults 5 and 100)
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${1:-5}
count=${2:-100}

need_cmd imagemagick /usr/bin/montage
need_cmd time /usr/bin/time
install_needed
build_bench bench_contactsheet
QT_QPA_PLATFORM=offscreen "$build/bench/bench_contactsheet" --runs="$runs" --count="$count"
