#!/usr/bin/env bash
# Configures and builds one flavour:  tools/build.sh release|asan|fuzz [TARGET...]
#   release  gcc, optimised: the game, every tool, benchmark and test; each library's and each
#            test program's files compiled as one (unity build). Into build/release.
#   asan     clang, -O1, ASan + UBSan: the tests, and the fuzz targets to run the seed inputs once
#            (build/asan/fuzz). No benchmarks, and no tools that no test runs. Libraries and tests
#            compiled as the release build's are. Each test executable runs under CTest as eight
#            shards (the start-up tests sixteen). Into build/asan.
#   fuzz     the same sanitizers with every library also instrumented for libFuzzer's coverage,
#            which fuzzing needs: the fuzz targets only (build/fuzzing/fuzz), every library file
#            compiled on its own. Into build/fuzzing.
# With TARGETs only those are built (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
[ $# -gt 0 ] && shift
targets=("$@")
case "$flavour" in
    # -O2: most of -O3's speed for less compile time, and fewer of gcc 12's false array-bounds
    # warnings (std::string at -O3), which -Werror would turn into failures.
    release) flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
                    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
    asan|fuzz)
        # -O1 with line tables only: compiles about as fast as -O0 with full debug information,
        # runs the tests several times faster, and keeps file and line in every sanitizer report.
        # Eight processes per test executable: a sanitized process costs a tenth of a second to
        # start and to scan for leaks, which one process per test case paid 1,400 times.
        flags=(-DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_FUZZ=ON -DTW_BENCH=OFF -DTW_TOOLS=OFF
               -DTW_TEST_SHARDS=8
               -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
               "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")
        if [ "$flavour" = fuzz ]; then
            # Coverage counters only guide a search; the tests run without them, a little faster.
            # Every library file is compiled on its own here, which shows a file that does not
            # include what it uses (the other builds compile a library's files as one).
            flags+=(-DTW_FUZZ_COVERAGE=ON -DTW_UNITY_LIBS=OFF)
            [ ${#targets[@]} -eq 0 ] && targets=(tw_fuzz_targets)
            flavour=fuzzing
        else
            flags+=(-DTW_FUZZ_COVERAGE=OFF)
        fi ;;
    *) echo "unknown flavour $flavour (release, asan or fuzz)" >&2; exit 2 ;;
esac
# The build folder's name holds a space, an apostrophe and a non-ASCII letter, so that a command
# that quotes a path by hand fails in every build, CI's included, and not first in a player's folder
# so named. build/<flavour> links to it.
folder="build/l'atelier de Zoé/$flavour"
link=build/$flavour
# A build folder from before the link was configured under its own name: it is started afresh.
[ -d "$link" ] && [ ! -L "$link" ] && rm -rf "$link"
mkdir -p "$folder"
ln -sfn "l'atelier de Zoé/$flavour" "$link"
# A build folder configured with the other compiler is started afresh.
cache=$folder/CMakeCache.txt
if [ "$flavour" != release ] && [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$cache"; then
    rm -rf "$folder"
fi
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$folder" -G Ninja -DTW_WERROR=$werror "${flags[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$folder" --target "${targets[@]}"
else
    cmake --build "$folder"
fi
