#!/usr/bin/env bash
# Side by side: the resident memory of the program and of the GTK viewers (eog, geeqie, gThumb)
# as a user leaves them, on a virtual X server, each run in a new, empty private home:
#   thumbnails  started on the first picture of a folder of COUNT pictures of 1024x768; read once
#               all their thumbnails are made (ours: the count of thumbnail files; the peers:
#               after WAIT seconds, their own thumbnails being theirs to make)
#   paging      started on the first of PAGES pictures of 4000x3000, then PageDown PAGES - 1 times
#               at a person's pace (0.3 s; Right for the peers), read 2 s after the last key
# Each reading is printed as it is taken; at the end each row gives VmRSS at the reading and the
# peak (VmHWM), median and range of RUNS runs, the programs interleaved run by run. Peers that are not installed are left out; INSTALL_PEERS=1
# installs them, PEERS=0 leaves them out, PEERS="eog gthumb" takes only those.
#   COUNT (2000), PAGES (100), RUNS (3), WAIT (60)
#   BEFORE=program  also runs another build of the program (e.g. before a change) as "before"
#   PICTURES=dir    keeps the generated pictures there and reuses them when the counts match
set -euo pipefail
. "$(dirname "$0")/peers.sh"
count=${COUNT:-2000}
pages=${PAGES:-100}
runs=${RUNS:-3}
wait_peer=${WAIT:-60}

need_cmd xvfb Xvfb
need_cmd xdotool xdotool
if [ "${INSTALL_PEERS:-0}" = 1 ]; then
    need_cmd eog eog
    need_cmd geeqie geeqie
    need_cmd gthumb gthumb
fi
install_needed
build_bench bench_thumbs vemlarix
program="$build/vemlarix"
[ -x "$program" ] || program="$build/app/vemlarix"

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
pictures=${PICTURES:-$work}
if [ "$(find "$pictures/small" -name '*.jpg' 2>/dev/null | wc -l)" != "$count" ] ||
    [ "$(find "$pictures/large" -name '*.jpg' 2>/dev/null | wc -l)" != "$pages" ]; then
    echo "generating $count pictures of 1024x768 and $pages of 4000x3000 in $pictures"
    rm -rf "$pictures/small" "$pictures/large"
    "$build/bench/bench_thumbs" generate "$pictures/small" "$count" 1024 768
    "$build/bench/bench_thumbs" generate "$pictures/large" "$pages" 4000 3000
fi

peers=()
[ -n "${BEFORE:-}" ] && peers+=(before)
case ${PEERS:-1} in
0) ;;
1) for p in eog geeqie gthumb; do command -v "$p" >/dev/null && peers+=("$p"); done ;;
*) for p in $PEERS; do command -v "$p" >/dev/null && peers+=("$p"); done ;;
esac

Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$work/display" &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

# kb PID FIELD: the field of /proc/PID/status in kB
kb() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }

# start WHO FILE: starts the viewer in a new home, its PID in $pid
start() {
    local who=$1 file=$2 home
    home=$(mktemp -d "$work/home-XXXXXX")
    local -a env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
        XDG_CACHE_HOME="$home/.cache" XDG_PICTURES_DIR=)
    case $who in
    vemlarix) "${env[@]}" "$program" "$file" >/dev/null 2>&1 & ;;
    before) "${env[@]}" "$BEFORE" "$file" >/dev/null 2>&1 & ;;
    *) "${env[@]}" dbus-run-session -- "$who" "$file" >/dev/null 2>&1 & ;;
    esac
    pid=$!
    thumbs="$home/.local/share/Vemlarix/thumbnails"
}

# viewer_pid WHO: the viewer itself (the peers run under dbus-run-session)
viewer_pid() {
    local child=
    case $1 in vemlarix | before) ;; *) child=$(pgrep -P "$pid" -x "$1" || true) ;; esac
    echo "${child:-$pid}"
}

# stop VIEWER: ends the viewer and what it runs under
stop() {
    kill "$1" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# A window of the process, once it has one.
window_of() {
    local w=
    for _ in $(seq 300); do
        w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -1 || true)
        [ -n "$w" ] && break
        sleep 0.1
    done
    echo "$w"
}

# reading WHO WHAT RSS-KB PEAK-KB: one reading as it is taken, with the load
reading() {
    awk -v r="$((r + 1))" -v n="$runs" -v who="$1" -v what="$2" -v rss="$3" -v hwm="$4" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
        'BEGIN { printf "run %d/%d  %-9s %-16s RSS %6.1f MB  peak %6.1f MB  (load %s)\n", r, n, who, what, rss / 1024, hwm / 1024, load }'
}

echo "$runs interleaved runs of vemlarix ${peers[*]}, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A thumbRss thumbHwm pageRss pageHwm
for ((r = 0; r < runs; r++)); do
    for who in vemlarix "${peers[@]}"; do
        start "$who" "$pictures/small/IMG_0001.jpg"
        v=$(viewer_pid "$who")
        if [ "$who" = vemlarix ] || [ "$who" = before ]; then
            for _ in $(seq 3000); do
                [ "$(find "$thumbs" -name '*.png' 2>/dev/null | wc -l)" -ge "$count" ] && break
                sleep 0.2
            done
            sleep 1
        else
            sleep "$wait_peer"
        fi
        v=$(viewer_pid "$who")
        rss=$(kb "$v" VmRSS) hwm=$(kb "$v" VmHWM)
        thumbRss[$who]+="$rss " thumbHwm[$who]+="$hwm "
        reading "$who" "$count thumbnails" "$rss" "$hwm"
        stop "$v"

        start "$who" "$pictures/large/IMG_0001.jpg"
        v=$(viewer_pid "$who")
        w=$(window_of "$v")
        sleep 2
        key=Right
        [ "$who" = vemlarix ] || [ "$who" = before ] && key=Next
        # No window manager: the keys go to the window given the focus (XTEST, not sent events).
        xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
        for _ in $(seq $((pages - 1))); do
            xdotool key "$key"
            sleep 0.3
        done
        sleep 2
        v=$(viewer_pid "$who")
        rss=$(kb "$v" VmRSS) hwm=$(kb "$v" VmHWM)
        pageRss[$who]+="$rss " pageHwm[$who]+="$hwm "
        reading "$who" "$pages pages" "$rss" "$hwm"
        stop "$v"
    done
done

# stats VALUES...: median min max, in MB
stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1 / 1024} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%6.1f MB  range %6.1f-%6.1f", m, v[1], v[NR]}'; }
echo "$runs interleaved runs, load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for who in vemlarix "${peers[@]}"; do
    # shellcheck disable=SC2086
    printf '%-9s %d thumbnails  RSS %s  peak %s\n' "$who" "$count" "$(stats ${thumbRss[$who]})" "$(stats ${thumbHwm[$who]})"
    # shellcheck disable=SC2086
    printf '%-9s %d pages       RSS %s  peak %s\n' "$who" "$pages" "$(stats ${pageRss[$who]})" "$(stats ${pageHwm[$who]})"
done
