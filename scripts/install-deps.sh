#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: when all are present it only checks and returns.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev qtmultimedia5-dev
    libqt5multimedia5-plugins qt5-image-formats-plugins qttools5-dev qttools5-dev-tools
    qttranslations5-l10n libqt5opengl5-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    libraw-dev libtiff-dev libjpeg-dev libbenchmark-dev zlib1g-dev
    poppler-utils imagemagick
    xvfb xauth
    desktop-file-utils appstream
    # the fonts for the fifteen languages: DejaVu for Latin and Cyrillic, Noto CJK for
    # Japanese, Chinese and Korean
    fonts-dejavu-core fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
