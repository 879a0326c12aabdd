#!/usr/bin/env bash
# Captures the shop floor of each challenge level as the real game shows it, into build/previews:
# headless, at both ends of the view's pan (floor_challenge_N_left.png, floor_challenge_N_right.png),
# and in a real window on a 1024x768 Xvfb screen (floor_challenge_N_window.png; Xvfb cannot change
# its mode, so the game's first start falls back to an 800x600 window in the screen's middle). The
# story weeks' floors are written by the floor check itself (build/previews/floor_*.png).
# Each run of the game has a home and a runtime folder of its own, so that a copy of the game
# running elsewhere does not turn it away; a run that did not happen fails the script.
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

pid=
# A fresh home for one run of the game, with its runtime folder, and the settings that point there.
new_home() {
    home=$(mktemp -d)
    mkdir -m 700 "$home/run"
    game_env=(HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_DESKTOP_DIR="$home/desktop")
}

# Stops the script, naming what went wrong and showing the end of the game's output and log.
fail() {
    echo "floor_previews.sh: $*" >&2
    tail -n 5 "$home/out.txt" "$home/data/Quillbrook/furrowdale/logfile.txt" >&2 2>/dev/null || true
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    exit 1
}

for level in 1 2 3; do
    new_home
    script=$home/input.txt
    left=$out/floor_challenge_${level}_left.png
    right=$out/floor_challenge_${level}_right.png
    rm -f "$left" "$right"
    {
        echo "wait 3000"
        echo "click 102 276"
        # The panel answers on the release; releases alone are sent until the panels have come.
        for _ in $(seq 60); do echo "wait 100"; echo "up left ${panels[level - 1]}"; done
        echo "move 400 470"
        echo "wait 1500"
        echo "capture $left"
        echo "wait 100"
        echo "move 795 470"
        echo "wait 2500"
        echo "capture $right"
        echo "wait 300"
        # Leave: the close button, then Enter answers the question.
        echo "close"
        echo "wait 500"
        echo "key 13"
        echo "wait 2000"
    } > "$script"
    status=0
    env "${game_env[@]}" TW_PLATFORM=headless TW_STEPPED_CLOCK=1 TW_INPUT_SCRIPT="$script" \
        timeout 120 "$game" > "$home/out.txt" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "challenge level $level: the headless game ended with status $status"
    [ -s "$left" ] && [ -s "$right" ] || fail "challenge level $level: the headless game made no captures"
    rm -rf "$home"
done

Xvfb ":$display" -screen 0 1024x768x24 > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 2
if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "floor_previews.sh: Xvfb could not start on :$display (give another number)" >&2
    exit 1
fi
for level in 1 2 3; do
    new_home
    shot=$out/floor_challenge_${level}_window.png
    rm -f "$shot"
    env "${game_env[@]}" DISPLAY=":$display" SDL_AUDIODRIVER=dummy timeout 90 "$game" > "$home/out.txt" 2>&1 &
    pid=$!
    window=$(DISPLAY=":$display" timeout 30 xdotool search --sync --name '^Furrowdale$' | head -n 1) ||
        fail "challenge level $level: the game's window did not appear"
    # The points are the 800x600 picture's, wherever the window lies on the screen.
    sleep 6
    DISPLAY=":$display" xdotool mousemove --window "$window" 102 276 click 1
    sleep 5
    read -r px py <<< "${panels[level - 1]}"
    DISPLAY=":$display" xdotool mousemove --window "$window" "$px" "$py" click 1
    sleep 5
    DISPLAY=":$display" xdotool mousemove --window "$window" 400 470
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "challenge level $level: the game ended before the capture"
    DISPLAY=":$display" import -window root "$shot"
    # The window's picture is the headless run's floor at the same place, not another screen: the
    # two differ little (RMSE 0.04 to 0.07 of full scale), the title screen from the floor by 0.3.
    eval "$(DISPLAY=":$display" xdotool getwindowgeometry --shell "$window")"
    convert "$shot" -crop "800x600+$X+$Y" +repage -resize 200x150! "$home/window.ppm"
    convert "$out/floor_challenge_${level}_left.png" -resize 200x150! "$home/headless.ppm"
    difference=$( (compare -metric RMSE "$home/window.ppm" "$home/headless.ppm" null: 2>&1 || true) |
                 sed -n 's/.*(\(.*\)).*/\1/p')
    awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.15) }' ||
        fail "challenge level $level: the window does not show the floor" \
             "(RMSE ${difference:-unknown} from the headless capture); see $shot"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    rm -rf "$home"
done
echo "floor previews -> $out"
