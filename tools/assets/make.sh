#!/usr/bin/env bash
# Rebuilds every generated game data file under assets/ from the generators in this folder, byte
# for byte (fixed seeds and serials, no time stamps). Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
packages=(python3-pil python3-numpy python3-freetype fonts-noto-color-emoji fonts-comic-neue fonts-dejavu-core
          sox vorbis-tools espeak-ng optipng)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
started=$(date +%s%N)
# Debian's interpreter, which sees the packages above (not one from a user's own environment).
PYTHONHASHSEED=0 PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 build_all.py "$@"
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
printf 'make.sh: rebuilt the game data in %d.%03d s\n' $((elapsed / 1000)) $((elapsed % 1000))
