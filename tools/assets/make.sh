#!/usr/bin/env bash
# Rebuilds every generated game data file under assets/ byte for byte (fixed seeds and serials, no time
# stamps): the generators in this folder, the layout and demonstration-art scripts beside their code,
# and the fonts and particle star through the project's own converters. Installs the Debian packages
# it needs first.
set -euo pipefail
cd "$(dirname "$0")"
packages=(python3-pil python3-numpy python3-freetype fonts-noto-color-emoji fonts-comic-neue fonts-dejavu-core
          sox vorbis-tools espeak-ng optipng)
bash ../deps.sh "${packages[@]}"
started=$(date +%s%N)
# The fonts and the particles' star come from the project's own converters: build those two alone.
tools_build=../../build/asset-tools
cmake -S ../.. -B "$tools_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BENCH=OFF >/dev/null
cmake --build "$tools_build" --target mvecconv stargen >/dev/null
# Debian's interpreter, which sees the packages above (not one from a user's own environment).
TW_ASSET_TOOLS="$(cd "$tools_build/tools" && pwd)" PYTHONHASHSEED=0 PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 build_all.py "$@"
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
printf 'make.sh: rebuilt the game data in %d.%03d s\n' $((elapsed / 1000)) $((elapsed % 1000))
