#!/usr/bin/env bash
# Side by side: the edit window's Scale Image, Tilt and Resize Canvas (bench_geometry) against
# ImageMagick's convert and libvips on the same generated 24-megapixel picture, in one run.
# Every tool runs as a whole process from a file to a PPM file, so decoding and encoding count
# for all alike; all tools may use every core. The runs of one row are interleaved (ours,
# convert, vips, ours, ...) RUNS times; the table shows the median and the range in ms.
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${RUNS:-7}

need_cmd imagemagick convert
need_cmd libvips-tools vips
install_needed
build_bench bench_geometry
ours=$build/bench/bench_geometry
# The package's own program, not a wrapper in front of it that would add its start-up.
im=$(magick_bin convert)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$ours" --write-input="$work/in"

ms() {
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    e=$(date +%s%N)
    echo $(((e - s) / 1000000))
}
# Median and range of a list of numbers.
stats() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { printf "%d (%d-%d)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v p="$1" -v o="$2" 'BEGIN { if (o > 0) printf "%.2f", p / o; else print "-" }'; }

printf '%-30s %18s %18s %7s %18s %7s\n' task "ours ms" "convert ms" ratio "vips ms" ratio
# row NAME -- OURS... -- CONVERT... -- VIPS...
row() {
    local name=$1
    shift 2
    local a=() b=() c=()
    while [ "$1" != "--" ]; do a+=("$1"); shift; done
    shift
    while [ "$1" != "--" ]; do b+=("$1"); shift; done
    shift
    c=("$@")
    local ta="" tb="" tc=""
    for _ in $(seq "$runs"); do
        ta+="$(ms "${a[@]}") "
        tb+="$(ms "${b[@]}") "
        tc+="$(ms "${c[@]}") "
    done
    local ma mb mc
    ma=$(echo $ta | median)
    mb=$(echo $tb | median)
    mc=$(echo $tc | median)
    printf '%-30s %18s %18s %7s %18s %7s\n' "$name" "$(echo $ta | stats)" "$(echo $tb | stats)" \
        "$(ratio "$mb" "$ma")" "$(echo $tc | stats)" "$(ratio "$mc" "$ma")"
}

o=$work/out.ppm
row "scale 24 MP to 6 MP (picture)" -- "$ours" scale "$work/in.ppm" "$o" 3000 2000 \
    -- "$im" "$work/in.ppm" -resize '3000x2000!' "$o" -- vips resize "$work/in.ppm" "$o" 0.5
row "scale 24 MP to 2.4 MP (picture)" -- "$ours" scale "$work/in.ppm" "$o" 1897 1265 \
    -- "$im" "$work/in.ppm" -resize '1897x1265!' "$o" -- vips resize "$work/in.ppm" "$o" 0.31623
row "scale 24 MP to 6 MP (JPEG)" -- "$ours" scale-file "$work/in.jpg" "$o" 3000 2000 \
    -- "$im" "$work/in.jpg" -resize '3000x2000!' "$o" -- vips resize "$work/in.jpg" "$o" 0.5
row "scale 24 MP to 2.4 MP (JPEG)" -- "$ours" scale-file "$work/in.jpg" "$o" 1897 1265 \
    -- "$im" "$work/in.jpg" -resize '1897x1265!' "$o" -- vips resize "$work/in.jpg" "$o" 0.31623
row "tilt 10 degrees" -- "$ours" tilt "$work/in.ppm" "$o" 10 \
    -- "$im" "$work/in.ppm" -rotate 10 "$o" -- vips rotate "$work/in.ppm" "$o" 10
row "canvas 7000 x 5000, centre" -- "$ours" canvas "$work/in.ppm" "$o" 7000 5000 \
    -- "$im" "$work/in.ppm" -background white -gravity center -extent 7000x5000 "$o" \
    -- vips embed "$work/in.ppm" "$o" 500 500 7000 5000 --extend background --background 255
echo "ratio = peer median / our median (above 1: we are faster). $runs interleaved runs each."
echo "Our tilt also crops to the largest frame; convert and vips only rotate."
