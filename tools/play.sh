#!/usr/bin/env bash
# Builds the game (optimised) and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh release
exec build/release/furrowdale "$@"
