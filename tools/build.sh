#!/usr/bin/env bash
# Configures and builds one flavour: tools/build.sh release|asan  (build folder build/<flavour>)
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
case "$flavour" in
    release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BENCH=OFF) ;;
    *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "build/$flavour" -G Ninja -DTW_WERROR=$werror "${flags[@]}" >/dev/null
cmake --build "build/$flavour"
