#!/usr/bin/env bash
# Side by side: the folder-size walk against `du -sb` on one generated tree of 100k files in 10k
# folders, warm (and cold when page caches can be dropped); totals checked against find's file
# sizes. Then the Stop latency and the animation player's memory for 500 frames of 1000 x 1000.
# Usage: bench/tools_vs_du.sh [runs]   (default 7; median and range are printed)
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${1:-7}
build_bench bench_tools
bench="$build/bench/bench_tools"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree"
"$bench" tree "$work/tree"

files=$(find "$work/tree" -type f -printf '%s\n' | awk '{s+=$1} END {printf "%.0f\n", s}')
echo "find -type f sum: $files bytes (du also counts the folders themselves)"

time_du() {
    local t0 t1
    t0=$(date +%s%N); du -sb "$work/tree" >/dev/null; t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000 ))
}
# Warm both first.
du -sb "$work/tree" >/dev/null
"$bench" sizes "$work/tree" 1 >/dev/null
dus=()
for _ in $(seq "$runs"); do dus+=("$(time_du)"); done
sorted=$(printf '%s\n' "${dus[@]}" | sort -n)
du_med=$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
echo "du -sb: median $(awk "BEGIN{print $du_med/1000}") ms, range $(awk "BEGIN{print $(echo "$sorted" | head -1)/1000}")-$(awk "BEGIN{print $(echo "$sorted" | tail -1)/1000}") ms over $runs runs, $(du -sb "$work/tree" | cut -f1) bytes"
ours=$("$bench" sizes "$work/tree" "$runs")
echo "$ours"
ours_med=$(echo "$ours" | sed -E 's/.*median ([0-9.]+) ms.*/\1/')
ours_total=$(echo "$ours" | sed -E 's/.*total ([0-9]+) bytes.*/\1/')
[ "$ours_total" = "$files" ] && echo "totals agree with find" || { echo "TOTAL MISMATCH: $ours_total vs $files"; exit 1; }
echo "warm ratio du/ours: $(awk "BEGIN{printf \"%.2f\", ($du_med/1000)/$ours_med}")"

if [ -w /proc/sys/vm/drop_caches ]; then
    sync; echo 3 > /proc/sys/vm/drop_caches; t0=$(date +%s%N); du -sb "$work/tree" >/dev/null; t1=$(date +%s%N)
    echo "cold du -sb: $(( (t1 - t0) / 1000000 )) ms"
    sync; echo 3 > /proc/sys/vm/drop_caches; "$bench" sizes "$work/tree" 1 | sed 's/^/cold /'
else
    echo "cold: page caches cannot be dropped here (needs root), not measured"
fi

"$bench" stop "$work/tree"
"$bench" gif "$work"
