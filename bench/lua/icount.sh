#!/usr/bin/env bash
# Counts the instructions (callgrind) each benchmark program takes on two builds of twlua and
# prints the counts, their ratio and the geometric mean of the ratios. Counts do not move with
# the machine's load, so they compare two builds where timings cannot.
#   bench/lua/icount.sh BEFORE AFTER [program...]   (env: JOBS=parallel runs, default 4)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 BEFORE_TWLUA AFTER_TWLUA [program...]" >&2; exit 2; }
before=$1 after=$2
shift 2
command -v valgrind >/dev/null || { echo "valgrind not found" >&2; exit 2; }
if [ $# -gt 0 ]; then
    scripts=("$@")
else
    scripts=()
    for f in "$here"/*.lua; do scripts+=("$(basename "$f" .lua)"); done
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The instruction count of one run, written to the file named first.
count() {
    local out=$1 bin=$2 script=$3
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" --math "$here/$script.lua" \
        2>&1 >/dev/null | awk '/Collected :/ { print $NF }' >"$out"
}
export -f count
export here
for s in "${scripts[@]}"; do
    printf "%s %s %s\n%s %s %s\n" "$tmp/$s.before" "$before" "$s" "$tmp/$s.after" "$after" "$s"
done | xargs -P "${JOBS:-4}" -L 1 bash -c 'count "$0" "$1" "$2"'

printf "%-14s %15s %15s %8s\n" program before after ratio
for s in "${scripts[@]}"; do
    b=$(cat "$tmp/$s.before") a=$(cat "$tmp/$s.after")
    printf "%-14s %15s %15s %8s\n" "$s" "$b" "$a" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
done | tee "$tmp/table"
awk 'NR > 0 { s += log($4); n++ } END { printf "geometric mean of %d ratios: %.3f\n", n, exp(s / n) }' "$tmp/table"
