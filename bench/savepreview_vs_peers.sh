#!/usr/bin/env bash
# Side by side: the save preview's latency (bench_savepreview: settings change to the new preview
# shown, encode and decode on the preview's worker) against `vips copy` and ImageMagick's `convert`
# doing the same encode plus a decode of the result, at equal settings, on generated 12 and 24
# megapixel pictures. One process runs all three, interleaved run by run, and prints p50, p95, the
# range, the written sizes (equal sizes show equal settings) and the ratios peer / ours.
# Pin it as a whole to compare like with like, e.g.
#   taskset -c 4,5 bench/savepreview_vs_peers.sh            (RUNS=20 MP=12,24 by default)
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${RUNS:-20}
mp=${MP:-12,24}

# Debian's programs themselves, not wrappers that may stand before them on the PATH.
need_cmd libvips-tools /usr/bin/vips
need_cmd imagemagick /usr/bin/convert-im6.q16 /usr/bin/convert-im7.q16
install_needed
# SKIP_BUILD=1 uses the program as it is (while another build runs in the same folder).
build_bench bench_savepreview

echo "cores: $(taskset -pc $$ | sed 's/.*: //'); $runs runs per case, pictures of $mp MP"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_savepreview" --runs="$runs" --mp="$mp"
echo "ms: p50/p95 over the runs (min-max); ratio = peer p50 / our p50 (above 1: the preview is faster)."
echo "Peers run as processes: their times hold their start-up, ours the hand-over to the worker and back."
