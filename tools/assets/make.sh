#!/usr/bin/env bash
# Rebuilds every generated game data file under assets/ from the generators in this folder, byte
# for byte (fixed seeds and serials, no time stamps). Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
packages=(python3-pil python3-numpy python3-freetype fonts-noto-color-emoji fonts-comic-neue fonts-dejavu-core
          sox vorbis-tools espeak-ng optipng)
bash ../deps.sh "${packages[@]}"
started=$(date +%s%N)
# Debian's interpreter, which sees the packages above (not one from a user's own environment).
PYTHONHASHSEED=0 PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 build_all.py "$@"
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
printf 'make.sh: rebuilt the game data in %d.%03d s\n' $((elapsed / 1000)) $((elapsed % 1000))
