#!/usr/bin/env bash
# Builds the project twice and runs every test in both: optimised with gcc, and with clang under
# ASan + UBSan, whose build also holds the fuzz targets: each then runs over its seed corpus (no
# fuzzing: a regression check). The two compilers' warnings are both checked.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)
for flavour in release asan; do
    echo "== $flavour build"
    bash tools/build.sh "$flavour"
    echo "== $flavour tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "build/$flavour" --output-on-failure -j "$jobs" --timeout 600
done
echo "== fuzz targets over their seed corpora"
bash tools/fuzz.sh --check-corpora
