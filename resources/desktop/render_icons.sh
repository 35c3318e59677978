#!/usr/bin/env bash
# Renders the application icon (resources/icons/vemlarix.svg) into the PNG sizes of the hicolor
# theme under resources/desktop/icons/. Run by hand after changing the drawing and commit the
# results; the build only installs them. Needs rsvg-convert (Debian librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg=$here/../icons/vemlarix.svg
id=org.turvanelo.Vemlarix

command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
    dir=$here/icons/hicolor/${size}x${size}/apps
    mkdir -p "$dir"
    rsvg-convert --width "$size" --height "$size" "$svg" --output "$dir/$id.png"
done
