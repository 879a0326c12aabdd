#!/usr/bin/env bash
# Runs N generated programs from SEED on twlua and Debian's lua5.1 and reports every difference,
# each reduced to a small program.   tools/luadiff/run.sh N SEED [twlua]
#   (env: JOBS=parallel runs, default 4; OUT=folder for the differences found;
#    BATCH=programs run in one process, default 50, 1 for a process each)
# The long run under the sanitizers (100,000 programs, about a quarter hour on six free cores):
#   bash tools/build.sh asan twlua
#   JOBS=6 tools/luadiff/run.sh 100000 500000 build/asan/tools/twlua/twlua
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=${1:-1000}
seed=${2:-1}
twlua=${3:-${TWLUA:-$here/../../build/release/tools/twlua/twlua}}
[ -x "$twlua" ] || { echo "twlua not found at $twlua (build it or pass its path)" >&2; exit 2; }
args=(--twlua "$twlua" --count "$count" --seed "$seed" --jobs "${JOBS:-4}" --batch "${BATCH:-50}")
[ -n "${OUT:-}" ] && args+=(--out "$OUT")
exec python3 "$here/luadiff.py" "${args[@]}"
