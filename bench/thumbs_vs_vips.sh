#!/usr/bin/env bash
# Side by side: thumbnails of one folder of camera-sized JPEGs (plasma, gradient and grain, each
# picture different), same 100x70 box, against vipsthumbnail.
#   A  the program's own folder-open path: start the program on the first picture (shown at once,
#      as from a file manager) until all PNGs of its folder exist; also start -> first painted
#      window (the program reports it under VEMLARIX_FIRST_PAINT=print) and first PNG - first paint
#   B  our producer alone, all cores
#   C  vipsthumbnail on all cores (xargs -P$(nproc), one file per process)
#   D  vipsthumbnail, one process for all files
#   E  vipsthumbnail in $(nproc) batched processes, the files shared out among them (how a
#      user keeps every core busy without paying a start-up per file)
#   G  the decode floor: every file read and decoded by libjpeg at 1/8 (its smallest DCT scaling)
#      in one process on all cores, the pixels thrown away, nothing else (bench_thumbs floor)
# Pin the whole script (taskset -c ...) to compare on fewer cores: nproc follows the affinity.
# Runs are interleaved (A B C D, A B C D, ...) so that all see the same machine; each line gives the
# median and the range (min-max) of the wall times, and the ratios use the medians.
# Usage: bench/thumbs_vs_vips.sh [count] [runs]   (defaults 40 and 5)
#   BEFORE_BUILD=dir  also times A and B of another build folder (e.g. before a change) in the
#                     same interleaving, as A0 and B0
#   PICTURES=dir      keeps the generated pictures there and reuses them when the count matches
#   BATCHED_ONLY=1    leaves out C and D (one vips process per file, one for all), the slow ones,
#                     and the ratios against them
set -euo pipefail
. "$(dirname "$0")/peers.sh"
count=${1:-40}
runs=${2:-5}

need_cmd libvips-tools vipsthumbnail
need_cmd bc bc
install_needed
build_bench bench_thumbs vemlarix
bench="$build/bench/bench_thumbs"
program="$build/vemlarix"
[ -x "$program" ] || program="$build/app/vemlarix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
pictures=${PICTURES:-$work/pictures}
if [ "$(find "$pictures" -name '*.jpg' 2>/dev/null | wc -l)" != "$count" ]; then
    rm -rf "$pictures"
    echo "generating $count JPEGs of 4000x3000 in $pictures"
    "$bench" generate "$pictures" "$count" 4000 3000
fi
du -sh "$pictures" | sed 's/^/pictures: /'
before=${BEFORE_BUILD:-}
if [ -n "$before" ]; then
    before_program="$before/vemlarix"
    [ -x "$before_program" ] || before_program="$before/app/vemlarix"
    before_bench="$before/bench/bench_thumbs"
fi
cores=$(nproc)

now() { date +%s.%N; }
declare -a A B C D E F G S W A0 B0
batch=$(( (count + cores - 1) / cores ))
for ((i = 0; i < runs; i++)); do
    rm -rf "$work/home"
    line=$("$bench" open "$program" "$pictures/IMG_0001.jpg" "$work/home" "$count")
    F+=("$(echo "$line" | awk '{print $2 / 1000}')")
    A+=("$(echo "$line" | awk '{print $5 / 1000}')")
    S+=("$(echo "$line" | awk '{print $8 / 1000}')")
    W+=("$(echo "$line" | awk '{print ($2 - $8) / 1000}')")

    rm -rf "$work/out" && mkdir -p "$work/out"
    t0=$(now)
    "$bench" produce "$pictures" "$work/out" 0 >/dev/null
    B+=("$(echo "$(now) - $t0" | bc)")

    if [ -n "$before" ]; then
        rm -rf "$work/home"
        line=$("$bench" open "$before_program" "$pictures/IMG_0001.jpg" "$work/home" "$count")
        A0+=("$(echo "$line" | awk '{print $5 / 1000}')")
        # A program's build folder without the benches times A0 alone.
        if [ -x "$before_bench" ]; then
            rm -rf "$work/out" && mkdir -p "$work/out"
            t0=$(now)
            "$before_bench" produce "$pictures" "$work/out" 0 >/dev/null
            B0+=("$(echo "$(now) - $t0" | bc)")
        fi
    fi

    if [ "${BATCHED_ONLY:-0}" != 1 ]; then
    rm -rf "$work/out" && mkdir -p "$work/out"
    t0=$(now)
    find "$pictures" -name '*.jpg' -print0 |
        xargs -0 -r -n1 -P"$cores" vipsthumbnail --size 100x70 -o "$work/out/%s.png"
    C+=("$(echo "$(now) - $t0" | bc)")

    rm -rf "$work/out" && mkdir -p "$work/out"
    t0=$(now)
    vipsthumbnail --size 100x70 -o "$work/out/%s.png" "$pictures"/*.jpg
    D+=("$(echo "$(now) - $t0" | bc)")
    fi

    rm -rf "$work/out" && mkdir -p "$work/out"
    t0=$(now)
    find "$pictures" -name '*.jpg' -print0 |
        xargs -0 -r -n"$batch" -P"$cores" vipsthumbnail --size 100x70 -o "$work/out/%s.png"
    E+=("$(echo "$(now) - $t0" | bc)")

    line=$("$bench" floor "$pictures" "$cores")
    G+=("$(echo "$line" | awk '{print $(NF - 1) / 1000}')")
done

# stats <values...>: median min max
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.3f %.3f %.3f", m, v[1], v[NR]}'; }
show() { read -r m lo hi <<<"$(stats "${@:2}")"; printf '%-40s median %6.3f s  range %6.3f-%6.3f\n' "$1" "$m" "$lo" "$hi"; }

echo "cores: $cores, $runs interleaved runs, load average before/after: $(cut -d' ' -f1-3 /proc/loadavg)"
show "A program start -> first painted window" "${S[@]}"
show "A program start -> first thumbnail" "${F[@]}"
show "A first painted window -> first thumbnail" "${W[@]}"
show "A program start -> all $count thumbnails" "${A[@]}"
show "B our producer, all cores" "${B[@]}"
if [ -n "$before" ]; then
    show "A0 $before: start -> all" "${A0[@]}"
    if [ -n "${B0[*]:-}" ]; then show "B0 $before: producer" "${B0[@]}"; fi
fi
if [ "${BATCHED_ONLY:-0}" != 1 ]; then
    show "C vipsthumbnail, xargs -P$cores" "${C[@]}"
    show "D vipsthumbnail, one process" "${D[@]}"
fi
show "E vipsthumbnail, $cores processes of $batch" "${E[@]}"
show "G libjpeg 1/8 in process, $cores threads" "${G[@]}"
median() { stats "$@" | cut -d' ' -f1; }
# ratio LABEL OURS PEER [NOTE]
ratio() { awk -v o="$2" -v p="$3" -v l="$1" -v n="${4:-}" 'BEGIN { printf "ratio %-40s %.2f%s\n", l ":", o / p, n }'; }
a=$(median "${A[@]}") b=$(median "${B[@]}") e=$(median "${E[@]}") g=$(median "${G[@]}")
ratio "A (folder open) / E (vips batched)" "$a" "$e" " (target <= 0.60)"
ratio "B (producer) / E (vips batched)" "$b" "$e"
if [ "${BATCHED_ONLY:-0}" != 1 ]; then
    c=$(median "${C[@]}") d=$(median "${D[@]}")
    ratio "A (folder open) / C (vips all cores)" "$a" "$c"
    ratio "B (producer) / C (vips all cores)" "$b" "$c"
    ratio "B (producer) / D (vips one process)" "$b" "$d"
fi
ratio "A (folder open) / G (decode floor)" "$a" "$g" " (target <= 1.20 at 400)"
if [ -n "$before" ]; then
    ratio "A0 (before: folder open) / E (vips batched)" "$(median "${A0[@]}")" "$e"
fi
ratio "B (producer) / G (decode floor)" "$b" "$g"
