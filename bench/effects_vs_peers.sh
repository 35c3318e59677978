#!/usr/bin/env bash
# Side by side: the edit window's effects (bench_effects) against ImageMagick's convert and
# libvips on the same generated 12-megapixel picture, in one run. All three are timed the same way:
# cold whole processes that read the same PPM, apply the effect once and write a PPM, interleaved
# (ours, convert, vips, ours, ...), median and range of RUNS runs. Nothing is subtracted; each
# tool's plain read-and-write is printed beside so that its share can be seen. Then the blur alone,
# no file read or written: bench_effects --time and vips_blur_memory (libvips' gaussblur of an
# in-memory picture into memory) each apply it ALONE_RUNS times in one process, timed the same
# way around each application; the processes alternate ROUNDS times, and the table gives the
# first application (work memory included) and the later ones apart. Every tool uses the
# cores it may run on with its default threading; CORES=2,3 puts every tool on those cores alone
# (taskset), so that all of them see the same cores. SIGMAS="10" blurs at those sigmas only;
# ALONE_ONLY=1 times the blur alone, without the whole-process table.
set -euo pipefail
. "$(dirname "$0")/peers.sh"

need_cmd imagemagick convert
need_cmd libvips-tools vips
need_pkg libvips-dev
install_needed
build_bench bench_effects vips_blur_memory

# The real program, not a wrapper script that may stand in front of it.
convert_bin=$(magick_bin convert)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
RUNS=${RUNS:-5}
CORES=${CORES:-}
pin=()
[ -n "$CORES" ] && pin=(taskset -c "$CORES")
ours_bin="$build/bench/bench_effects"
"$ours_bin" --write-input="$work/in.ppm"

ms() {
    local s e
    s=$(date +%s%N)
    "${pin[@]}" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    e=$(date +%s%N)
    echo $(((e - s) / 1000000))
}
stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%d %d-%d", m, v[1], v[NR]}'; }
ratio() { awk -v p="$1" -v o="$2" 'BEGIN { if (o > 0) printf "%.2f", p / o; else print "-" }'; }

# row NAME OURS-EFFECT CONVERT-ARGS VIPS-ARGS (empty: no vips peer)
row() {
    local name=$1 effect=$2 imargs=$3 vargs=$4
    local -a o=() c=() v=()
    for _ in $(seq "$RUNS"); do
        o+=("$(ms "$ours_bin" --apply="$effect" "$work/in.ppm" "$work/o.ppm")")
        # shellcheck disable=SC2086
        c+=("$(ms "$convert_bin" "$work/in.ppm" $imargs "$work/c.ppm")")
        # shellcheck disable=SC2086
        [ -n "$vargs" ] && v+=("$(ms vips $vargs)")
    done
    read -r om orng <<<"$(stats "${o[@]}")"
    read -r cm crng <<<"$(stats "${c[@]}")"
    if [ -n "$vargs" ]; then
        read -r vm vrng <<<"$(stats "${v[@]}")"
        printf '%-20s %6s %9s %6s %9s %7s %6s %9s %7s\n' "$name" "$om" "$orng" "$cm" "$crng" "$(ratio "$cm" "$om")" \
            "$vm" "$vrng" "$(ratio "$vm" "$om")"
    else
        printf '%-20s %6s %9s %6s %9s %7s %16s %7s\n' "$name" "$om" "$orng" "$cm" "$crng" "$(ratio "$cm" "$om")" - -
    fi
}
in=$work/in.ppm
sigmas=${SIGMAS:-2 10 50}
if [ "${ALONE_ONLY:-0}" != 1 ]; then
printf '%-20s %16s %16s %7s %16s %7s\n' effect "ours ms" "convert ms" ratio "vips ms" ratio
row "read + write only" "7,0,0" "" "copy $in $work/v.ppm"
for sigma in $sigmas; do
    row "blur sigma $sigma" "12,0,$sigma" "-blur 0x$sigma" "gaussblur $in $work/v.ppm $sigma"
done
# BLUR_ONLY=1 leaves the other effects out.
[ "${BLUR_ONLY:-0}" = 1 ] || {
row "sharpen sigma 2" "13,0,2" "-unsharp 0x2" ""
row "oil painting r 3" "15,0,3,20" "-paint 3" ""
row "oil painting r 8" "15,0,8,20" "-paint 8" ""
row "relief (emboss)" "17,0,1,1" "-emboss 1" ""
row "mosaic 10" "18,0,10,0" "-scale 10% -scale 4000x3000!" ""
row "auto level" "19,0,1" "-auto-level" ""
}
echo "ratio = peer time / our time (above 1: we are faster); median and range of $RUNS cold runs each,"
echo "interleaved; cores ${CORES:-all $(nproc)}, load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo "(\"read + write only\" is our negative effect, the cheapest, against the peers' plain copy.)"
fi
# Where one of our cold blur runs spends its time (one more run each, not part of the table).
for sigma in $sigmas; do
    printf 'ours, blur sigma %s: ' "$sigma"
    BENCH_EFFECTS_STAGES=1 "${pin[@]}" "$ours_bin" --apply="12,0,$sigma" "$in" "$work/o.ppm" 2>&1 >/dev/null
done

# The blur alone on both sides.
ALONE_RUNS=${ALONE_RUNS:-6}
ROUNDS=${ROUNDS:-3}
vips_alone="$build/bench/vips_blur_memory"
[ -x "$vips_alone" ] || { echo "vips_blur_memory not built (libvips-dev missing?)" >&2; exit 1; }
# alone PROGRAM ARGS...: the lines of one process run, its first application on the first line.
alone() { "${pin[@]}" "$@" 2>/dev/null || { echo "failed: $*" >&2; return 1; }; }
fstats() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.1f %.1f-%.1f", m, v[1], v[NR]}'; }
echo
echo "blur alone (ms; in memory, no file): $ROUNDS rounds of one process per tool, interleaved, $ALONE_RUNS applications each"
printf '%-14s %22s %22s %7s %22s %22s %7s\n' sigma "ours first" "vips first" "o/v" "ours later" "vips later" "o/v"
for sigma in $sigmas; do
    of=() vf=() ol=() vl=()
    runs=$ALONE_RUNS
    # vips' mask grows with sigma: at 50 a run takes seconds.
    [ "$sigma" -ge 50 ] && runs=2
    for _ in $(seq "$ROUNDS"); do
        mapfile -t o < <(alone "$ours_bin" --time="12,0,$sigma" "$in" "$runs")
        mapfile -t v < <(alone "$vips_alone" "$in" "$sigma" "$runs")
        of+=("${o[0]}") vf+=("${v[0]}")
        ol+=("${o[@]:1}") vl+=("${v[@]:1}")
    done
    read -r ofm ofr <<<"$(fstats "${of[@]}")"
    read -r vfm vfr <<<"$(fstats "${vf[@]}")"
    read -r olm olr <<<"$(fstats "${ol[@]}")"
    read -r vlm vlr <<<"$(fstats "${vl[@]}")"
    printf '%-14s %8s %13s %8s %13s %7s %8s %13s %8s %13s %7s\n' "blur sigma $sigma" "$ofm" "$ofr" "$vfm" "$vfr" \
        "$(ratio "$ofm" "$vfm")" "$olm" "$olr" "$vlm" "$vlr" "$(ratio "$olm" "$vlm")"
done
echo "o/v = our time / vips' time (below 1: we are faster); cores ${CORES:-all $(nproc)}."
