#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Quarn.
set -euo pipefail
packages=(
    build-essential cmake pkg-config ccache patch python3
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libfreetype-dev libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libgtest-dev
    # The editor's window tests and pictures: a private X display with a small window
    # manager (its one font), real pointer events, and a font for text to draw at all.
    xvfb xauth evilwm xfonts-base x11-utils libxtst-dev fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
