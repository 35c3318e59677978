#!/usr/bin/env bash
# Side by side: our folder producer against vipsthumbnail, same 40 camera-sized JPEGs, same box.
# Prints wall times, peak memory and the two ratios (all cores, one thread) against vipsthumbnail.
# Usage: bench/thumbs_vs_vips.sh [count] [runs]   (defaults 40 and 3; the best run of each counts)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-40}
runs=${2:-3}
build=${VEMLARIX_BENCH_BUILD_DIR:-$top/build-bench}

need=()
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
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
cmake --build "$build" --parallel 4 --target bench_thumbs
bench="$build/bench/bench_thumbs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
echo "generating $count JPEGs of 4000x3000 in $work/pictures"
"$bench" generate "$work/pictures" "$count" 4000 3000
du -sh "$work/pictures" | sed 's/^/pictures: /'

# run <label> <command...>: best wall time (seconds) and the peak resident memory of that run.
best_wall=
best_rss=
best_cpu=
run() {
    local label=$1
    shift
    best_wall=
    best_rss=
    best_cpu=
    local i
    for ((i = 0; i < runs; i++)); do
        rm -rf "$work/out"
        mkdir -p "$work/out"
        /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null
        local wall rss cpu
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
               for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s}' "$work/time.txt")
        rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
        cpu=$(awk -F': ' '/Percent of CPU/ {p = $2} /User time/ {u = $2} /System time/ {t = $2}
              END {printf "%s %.2fs", p, u + t}' "$work/time.txt")
        if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN {exit !(a < b)}'; then
            best_wall=$wall
            best_rss=$rss
            best_cpu=$cpu
        fi
    done
    local made
    made=$(find "$work/out" -name '*.png' | wc -l)
    awk -v l="$label" -v w="$best_wall" -v r="$best_rss" -v c="$best_cpu" -v m="$made" \
        'BEGIN {printf "%-18s %6.2f s  cpu %12s  peak %6.1f MB  (%d thumbnails)\n", l, w, c, r / 1024, m}'
}

shopt -s nullglob
pictures=("$work/pictures"/*.jpg)

run "vipsthumbnail" vipsthumbnail --size 100x70 -o "$work/out/%s.png" "${pictures[@]}"
vips_wall=$best_wall
run "ours, all cores" "$bench" produce "$work/pictures" "$work/out" 0
ours_all=$best_wall
run "ours, one thread" "$bench" produce "$work/pictures" "$work/out" 1
ours_one=$best_wall

echo "cores: $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg); on a shared machine the figures vary"
awk -v a="$ours_all" -v o="$ours_one" -v v="$vips_wall" 'BEGIN {
    printf "ratio all cores / vipsthumbnail: %.2f (target <= 0.50)\n", a / v
    printf "ratio one thread / vipsthumbnail: %.2f (target <= 1.20)\n", o / v }'
