#!/usr/bin/env bash
# Builds the game (optimised) and starts it: full screen on the first start, then as Options left it. Only the game and what it needs are
# built: no tests, benchmarks or tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh release furrowdale
exec build/release/furrowdale "$@"
