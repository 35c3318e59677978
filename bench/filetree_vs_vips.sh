#!/usr/bin/env bash
# The batch tools' input list: setItems on generated trees of 5,000 and 20,000 pictures, and the
# first previews of 100 camera-sized JPEGs in the 100 x 70 box beside vipsthumbnail on the same
# files. Preview runs alternate between the two tools; each is one process, timed by wall clock
# from here, and the median and range of the runs are printed.
# Usage: bench/filetree_vs_vips.sh [runs]   (default 7)
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${1:-7}

need_cmd libvips-tools vipsthumbnail
install_needed
build_bench bench_filetree bench_thumbs
bench="$build/bench/bench_filetree"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

for count in 5000 20000; do
    "$bench" tree "$work/tree$count" "$count"
    "$bench" setitems "$work/tree$count" "$runs" | tail -1
done

echo "generating 100 JPEGs of 4000x3000 in $work/pictures"
"$build/bench/bench_thumbs" generate "$work/pictures" 100 4000 3000
pictures=("$work/pictures"/*.jpg)

now() { date +%s%N; }
ours=()
vips=()
for ((i = 0; i < runs; i++)); do
    rm -rf "$work/ours" "$work/vips"
    mkdir -p "$work/ours" "$work/vips"
    t0=$(now)
    "$bench" thumbs "$work/pictures" "$work/ours" >/dev/null
    t1=$(now)
    vipsthumbnail -s 100x70 -o "$work/vips/%s.png" "${pictures[@]}"
    t2=$(now)
    ours+=($(((t1 - t0) / 1000000)))
    vips+=($(((t2 - t1) / 1000000)))
done

stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {
    m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "median %d ms, range %d-%d ms", m, a[1], a[NR]}'; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {
    print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
echo "first previews, 100 pictures, $runs runs each, interleaved:"
echo "  ours:          $(stats "${ours[@]}") ($(find "$work/ours" -name '*.png' | wc -l) files)"
echo "  vipsthumbnail: $(stats "${vips[@]}") ($(find "$work/vips" -name '*.png' | wc -l) files)"
awk -v o="$(median "${ours[@]}")" -v v="$(median "${vips[@]}")" \
    'BEGIN {printf "  ratio of medians ours / vipsthumbnail: %.2f (target < 1)\n", o / v}'
echo "cores: $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg)"
