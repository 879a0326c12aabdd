#!/usr/bin/env bash
# Counts the instructions (callgrind) of every single pick or mouse move of one pass of the shop
# floor bench over its 1,000 points, and prints their mean, 99.9th percentile and maximum. A pick
# at one point does the same work every time, so these counts are its cost without the machine:
# they do not move with load, where the timed worst call does.
#   bench/shop_floor/pick_instructions.sh [FindActorAt|OnMouseMove] [0|-224]   (defaults: FindActorAt 0)
set -euo pipefail
cd "$(dirname "$0")/../.."
call=${1:-FindActorAt}
view=${2:-0}
# Callgrind matches the name of the function to dump after in full.
case "$call" in
    FindActorAt) function="ShopWorld::FindActorAt(TPoint const&, DrawParams const&, int, int)" ;;
    OnMouseMove) function="ShopWorld::OnMouseMove(TPoint const&)" ;;
    *) echo "usage: $0 [FindActorAt|OnMouseMove] [0|-224]" >&2; exit 2 ;;
esac
bin=build/release/bench/shop_floor/bench_shop_floor
[ -x "$bin" ] || { echo "build $bin first: bash tools/build.sh release bench_shop_floor" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind not found" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One iteration: the frame, then each point once. Only the call itself is counted, and the counts
# are written out after every return from it.
TW_PLATFORM=headless valgrind --tool=callgrind --callgrind-out-file="$tmp/calls" \
    --toggle-collect="$function" --dump-after="$function" \
    "$bin" --benchmark_filter="BM_$call/$view\$" --benchmark_min_time=0.000001 >/dev/null 2>"$tmp/log" ||
    { tail -20 "$tmp/log" >&2; exit 1; }
for f in "$tmp"/calls.*; do
    awk '/^(summary|totals):/ { if ($2 > 0) print $2; exit }' "$f"
done | sort -n | awk -v call="$call" -v view="$view" '
    { v[NR] = $1; total += $1 }
    END {
        if (NR == 0) { print "no calls counted" > "/dev/stderr"; exit 1 }
        p = int(NR * 999 / 1000) + 1; if (p > NR) p = NR
        printf "%s at view %s: %d calls, instructions a call: mean %.0f, 99.9th percentile %d, max %d\n",
               call, view, NR, total / NR, v[p], v[NR]
    }'
