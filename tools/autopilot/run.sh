#!/usr/bin/env bash
# Plays the shop by autopilot: story weeks FIRST..LAST (each opened from the saved files with
# --reload), or one challenge level; with no arguments every story week and the three levels.
#   bash tools/autopilot/run.sh FIRST LAST [--reload] [--challenge LEVEL]
# Builds what it needs (release), prints a row per week, exits 0 only when every goal was met
# with no fault. AUTOPILOT_HOME=DIR keeps the player folder (a later --reload run opens its first
# week from it); AUTOPILOT_TRACE=1 prints each customer's arrival, service or walk-out.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/build.sh release autopilot_run >/dev/null
run=build/release/autopilot_run
play() { bash tools/autopilot/play.sh "$run" "$@"; }
if [ $# -eq 0 ]; then
    status=0
    play || status=1  # every story week
    for level in 1 2 3; do
        play --challenge "$level" || status=1
    done
    exit $status
fi
play "$@"
