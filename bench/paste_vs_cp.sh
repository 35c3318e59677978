#!/usr/bin/env bash
# Side by side: our paste as the user makes it (a folder copied in the main window, Paste in
# the destination, until the paste has ended with its information files written and the folder
# shown) against cp -r on the same data: "small" is 5,000 pictures of 4.2 KB in 50 folders
# (21 MB), "large" 20 files of 100 MB, "huge" one file of 1 GiB. Runs alternate in one go with
# warm caches (ours then cp, then cp then ours, ...); each run is printed as it ends, with its
# progress ticks and the machine's dirty and writeback memory (/proc/meminfo) before and after it:
# a writer that finds the machine's dirty memory at the kernel's limit (other programs' writes) is
# held to the disk's pace, whichever tool it is. Then the median and range of each and the ratio.
# "large" and "huge" need free space for their size times twice the runs.
# Usage: bench/paste_vs_cp.sh [runs] [work folder] [kinds]
#        (default 5 runs, data under /tmp, kinds "small"; "small large huge" for all)
set -euo pipefail
. "$(dirname "$0")/peers.sh"
runs=${1:-5}
base=${2:-${TMPDIR:-/tmp}}
kinds=${3:-small}

build_bench bench_paste
bench="$build/bench/bench_paste"
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "$base/vemlarix-paste-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
df -h "$work" | tail -1 | awk '{print "disk: " $1 ", " $4 " free, mounted on " $6}'

# The machine's dirty and writeback memory, in MB.
dirty() { awk '$1 == "Dirty:" {d = $2} $1 == "Writeback:" {w = $2} END {printf "dirty %d MB, writeback %d MB", d / 1024, w / 1024}' /proc/meminfo; }
echo "dirty limits: $(cat /proc/sys/vm/dirty_background_ratio) % (background), $(cat /proc/sys/vm/dirty_ratio) % of available memory"

stats() { # prints "median min max" of the numbers on stdin
    sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                     printf "%.3f %.3f %.3f", m, v[1], v[NR]}'
}

for kind in $kinds; do
    echo "== $kind: generating"
    "$bench" generate "$work/src/$kind" "$kind"
    du -sh "$work/src/$kind" | sed 's/^/data: /'
    sync
    ours=()
    peer=()
    # Every run writes into a folder of its own: deleting 2 GB between runs makes the next
    # writer pay for it (online discard), whichever tool that is. The order alternates too.
    for ((i = 0; i < runs; i++)); do
        for tool in $( ((i % 2)) && echo "cp ours" || echo "ours cp"); do
            out_dir="$work/out/$kind-$tool-$i"
            mkdir -p "$out_dir" && sync
            before=$(dirty) load=$(cut -d' ' -f1 /proc/loadavg)
            if [ "$tool" = ours ]; then
                out=$("$bench" window "$work/src/$kind" "$out_dir" 2>/dev/null)
                ours+=("${out%% *}")
                ticks=${out##* }
                took="${out%% *} s, $ticks progress ticks"
            else
                start=$(date +%s.%N)
                cp -r "$work/src/$kind" "$out_dir/"
                end=$(date +%s.%N)
                peer+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}')")
                took="${peer[-1]} s"
            fi
            echo "$kind run $((i + 1)) $tool: $took (before: $before; after: $(dirty); load $load)"
            # Our paste adds the destination's information file beside the folder, not inside it.
            diff -rq "$work/src/$kind" "$out_dir/$kind" >/dev/null || { echo "$tool: copy differs"; exit 1; }
        done
    done
    read -r om omin omax <<<"$(printf '%s\n' "${ours[@]}" | stats)"
    read -r pm pmin pmax <<<"$(printf '%s\n' "${peer[@]}" | stats)"
    echo "$kind: ours median ${om}s (${omin}-${omax}), progress ticks ${ticks}"
    echo "$kind: cp -r median ${pm}s (${pmin}-${pmax})"
    awk -v a="$om" -v b="$pm" 'BEGIN {printf "'"$kind"': ratio ours / cp -r = %.2f\n", a / b}'
    rm -rf "$work/src/$kind" "$work/out"
done
