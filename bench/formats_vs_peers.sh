#!/usr/bin/env bash
# Side by side: our PSD reader against ImageMagick's convert, and our camera-raw reader against
# LibRaw's dcraw_emu, on the same generated 24-megapixel files. Prints wall-clock times (best of
# $RUNS process runs, start-up included) and the ratios peer / ours (above 1: we are faster).
# Installs the peers (Debian imagemagick, libraw-bin) when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMLARIX_BENCH_BUILD_DIR:-$top/build-bench}
RUNS=${RUNS:-3}

need=()
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q "install ok installed" || need+=(imagemagick)
dpkg-query -W -f='${Status}' libraw-bin 2>/dev/null | grep -q "install ok installed" || need+=(libraw-bin)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
convert_bin=""
for c in /usr/bin/convert-im6.q16 /usr/bin/convert-im7.q16 /usr/bin/convert; do
    if [ -x "$c" ]; then convert_bin=$c; break; fi
done
[ -n "$convert_bin" ] || { echo "ImageMagick's convert not found" >&2; exit 1; }
dcraw_bin=$(command -v dcraw_emu || true)
[ -n "$dcraw_bin" ] || { echo "dcraw_emu not found" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMLARIX_BENCH=ON >/dev/null
fi
cmake --build "$build" --target bench_formats --parallel 4 >/dev/null
bench="$build/bench/bench_formats"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bench" --write-psd="$work/x.psd" --write-dng="$work/x.dng"

# best_ms CMD...: the fastest of $RUNS runs, in milliseconds.
best_ms() {
    local best="" start end ms
    for _ in $(seq "$RUNS"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "Files: $(du -h "$work/x.psd" | cut -f1) PSD (6000x4000 RGB, PackBits), $(du -h "$work/x.dng" | cut -f1) DNG (6000x4000 CFA, 16 bit)"

ours_psd=$(best_ms "$bench" --decode="$work/x.psd" --runs=1)
ours_psd_inproc=$("$bench" --decode="$work/x.psd" --runs="$RUNS")
peer_psd=$(best_ms "$convert_bin" "$work/x.psd" "$work/x.ppm")
# Same defaults on both sides: LibRaw's processing with no options, 8-bit output.
ours_raw=$(best_ms "$bench" --decode="$work/x.dng" --runs=1)
ours_raw_inproc=$("$bench" --decode="$work/x.dng" --runs="$RUNS")
peer_raw=$(best_ms "$dcraw_bin" "$work/x.dng")

printf '%-34s %8s %8s %8s %s\n' "decode" "ours ms" "peer ms" "ratio" "(in-process ours)"
printf '%-34s %8s %8s %8s %s\n' "PSD 24 MP vs convert x.psd x.ppm" "$ours_psd" "$peer_psd" "$(ratio "$peer_psd" "$ours_psd")" "$ours_psd_inproc ms"
printf '%-34s %8s %8s %8s %s\n' "DNG 24 MP vs dcraw_emu x.dng" "$ours_raw" "$peer_raw" "$(ratio "$peer_raw" "$ours_raw")" "$ours_raw_inproc ms"
