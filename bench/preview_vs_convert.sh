#!/usr/bin/env bash
# Side by side: the edit window's live preview (bench_preview: settled slider value to the picture
# item showing the result, 20 moves in a row) against ImageMagick's convert doing the same
# operation on the same generated 24-megapixel picture, net of its own read and write.
# Rounds are interleaved (ours, convert, convert's plain copy, for every tool), so that a change
# in the machine's load hits both sides alike. Both sides use every core.
#   ROUNDS=5 PEER_REPS=3 bench/preview_vs_convert.sh
set -euo pipefail
. "$(dirname "$0")/peers.sh"
rounds=${ROUNDS:-5}
peer_reps=${PEER_REPS:-3}

# Debian's convert itself, not a wrapper that may stand before it on the PATH.
peer=/usr/bin/convert
need_cmd imagemagick "$peer"
install_needed
# SKIP_BUILD=1 uses the program as it is (while another build runs in the same folder).
build_bench bench_preview
bench="$build/bench/bench_preview"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-input="$work/in.ppm"
"$peer" "$work/in.ppm" "$work/in.mpc"

ms_of() {
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    echo $(((e - s) / 1000000))
}

declare -A im_args=([bcg]="-brightness-contrast 20x10" [hsv]="-modulate 100,120,110" [blur]="-blur 0x10")
: >"$work/ours.txt"
: >"$work/peer.txt"
for ((r = 1; r <= rounds; r++)); do
    for tool in bcg hsv blur; do
        for mask in whole path; do
            "$bench" --tool=$tool --mask=$mask --moves=20 >>"$work/ours.txt"
        done
        # The operation and the plain copy alternate PEER_REPS times; the net time is the
        # difference of their medians, which one noisy pair would blur for the quick tools.
        ops=""
        copies=""
        for ((k = 0; k < peer_reps; k++)); do
            # shellcheck disable=SC2086
            ops+="$(ms_of "$peer" "$work/in.mpc" ${im_args[$tool]} "$work/out.mpc") "
            copies+="$(ms_of "$peer" "$work/in.mpc" "$work/out.mpc") "
        done
        op=$(echo $ops | tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
        copy=$(echo $copies | tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
        echo "$tool $((op > copy ? op - copy : 0))" >>"$work/peer.txt"
    done
done

# Median and range of a column of numbers.
stats() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                             printf "%.0f %.0f %.0f\n", m, v[1], v[NR] }'; }

printf '%-6s %-6s %22s %22s %8s %10s %14s\n' tool mask "ours ms (median, range)" "convert ms (median, range)" ratio \
    "first ms" "RSS MB 1st/max"
for tool in bcg hsv blur; do
    read -r pm plo phi < <(awk -v t=$tool '$1 == t { print $2 }' "$work/peer.txt" | stats)
    for mask in whole path; do
        # Per-run medians over the 20 moves, then median and range over the rounds.
        read -r om olo ohi < <(awk -v t=$tool -v m=$mask '$1 == t && $2 == m { print $3 }' "$work/ours.txt" | stats)
        first=$(awk -v t=$tool -v m=$mask '$1 == t && $2 == m { print $6 }' "$work/ours.txt" | stats | cut -d' ' -f1)
        rss=$(awk -v t=$tool -v m=$mask '$1 == t && $2 == m { f = $7; x = ($8 > x ? $8 : x) } END { print f "/" x }' \
            "$work/ours.txt")
        ratio=$(awk -v p="$pm" -v o="$om" 'BEGIN { if (o > 0) printf "%.2f", p / o; else print "-" }')
        printf '%-6s %-6s %8s (%5s-%5s) %9s (%5s-%5s) %8s %10s %14s\n' $tool $mask "$om" "$olo" "$ohi" "$pm" "$plo" \
            "$phi" "$ratio" "$first" "$rss"
    done
done
echo "ratio = convert time / our time (above 1: the preview is faster); $rounds interleaved rounds."
echo "convert: per round the median of $peer_reps runs of the operation less the median of $peer_reps plain copies."
echo "Ours: median over each run's 20 moves, then median and range over the runs. Path: 1000-vertex outline"
echo "holding half the picture. RSS after the first move and the largest after any of the 20 moves."
