#!/usr/bin/env bash
# Paging under load: bench_viewer busy-paging (PageDown every 300 ms through 24 MP pictures while
# the folder's 300 other thumbnails are made, with BUSY busy loops on the same cores), RUNS times;
# BEFORE=bench_viewer of another build (e.g. before a change) runs in the same interleaving, with
# BEFORE_ENV (e.g. MALLOC_MMAP_THRESHOLD_=1048576) in its environment.
# Pin the script (taskset -c ...): the busy loops and the program share those cores.
#   RUNS (3), BUSY (4 per core)
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${RUNS:-3}
busy=${BUSY:-$(( $(nproc) * 4 ))}
build_bench bench_viewer
export QT_QPA_PLATFORM=offscreen
echo "cores $(nproc), $busy busy loops, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < runs; i++)); do
    BUSY=$busy "$build/bench/bench_viewer" busy-paging | sed 's/^/ours   /'
    if [ -n "${BEFORE:-}" ]; then
        # shellcheck disable=SC2086
        env BUSY=$busy ${BEFORE_ENV:-} "$BEFORE" busy-paging | sed 's/^/before /'
    fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
