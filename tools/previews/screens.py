#!/usr/bin/env python3
"""Captures the game's screens as a player meets them, into build/previews/screens/:
headless frames (the real furrowdale on an input script and the stepped clock) and, with --xvfb,
a screenshot of each screen in a real window under Xvfb at 1024 x 768 full screen, driven with
xdotool (xvfb, xdotool and imagemagick are installed when missing).

    python3 tools/previews/screens.py [--build build/release] [--xvfb] [--only RUN]

Each run starts the game afresh with its own player folder and walks to its screens; a step list
serves both ways of running it, so the two sets of pictures show the same moments."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Main menu points (800 x 600): Story, Challenge, High Scores, Help, Change Player.
STORY, CHALLENGE, SCORES, HELP, PLAYERS = (102, 221), (102, 276), (102, 331), (116, 383), (704, 46)
QUIT_YES = (310, 358)


def new_player(name):
    """New, the name, OK: the player list's name prompt."""
    return [("click", 245, 491), ("wait", 600)] + [("char", c) for c in name] + [("wait", 300),
                                                                                 ("click", 310, 343), ("wait", 800)]


def quit_steps():
    return [("close",), ("wait", 800), ("click",) + QUIT_YES, ("wait", 2500)]


def menu_run():
    """The title, Change Player with two players, empty High Scores, the four help pages, the
    challenge chooser and a challenge day's HUD."""
    steps = [("wait", 3500), ("capture", "title")]
    steps += [("click",) + PLAYERS, ("wait", 1500)] + new_player("Ann") + new_player("Bob")
    steps += [("move", 700, 300), ("wait", 300), ("capture", "players"), ("click", 480, 543), ("wait", 2000)]
    steps += [("click",) + SCORES, ("wait", 2000), ("move", 700, 300), ("wait", 300), ("capture", "scores_empty"),
              ("click", 105, 563), ("wait", 3000)]
    steps += [("click",) + HELP, ("wait", 1500)]
    for page in range(1, 5):
        steps += [("move", 700, 560), ("wait", 300), ("capture", "help%d" % page), ("click", 585, 403), ("wait", 400)]
    steps += [("click", 585, 463), ("wait", 1000)]
    steps += [("click",) + CHALLENGE, ("wait", 8000), ("move", 700, 560), ("wait", 500), ("capture", "challenge_chooser"),
              ("click", 250, 280), ("wait", 9000), ("capture", "challenge_day")]
    return steps + quit_steps()


def story_run():
    """A new player's story: the intro comic, week 1's board, the first day with its tutorial (the
    welcome with its prompt, then the first customer's wish), the end of the week, week 2's board
    and the shop between weeks with its tutorial, then its pages."""
    steps = [("wait", 3500), ("click",) + STORY, ("wait", 1500)] + new_player("Ann") + [("click", 321, 543),
                                                                                        ("wait", 6000)]
    for page in range(1, 5):
        steps += [("move", 700, 300), ("wait", 300), ("capture", "comic%d" % page), ("click", 400, 300), ("wait", 700)]
    steps += [("wait", 7000), ("move", 170, 150), ("wait", 500), ("capture", "board_week1"), ("click", 659, 475),
              ("wait", 4500), ("capture", "day1_welcome"), ("click", 400, 200), ("wait", 4500),
              ("capture", "day1_first_wish")]
    steps += [("key", "76 shift alt"), ("wait", 9000), ("capture", "end_of_week1"), ("click", 652, 476), ("wait", 7000),
              ("move", 133, 150), ("wait", 500), ("capture", "board_week2"), ("click", 659, 475), ("wait", 3000),
              ("capture", "shop_tutorial"), ("click", 400, 300), ("wait", 1500), ("capture", "shop_tutorial_tabs"),
              # The pointer parks on the wall right of the cards: over the Continue button the shop
              # would not see it leave a tab, which would keep its hover look.
              ("click", 125, 463), ("wait", 1000), ("move", 780, 330), ("wait", 300), ("capture", "shop_fish"),
              ("click", 162, 74), ("wait", 600), ("move", 780, 330), ("wait", 300), ("capture", "shop_upgrades")]
    return steps + quit_steps()


RUNS = {"menus": menu_run, "story": story_run}


def game_env(folder, extra):
    env = dict(os.environ)
    for key in ("XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_DESKTOP_DIR"):
        env.pop(key, None)
    env.update({"XDG_DATA_HOME": os.path.join(folder, "data"), "XDG_RUNTIME_DIR": os.path.join(folder, "run"),
                "XDG_DESKTOP_DIR": os.path.join(folder, "desktop")})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.update(extra)
    return env


def headless(game, name, steps, out):
    folder = tempfile.mkdtemp(prefix="previews-")
    lines = []
    for step in steps:
        if step[0] == "capture":
            # The frame is written when it is next presented: the steps after it wait for that.
            lines += ["capture %s" % os.path.join(out, step[1] + ".png"), "wait 400"]
        elif step[0] == "key":
            lines.append("key %s" % step[1])
        else:
            lines.append(" ".join(str(part) for part in step))
    script = os.path.join(folder, "input.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = game_env(folder, {"TW_PLATFORM": "headless", "TW_STEPPED_CLOCK": "1", "TW_INPUT_SCRIPT": script})
    result = subprocess.run([game, "-wd=" + ROOT], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=600)
    shutil.rmtree(folder, ignore_errors=True)
    if result.returncode != 0:
        sys.exit("screens.py: the %s run ended with %d" % (name, result.returncode))


XDO_KEYS = {"76 shift alt": "shift+alt+l"}


def xvfb(game, name, steps, out, display):
    """The same steps in a real window filling a 1024 x 768 display, so a point of the 800 x 600
    frame is 1.28 times as far on the screen. The game asks for full screen on its first start; Xvfb
    has no window manager to carry that out, so the window is sized to the screen instead, and the
    game scales its frame to it as it does in full screen."""
    folder = tempfile.mkdtemp(prefix="previews-")
    scale = 1024 / 800
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.5)
        if server.poll() is not None:
            sys.exit("screens.py: Xvfb could not start on %s (pick another with --display)" % display)
        env = game_env(folder, {"DISPLAY": display, "TW_PLATFORM": "sdl", "SDL_AUDIODRIVER": "dummy"})
        game_process = subprocess.Popen([game, "-wd=" + ROOT], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        xenv = dict(os.environ, DISPLAY=display)

        def xdo(*args):
            subprocess.run(["xdotool"] + list(args), env=xenv, check=False)
        def fill_screen():
            # Again before each pointer step: the game sets its window's size as it starts up.
            xdo("search", "--sync", "--name", "Furrowdale", "windowsize", "1024", "768")
        try:
            for step in steps:
                kind = step[0]
                if kind == "wait":
                    # The window's frames take real time here: a step waits a little longer.
                    time.sleep(step[1] / 1000 * 1.3 + 0.1)
                elif kind in ("click", "move"):
                    fill_screen()
                    xdo("mousemove", str(round(step[1] * scale)), str(round(step[2] * scale)))
                    if kind == "click":
                        time.sleep(0.1)
                        xdo("click", "1")
                elif kind == "char":
                    xdo("type", step[1])
                elif kind == "key":
                    xdo("key", XDO_KEYS[step[1]])
                elif kind == "close":
                    break   # the screenshots are taken: the game is ended below
                elif kind == "capture":
                    fill_screen()
                    subprocess.run(["import", "-window", "root", os.path.join(out, step[1] + ".png")], env=xenv,
                                   check=False)
        finally:
            stop(game_process)
    finally:
        stop(server)
        shutil.rmtree(folder, ignore_errors=True)


def stop(process):
    """Ends a process this script started, by its own handle."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--xvfb", action="store_true", help="also take the window screenshots under Xvfb")
    parser.add_argument("--display", default=":87", help="the first Xvfb display to use; each run takes the next")
    parser.add_argument("--only", choices=sorted(RUNS))
    args = parser.parse_args()
    game = os.path.join(os.path.abspath(args.build), "furrowdale")
    if not os.path.exists(game):
        sys.exit("screens.py: no %s (build it: bash tools/build.sh release furrowdale)" % game)
    out = os.path.join(ROOT, "build", "previews", "screens")
    os.makedirs(out, exist_ok=True)
    if args.xvfb:
        subprocess.run(["bash", os.path.join(ROOT, "tools", "deps.sh"), "xvfb", "xdotool", "imagemagick"], check=True)
        os.makedirs(os.path.join(out, "xvfb"), exist_ok=True)
    for index, (name, steps) in enumerate(RUNS.items()):
        if args.only and name != args.only:
            continue
        display = ":%d" % (int(args.display.lstrip(":")) + index)
        headless(game, name, steps(), out)
        print("screens.py: %s: headless captures in %s" % (name, out))
        if args.xvfb:
            xvfb(game, name, steps(), os.path.join(out, "xvfb"), display)
            print("screens.py: %s: window screenshots in %s" % (name, os.path.join(out, "xvfb")))


if __name__ == "__main__":
    main()
