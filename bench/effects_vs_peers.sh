#!/usr/bin/env bash
# Side by side: the edit window's effects (bench_effects) against ImageMagick's convert and
# libvips on the same generated 12-megapixel picture, in one run. Peer times are wall times of the
# command minus the same tool's plain read-and-write of the picture, best of three.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_BENCH_BUILD_DIR:-$top/build-bench}

need=()
command -v convert >/dev/null 2>&1 || need+=(imagemagick)
command -v vips >/dev/null 2>&1 || need+=(libvips-tools)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get install -y --no-install-recommends "${need[@]}"
    else
        sudo apt-get install -y --no-install-recommends "${need[@]}"
    fi
fi

if [ ! -x "$build/bench/bench_effects" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMLARIX_BENCH=ON
fi
cmake --build "$build" --parallel 4 --target bench_effects >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_effects" --write-input="$work/in.ppm"
convert "$work/in.ppm" "$work/in.mpc"
vips copy "$work/in.ppm" "$work/in.v"

# Best wall time in milliseconds of three runs.
best() {
    local b="" s e t
    for _ in 1 2 3; do
        s=$(date +%s%N)
        "$@" >/dev/null 2>&1
        e=$(date +%s%N)
        t=$(((e - s) / 1000000))
        if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
    done
    echo "$b"
}
net() { local t=$1 base=$2; echo $((t > base ? t - base : 0)); }
ratio() { awk -v p="$1" -v o="$2" 'BEGIN { if (o > 0) printf "%.2f", p / o; else print "-" }'; }

echo "Running our effects..."
"$build/bench/bench_effects" --benchmark_format=csv 2>/dev/null | grep '^"effect/' >"$work/ours.csv"
ours() { grep "^\"effect/$1/" "$work/ours.csv" | cut -d, -f3 | awk '{ printf "%d", $1 + 0.5 }'; }

im_base=$(best convert "$work/in.mpc" "$work/out.mpc")
vips_base=$(best vips copy "$work/in.v" "$work/out.v")
im() { net "$(best convert "$work/in.mpc" "$@" "$work/out.mpc")" "$im_base"; }
vi() { net "$(best vips "$1" "$work/in.v" "$work/out.v" "${@:2}")" "$vips_base"; }

printf '%-22s %9s %12s %9s %12s %9s\n' effect "ours ms" "convert ms" "ratio" "vips ms" "ratio"
row() {
    local name=$1 ours_ms=$2 im_ms=$3 vips_ms=${4:-}
    if [ -n "$vips_ms" ]; then
        printf '%-22s %9s %12s %9s %12s %9s\n' "$name" "$ours_ms" "$im_ms" "$(ratio "$im_ms" "$ours_ms")" \
            "$vips_ms" "$(ratio "$vips_ms" "$ours_ms")"
    else
        printf '%-22s %9s %12s %9s %12s %9s\n' "$name" "$ours_ms" "$im_ms" "$(ratio "$im_ms" "$ours_ms")" - -
    fi
}
for sigma in 2 10 50; do
    row "blur sigma $sigma" "$(ours blur_sigma$sigma)" "$(im -blur 0x$sigma)" "$(vi gaussblur $sigma)"
done
row "sharpen sigma 2" "$(ours sharpen_sigma2)" "$(im -unsharp 0x2)"
row "oil painting r 3" "$(ours oil_radius3)" "$(im -paint 3)"
row "oil painting r 8" "$(ours oil_radius8)" "$(im -paint 8)"
row "relief (emboss)" "$(ours emboss_offset1)" "$(im -emboss 1)"
row "relief (bumpy)" "$(ours bumpy_radius1)" "$(im -emboss 1)"
row "mosaic 10" "$(ours mosaic_block10)" "$(im -scale 10% -scale '4000x3000!')"
row "auto level" "$(ours improve_color_cut1)" "$(im -auto-level)"
echo "ratio = peer time / our time (above 1: we are faster). Peer times exclude their file I/O."
echo "Our blur on one thread (sigma 10): $(ours blur_sigma10_one_thread) ms"
