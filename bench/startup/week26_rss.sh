#!/usr/bin/env bash
# Peak RSS of the real game through a played story week-26 day. The autopilot plays weeks 1-25 into
# a player folder of its own (saved as the game saves them); furrowdale then continues that player
# headless from an input script: the store pet is chosen, the week's board and the supply shop are
# passed, the day is played for a minute with the view panned to both edges, and Alt+Shift+L ends it
# through the result board. Prints the peak RSS (/usr/bin/time) and where the log says week 26 began.
#   bash bench/startup/week26_rss.sh [BUILD_DIR]   (default build/release; builds what it needs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
[ "$build" = build/release ] && bash tools/build.sh release furrowdale autopilot_run >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run" "$home/desktop" && chmod 700 "$home/run"
export TW_PLATFORM=headless XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_DESKTOP_DIR="$home/desktop"
"$build/autopilot_run" 1 25 >"$home/autopilot.txt" 2>&1 || true  # a missed goal still saves the week

{
    # Story mode, the store pet, the week's board, the supply shop (its tutorial skipped), the day.
    printf 'wait 3000\nclick 102 221\nwait 6000\nclick 250 290\nwait 5000\nclick 660 470\nwait 3000\n'
    printf 'click 660 470\nwait 6000\nclick 400 300\nwait 1000\nclick 720 24\nwait 2000\nclick 675 542\nwait 6000\n'
    for _ in $(seq 15); do
        printf 'move 795 300\nwait 1500\nmove 400 300\nwait 500\nmove 5 300\nwait 1500\nmove 400 300\nwait 500\n'
    done
    # The day ended by key, its result board shown, then the game closed with Yes.
    printf 'key 76 shift alt\nwait 6000\nclose\nwait 800\nclick 310 358\nwait 3000\n'
} >"$home/input.txt"
TW_INPUT_SCRIPT="$home/input.txt" /usr/bin/time -v "$build/furrowdale" >"$home/out.txt" 2>&1
grep -E "Maximum resident set size" "$home/out.txt"
grep -h "week 26 begins" "$home"/data/*/furrowdale/logfile.txt || echo "week 26 was not reached: the figure is not a week-26 day"
