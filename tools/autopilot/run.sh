#!/usr/bin/env bash
# Plays the shop by autopilot: story weeks FIRST..LAST (each opened from the saved files with
# --reload), or one challenge level; with no arguments every story week and the three levels.
#   bash tools/autopilot/run.sh FIRST LAST [--reload] [--challenge LEVEL]
# Builds what it needs (release), prints a row per week, exits 0 only when every goal was met
# with no fault.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/build.sh release autopilot_run >/dev/null
# A folder of its own for the player's files and the log, gone afterwards.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export TW_PLATFORM=headless XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_DESKTOP_DIR="$home/desktop"
mkdir -p "$home/run" && chmod 700 "$home/run"
run=build/release/autopilot_run
if [ $# -eq 0 ]; then
    status=0
    "$run" 1 52 || status=1
    for level in 1 2 3; do
        "$run" --challenge "$level" || status=1
    done
    exit $status
fi
exec "$run" "$@"
