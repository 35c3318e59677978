#!/usr/bin/env bash
# Every path a user times, in one run on one machine state, one after the other on the same cores:
#   start-up             bench_startup (cold starts beside a trivial Qt window, as Qt starts it
#                        and without its GL integration): the empty frame, the built window and
#                        the command-line picture shown, under a virtual X server (xvfb-run) and
#                        offscreen
#   thumbnails 40 / 400  thumbs_vs_vips.sh, vips batched and the in-process 1/8 decode beside
#   folder open          bench_folders, 10,000 files (half small JPEGs, half empty)
#   first step, stall    bench_viewer first-step and step
#   camera raw, PSD      formats_vs_peers.sh
#   batch convert        convert_vs_peers.sh, long side 1920 (the "scale" row)
#   blur                 effects_vs_peers.sh (whole processes and the filter alone)
# Pin the script to the cores to measure on (taskset -c 4,5 bench/speed_rows.sh); each part's whole
# output goes to OUT (default a new folder under /tmp), and its summary lines are printed here.
#   SKIP_BUILD=1  uses the bench programs as they are
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/peers.sh"
out=${OUT:-$(mktemp -d /tmp/vemlarix-speed-XXXXXX)}
mkdir -p "$out"
# Every part's peers before the build: vips_blur_memory is built only where libvips-dev is.
need_cmd xvfb xvfb-run
need_cmd bc bc
need_cmd libvips-tools vipsthumbnail
need_cmd imagemagick mogrify
need_pkg imagemagick libraw-bin libvips-dev
install_needed
build_bench bench_startup bench_thumbs bench_folders bench_viewer bench_formats bench_convert bench_effects \
    vips_blur_memory vemlarix vemlarix-rawdecode

part() { # part NAME CMD...: runs CMD with its output in OUT/NAME.txt
    local name=$1
    shift
    echo "== $name: $*"
    local start=$SECONDS
    if ! "$@" >"$out/$name.txt" 2>&1; then
        echo "   FAILED, see $out/$name.txt"
        return 0
    fi
    echo "   $((SECONDS - start)) s, $out/$name.txt"
}

part startup-x11 env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$build/bench/bench_startup" 11
grep -E "median" "$out/startup-x11.txt" || true
export QT_QPA_PLATFORM=offscreen
part startup-offscreen "$build/bench/bench_startup" 11
grep -E "median" "$out/startup-offscreen.txt" || true
SKIP_BUILD=1 BATCHED_ONLY=1 part thumbs40 bash "$here/thumbs_vs_vips.sh" 40 7
grep -E "^ratio" "$out/thumbs40.txt" || true
SKIP_BUILD=1 BATCHED_ONLY=1 part thumbs400 bash "$here/thumbs_vs_vips.sh" 400 3
grep -E "^ratio" "$out/thumbs400.txt" || true
part folders "$build/bench/bench_folders" --benchmark_filter='BM_OpenFolder/10000' \
    --benchmark_repetitions=9 --benchmark_report_aggregates_only=false
grep -E "OpenFolder/10000" "$out/folders.txt" | grep -vE "_mean|_stddev|_cv" || true
part first-step "$build/bench/bench_viewer" first-step
part step "$build/bench/bench_viewer" step
SKIP_BUILD=1 part formats bash "$here/formats_vs_peers.sh"
SKIP_BUILD=1 ROWS=scale part convert bash "$here/convert_vs_peers.sh"
SKIP_BUILD=1 part effects bash "$here/effects_vs_peers.sh"
echo "all output in $out"
