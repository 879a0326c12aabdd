#!/usr/bin/env bash
# Runs an autopilot binary headless with a player folder of its own, gone afterwards.
#   bash tools/autopilot/play.sh BINARY [autopilot arguments...]
set -euo pipefail
run=$1
shift
# AUTOPILOT_HOME names a folder to keep instead (a later --reload run opens its first week from it).
if [ -n "${AUTOPILOT_HOME:-}" ]; then
    home=$AUTOPILOT_HOME
    mkdir -p "$home"
else
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
fi
export TW_PLATFORM=headless XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_DESKTOP_DIR="$home/desktop"
mkdir -p "$home/run" && chmod 700 "$home/run"
"$run" "$@"
