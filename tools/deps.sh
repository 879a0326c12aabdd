#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing;
# packages named as arguments are installed with them (tools/assets/make.sh adds its generators').
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config clang libclang-rt-dev lld
          libsdl2-dev libx11-dev zlib1g-dev libpng-dev libjpeg-dev libogg-dev libvorbis-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          lua5.1 python3
          libfreetype-dev fonts-dejavu-core fonts-comic-neue
          libcurl4-openssl-dev libssl-dev openssl
          xvfb xdotool imagemagick openbox)
missing=()
for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
