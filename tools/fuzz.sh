#!/usr/bin/env bash
# Fuzzes one target:   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
# Checks every target: tools/fuzz.sh --check-corpora   (each seed input run once, no mutation)
# Builds the targets first when needed: the check runs the asan flavour's (build/asan/fuzz), which
# the tests' build holds; fuzzing needs the fuzz flavour's, instrumented for coverage
# (build/fuzzing/fuzz). Seeds live in <folder>/fuzz/corpus/TARGET; inputs the fuzzer finds go to
# build/fuzz/corpus/TARGET, crashing ones to build/fuzz/artifacts/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

seed_folder() {
    local found
    found=$(find engine game platform -type d -path "*/fuzz/corpus/$1" | head -n 1)
    [ -n "$found" ] && echo "$found"
}

flavour=fuzz
folder=build/fuzzing
if [ "${1:-}" = "--check-corpora" ]; then
    flavour=asan
    folder=build/asan
fi
# One build at a time, however many fuzzers start together.
mkdir -p build
# A folder already configured for them only needs its build brought up to date.
build_fuzz_targets() {
    if grep -q '^TW_FUZZ:BOOL=ON' "$folder/CMakeCache.txt" 2>/dev/null; then
        cmake --build "$folder" --target tw_fuzz_targets
    else
        bash tools/build.sh "$flavour" tw_fuzz_targets
    fi
}
( flock 9; build_fuzz_targets >build/fuzz-build.log 2>&1 || { cat build/fuzz-build.log; exit 1; } ) 9>build/fuzz.lock
bin=$folder/fuzz
# Per-input limits catch hangs, not slowness: on a loaded machine a sanitized input that takes a
# second when idle has taken half a minute, and a seed must pass there too.
check_timeout=300
fuzz_timeout=120
# Leaks inside system libraries that no caller can free are listed there. The path is relative to
# this folder, where every target runs: the sanitizers' option parser ends an unquoted value at a
# space and has no escape for a quote, which a full path may hold.
export LSAN_OPTIONS="suppressions=engine/sound/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

if [ "${1:-}" = "--check-corpora" ]; then
    failed=0
    for target in "$bin"/*_fuzz; do
        name=$(basename "$target")
        seeds=$(seed_folder "$name") || { echo "$name: no seed corpus"; failed=1; continue; }
        # Given files, libFuzzer runs each once; any crash, leak or sanitizer report fails it.
        if "$target" -timeout=$check_timeout -rss_limit_mb=2048 "$seeds"/* >"build/fuzz-$name.log" 2>&1; then
            echo "$name: $(ls "$seeds" | wc -l) seed inputs pass"
        else
            echo "$name: FAILED"
            tail -n 40 "build/fuzz-$name.log"
            failed=1
        fi
    done
    exit $failed
fi

if [ $# -lt 2 ]; then
    echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer options...] | --check-corpora" >&2
    echo "targets: $(cd "$bin" && echo *_fuzz)" >&2
    exit 2
fi
name=$1
seconds=$2
shift 2
[ -x "$bin/$name" ] || { echo "no fuzz target $name; targets: $(cd "$bin" && echo *_fuzz)" >&2; exit 2; }
seeds=$(seed_folder "$name") || { echo "$name has no seed corpus" >&2; exit 2; }
mkdir -p "build/fuzz/corpus/$name" "build/fuzz/artifacts/$name"
exec nice "$bin/$name" -max_total_time="$seconds" -timeout=$fuzz_timeout -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$name/" "$@" "build/fuzz/corpus/$name" "$seeds"
