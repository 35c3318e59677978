#!/usr/bin/env bash
# Side by side: batch convert's colour operations (bench_composer, timed in process) against
# ImageMagick's convert on the same generated 24-megapixel picture. Runs are interleaved: each
# round times every operation once with ours and once with convert. convert reads its memory-mapped
# pixel cache and writes to null:, so its whole run is the operation plus a read and start-up that
# a plain read to null: in the same round measures; both the whole time and the time net of that
# read are printed. Both use every core. Prints median and range per tool.
set -euo pipefail
. "$(dirname "$0")/peers.sh"
rounds=${ROUNDS:-7}

need_cmd imagemagick convert-im6.q16 /usr/bin/convert
install_needed
im=$(magick_bin convert)

build_bench bench_composer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_composer" --write-input="$work/in.ppm"
"$im" "$work/in.ppm" "$work/in.mpc"

wall() {
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    echo $(((e - s) / 1000000))
}

ops=(bcg huesat improvecolor sepia negative)
declare -A peer=(
    [bcg]="-gamma 1.5"
    [huesat]="-modulate 100,120,116.7"
    [improvecolor]="-auto-level"
    [sepia]="-sepia-tone 80%"
    [negative]="-negate"
)
for op in "${ops[@]}"; do : >"$work/ours.$op"; : >"$work/im.$op"; : >"$work/whole.$op"; done

for ((r = 0; r < rounds; r++)); do
    for op in "${ops[@]}"; do
        "$build/bench/bench_composer" --op="$op" >>"$work/ours.$op"
        base=$(wall "$im" "$work/in.mpc" null:)
        # shellcheck disable=SC2086
        t=$(wall "$im" "$work/in.mpc" ${peer[$op]} null:)
        echo "$t" >>"$work/whole.$op"
        echo $((t > base ? t - base : 0)) >>"$work/im.$op"
    done
done

stats() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.0f %.0f %.0f", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
printf '%-14s %20s %22s %8s %24s %8s\n' operation "ours ms (min-max)" "convert net (min-max)" ratio \
    "convert whole (min-max)" ratio
for op in "${ops[@]}"; do
    read -r om omin omax <<<"$(stats "$work/ours.$op")"
    read -r im_ imin imax <<<"$(stats "$work/im.$op")"
    read -r iw iwmin iwmax <<<"$(stats "$work/whole.$op")"
    ratio=$(awk -v o="$om" -v p="$im_" 'BEGIN { if (o > 0) printf "%.1fx", p / o; else print "-" }')
    wratio=$(awk -v o="$om" -v p="$iw" 'BEGIN { if (o > 0) printf "%.1fx", p / o; else print "-" }')
    printf '%-14s %20s %22s %8s %24s %8s\n' "$op" "$om ($omin-$omax)" "$im_ ($imin-$imax)" "$ratio" \
        "$iw ($iwmin-$iwmax)" "$wratio"
done
