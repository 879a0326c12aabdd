#!/usr/bin/env bash
# Times every benchmark script as a whole process through "twlua --math" and beside Debian's
# stock lua5.1 on the same pinned CPU; prints the best of RUNS runs of each.
#   bench/lua/run.sh [path/to/twlua]     (env: CPU=core to pin, RUNS=count, LUA51=binary)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
twlua=${1:-${TWLUA:-$here/../../build/release/tools/twlua/twlua}}
lua51=${LUA51:-$(command -v lua5.1 || true)}
cpu=${CPU:-1}
runs=${RUNS:-3}
scripts=(fib loops tables strings closures methods binarytrees nbody spectralnorm)

[ -x "$twlua" ] || { echo "twlua not found at $twlua (build it or pass its path)" >&2; exit 2; }

# Best wall time of the command in seconds; its output goes to the file named first.
best_time() {
    local out=$1; shift
    local best=""
    for ((r = 0; r < runs; r++)); do
        local start end
        start=$(date +%s%N)
        taskset -c "$cpu" "$@" >"$out"
        end=$(date +%s%N)
        local t=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.3f", us / 1e6 }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf "%-14s %10s %10s %8s  %s\n" script "twlua s" "lua5.1 s" ratio output
for s in "${scripts[@]}"; do
    file="$here/$s.lua"
    ours=$(best_time "$tmp/ours.txt" "$twlua" --math "$file")
    if [ -n "$lua51" ]; then
        theirs=$(best_time "$tmp/theirs.txt" "$lua51" "$file")
        ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
        same=$(cmp -s "$tmp/ours.txt" "$tmp/theirs.txt" && echo same || echo DIFFERS)
    else
        theirs="-"; ratio="-"; same="(no lua5.1)"
    fi
    printf "%-14s %10s %10s %8s  %s\n" "$s" "$ours" "$theirs" "$ratio" "$same"
done
