#!/usr/bin/env bash
# Captures the shop floor of each challenge level as the real game shows it, into build/previews:
# headless, at both ends of the view's pan (floor_challenge_N_left.png, floor_challenge_N_right.png),
# and in a real window on a 1024x768 Xvfb screen (floor_challenge_N_window.png; Xvfb cannot change
# its mode, so the game's first start falls back to an 800x600 window at the screen's corner). The
# story weeks' floors are written by the floor check itself (build/previews/floor_*.png).
#   bash tools/layouts/floor_previews.sh [DISPLAY_NUMBER]      (needs xvfb, xdotool and imagemagick)
set -euo pipefail
cd "$(dirname "$0")/../.."
display=${1:-57}
game=build/release/furrowdale
[ -x "$game" ] || bash tools/build.sh release furrowdale
mkdir -p build/previews
out=$(cd build/previews && pwd)
# The challenge's difficulty panels (easy, medium, hard), on the 800x600 screen.
panels=("250 280" "400 280" "550 280")

for level in 1 2 3; do
    home=$(mktemp -d)
    script=$home/input.txt
    {
        echo "wait 3000"
        echo "click 102 276"
        # The panel answers on the release; releases alone are sent until the panels have come.
        for _ in $(seq 60); do echo "wait 100"; echo "up left ${panels[level - 1]}"; done
        echo "move 400 470"
        echo "wait 1500"
        echo "capture $out/floor_challenge_${level}_left.png"
        echo "wait 100"
        echo "move 795 470"
        echo "wait 2500"
        echo "capture $out/floor_challenge_${level}_right.png"
        echo "wait 300"
        # Leave: the close button, then Enter answers the question.
        echo "close"
        echo "wait 500"
        echo "key 13"
        echo "wait 2000"
    } > "$script"
    HOME=$home XDG_DATA_HOME=$home/data TW_PLATFORM=headless TW_STEPPED_CLOCK=1 TW_INPUT_SCRIPT=$script \
        timeout 120 "$game" > "$home/out.txt" 2>&1 || true
    rm -rf "$home"
done

Xvfb ":$display" -screen 0 1024x768x24 > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 2
for level in 1 2 3; do
    home=$(mktemp -d)
    HOME=$home XDG_DATA_HOME=$home/data DISPLAY=":$display" timeout 90 "$game" > "$home/out.txt" 2>&1 &
    pid=$!
    sleep 6
    DISPLAY=":$display" xdotool mousemove 102 276 click 1
    sleep 5
    read -r px py <<< "${panels[level - 1]}"
    DISPLAY=":$display" xdotool mousemove "$px" "$py" click 1
    sleep 5
    DISPLAY=":$display" xdotool mousemove 400 470
    sleep 2
    DISPLAY=":$display" import -window root "$out/floor_challenge_${level}_window.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
done
echo "floor previews -> $out"
