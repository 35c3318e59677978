# Sourced by the side-by-side scripts: the peer tools they need, installed from Debian when
# missing, and the bench programs they run, built when needed.
#   top, build      the source folder and the bench build folder (VEMLARIX_BENCH_BUILD_DIR,
#                   else build-bench in the source folder)
#   need_cmd PKG CMD...   queue the package PKG unless one of the commands is there (a name on
#                         the PATH or an executable path)
#   need_pkg PKG...       queue each package dpkg does not list as installed
#   install_needed        install the queued packages (through sudo when not root; on failure
#                         once more after refreshing the package lists)
#   magick_bin NAME       the path of ImageMagick's program NAME itself (convert, mogrify...),
#                         not a link or wrapper in front of it; fails when there is none
#   build_bench TARGET... install the build's own packages when missing (a fresh machine), configure
#                         the build folder with the benches on (again each time, so that a library
#                         installed since, libvips-dev, is found), and build the targets on the
#                         cores the script may use; SKIP_BUILD=1 uses the programs as they are
#                         (while another build runs in the same folder). Install the peers first.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEMLARIX_BENCH_BUILD_DIR:-$top/build-bench}
peers_needed=()

peers_queue() {
    local p
    for p in "${peers_needed[@]}"; do
        [ "$p" = "$1" ] && return 0
    done
    peers_needed+=("$1")
}

need_cmd() {
    local pkg=$1 cmd
    shift
    for cmd in "$@"; do
        command -v "$cmd" >/dev/null 2>&1 && return 0
    done
    peers_queue "$pkg"
}

need_pkg() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || peers_queue "$pkg"
    done
}

install_needed() {
    [ ${#peers_needed[@]} -gt 0 ] || return 0
    local -a as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    local -a apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
    echo "installing ${peers_needed[*]}" >&2
    "${apt[@]}" install -y -qq --no-install-recommends "${peers_needed[@]}" ||
        { "${apt[@]}" update -qq && "${apt[@]}" install -y -qq --no-install-recommends "${peers_needed[@]}"; }
    peers_needed=()
}

magick_bin() {
    local c
    for c in "/usr/bin/$1-im6.q16" "/usr/bin/$1-im7.q16" "/usr/bin/$1"; do
        [ -x "$c" ] && { echo "$c"; return 0; }
    done
    command -v "$1" || { echo "ImageMagick's $1 not found" >&2; return 1; }
}

build_bench() {
    [ "${SKIP_BUILD:-0}" = 1 ] && return 0
    bash "$top/scripts/install-deps.sh"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMLARIX_PCH=OFF -DVEMLARIX_BENCH=ON >/dev/null
    else
        cmake "$build" -DVEMLARIX_BENCH=ON >/dev/null
    fi
    # The log is shown only when the build fails.
    local log
    log=$(mktemp)
    if ! cmake --build "$build" --parallel "$(nproc)" --target "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}
