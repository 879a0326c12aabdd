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
    # Built again at once, nothing may be out of date: a dependency Ninja cannot read back (a
    # folder name it splits) would rebuild everything on every build.
    again=$(cmake --build "build/$flavour" -- -d explain 2>&1)
    if ! grep -q "no work to do" <<<"$again"; then
        echo "a second $flavour build found work to do:"
        head -n 20 <<<"$again"
        exit 1
    fi
    echo "== $flavour tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "build/$flavour" --output-on-failure -j "$jobs" --timeout 600
done
echo "== fuzz targets over their seed corpora"
bash tools/fuzz.sh --check-corpora
