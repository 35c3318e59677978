#!/usr/bin/env bash
# Side by side: our PSD reader against ImageMagick's convert, and our camera-raw reader against
# LibRaw's dcraw_emu, on the same generated 24-megapixel files. Prints wall-clock times (median and
# range of $RUNS interleaved whole-process runs, start-up included; ours is the reading process and
# the raw helper it starts) and the ratios peer / ours (above 1: we are faster).
# Installs the peers (Debian imagemagick, libraw-bin) when missing.
set -euo pipefail
. "$(dirname "$0")/peers.sh"
RUNS=${RUNS:-5}

need_pkg imagemagick libraw-bin
install_needed
convert_bin=$(magick_bin convert)
dcraw_bin=$(command -v dcraw_emu || true)
[ -n "$dcraw_bin" ] || { echo "dcraw_emu not found" >&2; exit 1; }

build_bench bench_formats vemlarix-rawdecode
bench="$build/bench/bench_formats"
# Our raw reader decodes in its helper program, found beside the program; the bench sits in a
# folder of its own and is pointed at the build's helper. Without it every raw read fails.
export VEMLARIX_TEST_RAWDECODE="$build/vemlarix-rawdecode"
[ -x "$VEMLARIX_TEST_RAWDECODE" ] || { echo "$VEMLARIX_TEST_RAWDECODE not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bench" --write-psd="$work/x.psd" --write-dng="$work/x.dng"

# ms CMD...: wall time of one whole-process run, in milliseconds (output thrown away by all); a
# run that fails ends the script, so that no failure is timed as a decode.
ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}
# stats VALUES...: "median min-max"
stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%d %d-%d", m, v[1], v[NR]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "Files: $(du -h "$work/x.psd" | cut -f1) PSD (6000x4000 RGB, PackBits), $(du -h "$work/x.dng" | cut -f1) DNG (6000x4000 CFA, 16 bit)"

# The same work on both sides: the full picture from the sensor data (LibRaw's demosaicing at its
# defaults), not the embedded 1616 x 1080 preview. Both sizes are shown before the timing.
ours_size=$("$bench" --decode="$work/x.dng" --runs=1 | cut -d' ' -f2)
peer_size=$(raw-identify -v "$work/x.dng" | awk '/^Output size:/ {print $3 "x" $5}')
echo "DNG decoded to: ours $ours_size, dcraw_emu $peer_size (LibRaw's output size)"
[ "$ours_size" = "$peer_size" ] || { echo "the raw row would compare different work" >&2; exit 1; }

# Whole processes on both sides, interleaved, each decoding the full picture and writing nothing:
# ours to memory, convert to "null:", dcraw_emu to standard output (-Z -) sent to /dev/null.
# Same defaults on both raw sides: LibRaw's processing with no options, 8-bit output.
# Our raw helper asks its allocator for huge pages (GLIBC_TUNABLES glibc.malloc.hugetlb=1), which
# matters where page faults are dear; dcraw_emu is timed both as it comes and with that setting.
hugetlb="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
declare -a op pp orw prw prh
for _ in $(seq "$RUNS"); do
    op+=("$(ms "$bench" --decode="$work/x.psd" --runs=1)")
    pp+=("$(ms "$convert_bin" "$work/x.psd" null:)")
    orw+=("$(ms "$bench" --decode="$work/x.dng" --runs=1)")
    prw+=("$(ms "$dcraw_bin" -Z - "$work/x.dng")")
    prh+=("$(ms env GLIBC_TUNABLES="$hugetlb" "$dcraw_bin" -Z - "$work/x.dng")")
done
read -r op_m op_r <<<"$(stats "${op[@]}")"
read -r pp_m pp_r <<<"$(stats "${pp[@]}")"
read -r or_m or_r <<<"$(stats "${orw[@]}")"
read -r pr_m pr_r <<<"$(stats "${prw[@]}")"
read -r ph_m ph_r <<<"$(stats "${prh[@]}")"

echo "$RUNS interleaved runs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-36s %16s %16s %6s\n' "decode (median, range ms)" "ours" "peer" "peer/ours"
printf '%-36s %6s %9s %6s %9s %6s\n' "PSD 24 MP vs convert x.psd null:" "$op_m" "$op_r" "$pp_m" "$pp_r" "$(ratio "$pp_m" "$op_m")"
printf '%-36s %6s %9s %6s %9s %6s\n' "DNG 24 MP vs dcraw_emu -Z - x.dng" "$or_m" "$or_r" "$pr_m" "$pr_r" "$(ratio "$pr_m" "$or_m")"
printf '%-36s %6s %9s %6s %9s %6s\n' "  dcraw_emu with huge pages too" "$or_m" "$or_r" "$ph_m" "$ph_r" "$(ratio "$ph_m" "$or_m")"
