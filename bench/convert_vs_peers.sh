#!/usr/bin/env bash
# Side by side: a batch conversion through the convert dialog's own run (bench_convert, headless)
# against libvips (vips copy, vipsthumbnail) and ImageMagick's mogrify on the same generated
# 12-megapixel JPEGs with Exif, at the same output settings:
#   JPEG -> JPEG  quality 91, 4:2:0, optimised Huffman tables
#   JPEG -> PNG   zlib level 5, adaptive filters
#   long side 1920, JPEG quality 91 (ours scaling the decoded picture, and reading the file at the
#   reduced size)
# Every tool runs as whole processes over the whole folder (vips copy once per picture, as it
# takes one file), so start-up, decoding and encoding count for all alike. Each tool runs
# single-threaded (ours with one worker, VIPS_CONCURRENCY=1, -limit thread 1) and in parallel:
# ours with one worker per core, vips as one process per core at a time, each taking its share of
# the files (vipsthumbnail batched, vips copy one file per process), mogrify with its own threads.
# The runs of one row are interleaved RUNS times; the table shows images per second as median
# (range) and the ratios of the times. Pin the script to the cores to measure on, e.g.
# taskset -c 2,3 bench/convert_vs_peers.sh. The peers get our chroma subsampling (4:2:0:
# subsample-mode=on, -sampling-factor 2x2); sizes and PSNR of the outputs follow the times.
#   PICTURES (default 50) JPEGs for the JPEG rows, PNG_PICTURES (default 8) for the PNG row;
#   ROWS (default "jpg png scale scale-source") the rows to run; MOGRIFY=0 leaves mogrify out
#   (its single-threaded runs take longer than all the others together).
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${RUNS:-3}
pictures=${PICTURES:-50}
rows=${ROWS:-jpg png scale scale-source}
pngPictures=${PNG_PICTURES:-8}
withMogrify=${MOGRIFY:-1}

need_cmd imagemagick mogrify
need_cmd libvips-tools vips
install_needed
build_bench bench_convert
ours=$build/bench/bench_convert
mog=$(magick_bin mogrify)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$ours" --write-input="$work/in" "$pictures" 2>/dev/null
mkdir -p "$work/inpng"
for f in $(ls "$work/in" | head -n "$pngPictures"); do ln "$work/in/$f" "$work/inpng/$f"; done
out=$work/out
cores=$(nproc)

# Seconds of one command, the output folder emptied first.
secs() {
    rm -rf "$out"
    mkdir -p "$out"
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    e=$(date +%s%N)
    awk -v d=$((e - s)) 'BEGIN { printf "%.3f", d / 1e9 }'
}
# Pictures per second, median (range), of a list of seconds for n pictures.
rate() {
    local n=$1
    shift
    tr ' ' '\n' <<<"$*" | grep . | sort -g | awk -v n="$n" '{ v[NR] = $1 } END {
        printf "%.2f (%.2f-%.2f)", n / v[int((NR + 1) / 2)], n / v[NR], n / v[1] }'
}
median() { tr ' ' '\n' <<<"$*" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v p="$1" -v o="$2" 'BEGIN { if (o > 0 && p != "") printf "%.2f", p / o; else print "-" }'; }

vipsEach() { # vipsEach IN OPTIONS SUFFIX: vips copy of every picture, one after the other
    local in=$1 opts=$2 suffix=$3 f
    for f in "$in"/*.jpg; do
        vips copy "$f" "$out/$(basename "$f" .jpg).$suffix$opts" || return 1
    done
}
vipsParallel() { # vipsParallel IN OPTIONS SUFFIX: the same, one process per core at a time
    local in=$1 opts=$2 suffix=$3
    find "$in" -name '*.jpg' -print0 | xargs -0 -P"$cores" -I{} \
        sh -c 'vips copy "$1" "$out/$(basename "$1" .jpg).$2$3"' _ {} "$suffix" "$opts"
}
batch=$(( (pictures + cores - 1) / cores ))
thumbsBatched() { # thumbsBatched IN: vipsthumbnail in one process per core, the files shared out
    find "$1" -name '*.jpg' -print0 |
        xargs -0 -n"$batch" -P"$cores" vipsthumbnail -s 1920x1920 -o "$out/%s.jpg$jpgOpts"
}
export -f vipsEach vipsParallel thumbsBatched
export out cores batch

jpgOpts='[Q=91,optimize-coding,subsample-mode=on]'
pngOpts='[compression=5,filter=all]'
export jpgOpts
mogJpg=(-quality 91 -sampling-factor 2x2 -define jpeg:optimize-coding=true)

# row NAME N MODE -- PEER1 (vips single) -- PEER2 (vips default) -- PEER3 (mogrify single) -- PEER4 (mogrify default)
row() {
    local name=$1 n=$2 mode=$3 in=$4
    shift 5
    local p=() q=() r=() s=()
    while [ "$1" != "--" ]; do p+=("$1"); shift; done
    shift
    while [ "$1" != "--" ]; do q+=("$1"); shift; done
    shift
    while [ "$1" != "--" ]; do r+=("$1"); shift; done
    shift
    s=("$@")
    local o1="" oa="" v1="" va="" m1="" ma=""
    for _ in $(seq "$runs"); do
        o1+="$(secs "$ours" run "$in" "$out" "$mode" 1) "
        v1+="$(secs env VIPS_CONCURRENCY=1 "${p[@]}") "
        [ "$withMogrify" = 0 ] || m1+="$(secs env OMP_NUM_THREADS=1 "${r[@]}") "
        oa+="$(secs "$ours" run "$in" "$out" "$mode" 0) "
        va+="$(secs "${q[@]}") "
        [ "$withMogrify" = 0 ] || ma+="$(secs "${s[@]}") "
    done
    printf '%s, %d pictures, %d runs (pictures/s, median (range))\n' "$name" "$n" "$runs"
    printf '  %-30s %-22s %-22s\n' "" "one thread" "parallel ($cores cores)"
    printf '  %-30s %-22s %-22s\n' "ours (batch convert run)" "$(rate "$n" $o1)" "$(rate "$n" $oa)"
    printf '  %-30s %-22s %-22s\n' "vips" "$(rate "$n" $v1)" "$(rate "$n" $va)"
    [ "$withMogrify" = 0 ] || printf '  %-30s %-22s %-22s\n' "mogrify" "$(rate "$n" $m1)" "$(rate "$n" $ma)"
    printf '  ratio vips/ours: %s single, %s parallel; mogrify/ours: %s single, %s parallel (above 1: we are faster)\n' \
        "$(ratio "$(median $v1)" "$(median $o1)")" "$(ratio "$(median $va)" "$(median $oa)")" \
        "$(ratio "$(median $m1)" "$(median $o1)")" "$(ratio "$(median $ma)" "$(median $oa)")"
    printf '  our time / vips time, parallel: %s median (each run: %s)\n' \
        "$(ratio "$(median $oa)" "$(median $va)")" "$(paste -d/ <(tr ' ' '\n' <<<"$oa" | grep .) <(tr ' ' '\n' <<<"$va" | grep .) | awk -F/ '{ printf "%.2f ", $1 / $2 }')"
}
wanted() { [[ " $rows " == *" $1 "* ]]; }

wanted jpg && row "JPEG -> JPEG q91" "$pictures" jpg "$work/in" \
    -- bash -c "vipsEach '$work/in' '$jpgOpts' jpg" \
    -- bash -c "vipsParallel '$work/in' '$jpgOpts' jpg" \
    -- "$mog" -limit thread 1 -path "$out" -format jpg "${mogJpg[@]}" "$work"/in/*.jpg \
    -- "$mog" -path "$out" -format jpg "${mogJpg[@]}" "$work"/in/*.jpg
wanted png && row "JPEG -> PNG (zlib 5)" "$pngPictures" png "$work/inpng" \
    -- bash -c "vipsEach '$work/inpng' '$pngOpts' png" \
    -- bash -c "vipsParallel '$work/inpng' '$pngOpts' png" \
    -- "$mog" -limit thread 1 -path "$out" -format png -quality 55 "$work"/inpng/*.jpg \
    -- "$mog" -path "$out" -format png -quality 55 "$work"/inpng/*.jpg
wanted scale && row "long side 1920, JPEG q91" "$pictures" scale "$work/in" \
    -- vipsthumbnail -s 1920x1920 -o "$out/%s.jpg$jpgOpts" "$work"/in/*.jpg \
    -- bash -c "thumbsBatched '$work/in'" \
    -- "$mog" -limit thread 1 -path "$out" -resize 1920x1920 "${mogJpg[@]}" "$work"/in/*.jpg \
    -- "$mog" -path "$out" -resize 1920x1920 "${mogJpg[@]}" "$work"/in/*.jpg
wanted scale-source && row "long side 1920 from the file, JPEG q91" "$pictures" scale-source "$work/in" \
    -- vipsthumbnail -s 1920x1920 -o "$out/%s.jpg$jpgOpts" "$work"/in/*.jpg \
    -- bash -c "thumbsBatched '$work/in'" \
    -- "$mog" -limit thread 1 -path "$out" -resize 1920x1920 "${mogJpg[@]}" "$work"/in/*.jpg \
    -- "$mog" -path "$out" -resize 1920x1920 "${mogJpg[@]}" "$work"/in/*.jpg
# Like with like in quality too: every tool writes the 1920 px JPEGs once more into a folder of its
# own; the table gives the outputs' total size and their mean PSNR against one reference (the
# input scaled by ImageMagick to each output's size, kept lossless), and the batched vips run
# (one vipsthumbnail per core, the files shared out) beside the times.
cmp=$(magick_bin compare)
conv=$(magick_bin convert)
ident=$(magick_bin identify)
# QUALITY_PICTURES (default 10): how many of the outputs are compared, the first by name.
qualityPictures=${QUALITY_PICTURES:-10}
quality() { # quality DIR: total kB of DIR's JPEGs, their mean PSNR (dB) against the inputs
    local dir=$1 f base size sum=0 n=0 p
    for f in $(ls "$dir"/*.jpg | head -n "$qualityPictures"); do
        base=$(basename "$f")
        size=$("$ident" -format '%wx%h' "$f")
        "$conv" "$work/in/$base" -resize "$size!" "$work/ref.png"
        p=$("$cmp" -metric PSNR "$f" "$work/ref.png" null: 2>&1 || true)
        sum=$(awk -v s="$sum" -v p="$p" 'BEGIN { print s + p }')
        n=$((n + 1))
    done
    printf '%6d kB  PSNR %6.2f dB (first %d)' "$(du -sk "$dir" | cut -f1)" \
        "$(awk -v s="$sum" -v n="$n" 'BEGIN { print n ? s / n : 0 }')" "$n"
}
q=$work/quality
rm -rf "$q" && mkdir -p "$q/ours" "$q/vips" "$q/vipsbatched" "$q/mogrify"
"$ours" run "$work/in" "$q/ours" scale-source 0 >/dev/null 2>&1
vipsthumbnail -s 1920x1920 -o "$q/vips/%s.jpg$jpgOpts" "$work"/in/*.jpg
find "$work/in" -name '*.jpg' -print0 |
    xargs -0 -n"$batch" -P"$cores" vipsthumbnail -s 1920x1920 -o "$q/vipsbatched/%s.jpg$jpgOpts"
[ "$withMogrify" = 0 ] || "$mog" -path "$q/mogrify" -resize 1920x1920 "${mogJpg[@]}" "$work"/in/*.jpg
echo "long side 1920 from the file, JPEG q91 4:2:0: output size and quality"
printf '  %-34s %s\n' "ours" "$(quality "$q/ours")"
printf '  %-34s %s\n' "vipsthumbnail, one process" "$(quality "$q/vips")"
printf '  %-34s %s\n' "vipsthumbnail, $cores batched" "$(quality "$q/vipsbatched")"
[ "$withMogrify" = 0 ] || printf '  %-34s %s\n' "mogrify" "$(quality "$q/mogrify")"
echo "Ours scales the decoded picture in the third row and reads the file at the reduced size in the"
echo "fourth (\"Scale directly from source\"), as vipsthumbnail does in both."
echo "vips copy runs once per picture; vipsthumbnail once over the folder (one thread) or batched, one process"
echo "per core; mogrify once over the folder; ours once over the folder."
