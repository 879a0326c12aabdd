#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config
          libsdl2-dev zlib1g-dev libpng-dev libjpeg-dev libogg-dev libvorbis-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libcurl4-openssl-dev libssl-dev openssl)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
