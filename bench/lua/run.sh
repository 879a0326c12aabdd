#!/usr/bin/env bash
# Times every benchmark program as a whole process through "twlua --math" and Debian's stock lua5.1,
# the two run alternately on the same pinned CPU; prints the median of RUNS runs of each, their
# ratio, whether the outputs agree, and the geometric mean and worst of the ratios.
#   bench/lua/run.sh [path/to/twlua] [program...]   (env: CPU=core to pin, RUNS=count, LUA51=binary,
#   MEASURE=cpu for the processor time, user and system, of each run in place of its wall time: on a
#   shared machine a run also waits for other work, and that wait is in its wall time only)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
twlua=${1:-${TWLUA:-$here/../../build/release/tools/twlua/twlua}}
[ $# -gt 0 ] && shift
lua51=${LUA51:-$(command -v lua5.1 || true)}
cpu=${CPU:-1}
runs=${RUNS:-3}
measure=${MEASURE:-wall}

[ -x "$twlua" ] || { echo "twlua not found at $twlua (build it or pass its path)" >&2; exit 2; }
[ -n "$lua51" ] || { echo "lua5.1 not found (apt-get install lua5.1, or set LUA51)" >&2; exit 2; }
if [ $# -gt 0 ]; then
    scripts=("$@")
else
    scripts=()
    for f in "$here"/*.lua; do scripts+=("$(basename "$f" .lua)"); done
fi

# Wall (or processor) time of one run in microseconds; the output goes to the file named first.
run_once() {
    local out=$1; shift
    local start end
    if [ "$measure" = cpu ]; then
        # Spawned without a fork of the measuring process, so the time counted is the program's
        # own: a forked copy of Python touching its pages before the exec added some 15 ms a run.
        python3 -c 'import os, sys
os.sched_setaffinity(0, {int(sys.argv[2])})
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
pid = os.posix_spawnp(sys.argv[3], sys.argv[3:], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1)])
_, status, use = os.wait4(pid, 0)
if status != 0:
    sys.exit("run failed: " + " ".join(sys.argv[3:]))
print(int((use.ru_utime + use.ru_stime) * 1e6))' "$out" "$cpu" "$@"
        return
    fi
    start=$(date +%s%N)
    taskset -c "$cpu" "$@" >"$out"
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}

median() { printf "%s\n" "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "time measured: $measure"
printf "%-14s %10s %10s %8s  %s\n" program "twlua s" "lua5.1 s" ratio output
ratios=()
for s in "${scripts[@]}"; do
    file="$here/$s.lua"
    ours=() theirs=()
    for ((r = 0; r < runs; r++)); do
        ours+=("$(run_once "$tmp/ours.txt" "$twlua" --math "$file")")
        theirs+=("$(run_once "$tmp/theirs.txt" "$lua51" "$file")")
    done
    a=$(median "${ours[@]}")
    b=$(median "${theirs[@]}")
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')
    ratios+=("$ratio")
    same=$(cmp -s "$tmp/ours.txt" "$tmp/theirs.txt" && echo same || echo DIFFERS)
    printf "%-14s %10.3f %10.3f %8s  %s\n" "$s" "$(awk -v t="$a" 'BEGIN { print t / 1e6 }')" \
        "$(awk -v t="$b" 'BEGIN { print t / 1e6 }')" "$ratio" "$same"
done
printf "%s\n" "${ratios[@]}" | awk '{ s += log($1); if ($1 > worst) worst = $1 }
    END { printf "geometric mean of %d ratios: %.3f   worst: %.3f\n", NR, exp(s / NR), worst }'
printf "load average: %s\n" "$(cut -d' ' -f1-3 /proc/loadavg)"
