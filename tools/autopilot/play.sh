#!/usr/bin/env bash
# Runs an autopilot binary headless with a player folder of its own, gone afterwards.
#   bash tools/autopilot/play.sh BINARY [autopilot arguments...]
set -euo pipefail
run=$1
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export TW_PLATFORM=headless XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_DESKTOP_DIR="$home/desktop"
mkdir -p "$home/run" && chmod 700 "$home/run"
"$run" "$@"
