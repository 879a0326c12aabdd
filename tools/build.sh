#!/usr/bin/env bash
# Configures and builds one flavour: tools/build.sh release|asan|fuzz  (build folder build/<flavour>)
# "fuzz" builds only the libFuzzer targets, with clang, into build/fuzz/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
target=()
case "$flavour" in
    release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BENCH=OFF) ;;
    fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON -DTW_BENCH=OFF
                    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
             target=(--target tw_fuzz_targets) ;;
    *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "build/$flavour" -G Ninja -DTW_WERROR=$werror "${flags[@]}" >/dev/null
cmake --build "build/$flavour" "${target[@]}"
