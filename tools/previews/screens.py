#!/usr/bin/env python3
"""Captures the game's screens as a player meets them, into build/previews/screens/:
headless frames (the real furrowdale on an input script and the stepped clock) and, with --xvfb,
a screenshot of each screen in a real window under Xvfb at 1024 x 768 full screen, driven with
xdotool (xvfb, xdotool and imagemagick are installed when missing).

    python3 tools/previews/screens.py [--build build/release] [--xvfb] [--only RUN]

Each run starts the game afresh with its own player folder and walks to its screens; a step list
serves both ways of running it, so the two sets of pictures show the same moments. In the window
each screenshot waits until the window shows the screen its headless frame shows; a screen not
reached (a click missed on a loaded machine) stops the script with an error."""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))
from twassets.help_pages import HELP_PAGES  # noqa: E402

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
    """The title, Change Player with two players, empty High Scores, the help pages and the
    credits, the challenge chooser and a challenge day's HUD."""
    steps = [("wait", 3500), ("capture", "title")]
    steps += [("click",) + PLAYERS, ("wait", 1500)] + new_player("Ann") + new_player("Bob")
    # Bob, made last, is the one chosen; a click on Ann's row chooses her.
    steps += [("move", 700, 300), ("wait", 300), ("capture", "players"), ("click", 400, 118), ("wait", 300),
              ("move", 700, 300), ("wait", 300), ("capture", "players_chosen"), ("click", 480, 543), ("wait", 2000)]
    steps += [("click",) + SCORES, ("wait", 2000), ("move", 700, 300), ("wait", 300), ("capture", "scores_empty"),
              ("click", 105, 563), ("wait", 3000)]
    steps += [("click",) + HELP, ("wait", 1500)]
    for page in range(1, len(HELP_PAGES) + 1):
        steps += [("move", 700, 560), ("wait", 300), ("capture", "help%d" % page), ("click", 585, 403), ("wait", 400)]
    # The help's Credits, scrolled a while past their pause, then Close back to the help.
    steps += [("click", 215, 463), ("wait", 6000), ("move", 700, 300), ("wait", 300), ("capture", "credits"),
              ("click", 400, 558), ("wait", 1000)]
    steps += [("click", 585, 463), ("wait", 1000)]
    steps += [("click",) + CHALLENGE, ("wait", 8000), ("move", 700, 560), ("wait", 500), ("capture", "challenge_chooser"),
              ("click", 250, 280), ("wait", 9000), ("capture", "challenge_day")]
    return steps + quit_steps()


def story_run():
    """A new player's story: the intro comic, week 1's board, the first day with its tutorial (the
    welcome with its prompt, then the first customer's wish), the end of the week, week 2's board
    and the shop between weeks with its tutorial, then its pages."""
    steps = [("wait", 3100), ("reach", "title"), ("click",) + STORY, ("wait", 1500)] + new_player("Ann")
    steps += [("click", 321, 543), ("wait", 6000)]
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
              ("click", 720, 24), ("wait", 1000), ("move", 780, 330), ("wait", 300), ("capture", "shop_fish"),
              ("click", 162, 74), ("wait", 600), ("move", 780, 330), ("wait", 300), ("capture", "shop_upgrades")]
    return steps + quit_steps()


def carry_to_bird_cage(stack, name):
    """A supply held from its stack at the left end of the view across the floor (the view pans
    while the pointer holds at the right edge) and let go on the bird cage's floor."""
    cage = (690, 505)
    return [("move", 2, 300), ("wait", 1500), ("down",) + stack, ("wait", 100), ("move", 400, 400), ("wait", 100),
            ("move", 798, 400), ("wait", 1500), ("move",) + cage, ("wait", 100), ("capture", name),
            ("up",) + cage, ("wait", 100)]


def shop_run():
    """A story player's week 3 (left by shop_player): the puppy pen's feeder bought between weeks
    (its page then empty, the shop is back on the fish page), the rabbits' page, and the feeder
    presented as the day opens; the view at its left end with the hungry bird cage beyond the
    right edge and its arrow there; the cage fed and cleaned at the right end and the arrow gone
    back at the left end; a waiting customer's bubble clicked at each end of the view."""
    steps = [("wait", 2100), ("reach", "title"), ("click",) + STORY, ("wait", 3500), ("click", 659, 475),
             ("wait", 1500), ("click", 240, 76), ("wait", 500), ("click", 100, 170), ("wait", 500), ("move", 780, 330),
             ("wait", 300), ("capture", "shop_feeder_bought"), ("click", 162, 76), ("wait", 500), ("move", 780, 330),
             ("wait", 300), ("capture", "shop_rabbits"), ("click", 675, 543), ("wait", 1900),
             ("capture", "feeder_presented"), ("wait", 3800)]
    steps += [("move", 2, 300), ("wait", 1500), ("move", 400, 590), ("wait", 12000), ("capture", "arrow_right_edge"),
              ("move", 752, 140), ("wait", 300), ("capture", "bubble_left_end"), ("click", 752, 140), ("wait", 300)]
    steps += carry_to_bird_cage((247, 437), "bird_seed_over_cage") + carry_to_bird_cage((200, 517), "newspaper_over_cage")
    steps += [("move", 2, 300), ("wait", 1500), ("move", 400, 590), ("wait", 300), ("capture", "arrow_gone")]
    steps += [("move", 798, 300), ("wait", 1500), ("move", 462, 138), ("wait", 300), ("capture", "bubble_right_end"),
              ("click", 462, 138), ("wait", 300)]
    return steps + quit_steps()


def shop_player(game, folder):
    """Anna, made through the game's own player list, left with a saved week 2: every tutorial
    done, $5000, the bird cage full of birds (they empty it in some 13 s), small food and shavings
    held, the puppy pen with its feeder for sale. The snapshot is the tests' committed week 2 with
    those words changed."""
    make = [("wait", 3000), ("click",) + PLAYERS, ("wait", 1500)] + new_player("Anna") + [("click", 321, 543),
                                                                                          ("wait", 800)]
    if play_headless(game, folder, make + quit_steps(), folder, []) != 0:
        sys.exit("screens.py: the player could not be made")
    user = os.path.join(folder, "data", "Quillbrook", "furrowdale")
    stem = "Anna"  # a plain name is its own file stem
    with open(os.path.join(ROOT, "game", "core", "startup", "tests", "data", "continued", "week2.dat")) as f:
        words = f.read().split()
    # Word positions: the tag, seven tutorial flags, cash, donations and week, 40 upgrade flags,
    # 16 supply counters, 112 catalogue entries of five words, then the sale pets' stock.
    for i in range(1, 8):
        words[i] = "1"
    words[8] = "5000"
    for upgrade in (2, 5):  # the bird cage, the puppy pen
        words[11 + upgrade] = "1"
    # Small food and shavings, given with the rabbit pen as week 3 opens, are held already: their
    # presentations would come before the feeder's and fill the frame meant for it.
    for supply in (2, 3, 4, 5, 7):
        words[51 + supply] = "1"
    for supply in (4, 7):
        words[67 + 5 * (40 + supply)] = "0"
    feeder = 67 + 5 * (40 + 16 + 14)  # the puppy feeder, for sale from week 0
    words[feeder], words[feeder + 4] = "1", "0"
    for colour in range(4):
        words[67 + 5 * 112 + 5 + colour] = "20"  # birds
    with open(os.path.join(user, stem + "2.dat"), "w") as f:
        f.write(" ".join(words) + " ")
    with open(os.path.join(user, stem + ".dat"), "w") as f:
        f.write("ver030 2 60 140 " + "0 " * 50)


RUNS = {"menus": {"steps": menu_run}, "story": {"steps": story_run},
        "shop": {"steps": shop_run, "prepare": shop_player, "args": ["options=worldseed=7"]}}


def game_env(folder, extra):
    env = dict(os.environ)
    for key in ("XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_DESKTOP_DIR"):
        env.pop(key, None)
    env.update({"XDG_DATA_HOME": os.path.join(folder, "data"), "XDG_RUNTIME_DIR": os.path.join(folder, "run"),
                "XDG_DESKTOP_DIR": os.path.join(folder, "desktop")})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.update(extra)
    return env


def script_lines(steps, out, frames):
    lines = []
    for step in steps:
        if step[0] in ("capture", "reach"):
            # The frame is written when it is next presented: the steps after it wait for that.
            path = os.path.join(out if step[0] == "capture" else frames, step[1] + ".png")
            lines += ["capture %s" % path, "wait 400"]
        elif step[0] == "key":
            lines.append("key %s" % step[1])
        elif step[0] in ("down", "up"):
            lines.append("%s left %d %d" % step)
        else:
            lines.append(" ".join(str(part) for part in step))
    return lines


def play_headless(game, folder, steps, out, args, frames=None):
    """One run of the game on the stepped clock with its player folders in FOLDER; its exit status.
    The frames of "reach" steps go to FRAMES."""
    script = os.path.join(folder, "input.txt")
    with open(script, "w") as f:
        f.write("\n".join(script_lines(steps, out, frames or folder)) + "\n")
    env = game_env(folder, {"TW_PLATFORM": "headless", "TW_STEPPED_CLOCK": "1", "TW_INPUT_SCRIPT": script})
    return subprocess.run([game, "-wd=" + ROOT] + args, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=600).returncode


def prepared_folder(game, run):
    folder = tempfile.mkdtemp(prefix="previews-")
    if run.get("prepare"):
        run["prepare"](game, folder)
    return folder


def frame_paths(steps, out, frames):
    """Each captured or reached screen's name and the path of its headless frame."""
    return {step[1]: os.path.join(out if step[0] == "capture" else frames, step[1] + ".png")
            for step in steps if step[0] in ("capture", "reach")}


def headless(game, name, run, out, frames):
    """The run on the headless back end: its captures in OUT, the frames of its "reach" steps in
    FRAMES."""
    folder = prepared_folder(game, run)
    steps = run["steps"]()
    paths = frame_paths(steps, out, frames)
    for path in paths.values():
        if os.path.exists(path):
            os.remove(path)
    code = play_headless(game, folder, steps, out, run.get("args", []), frames)
    shutil.rmtree(folder, ignore_errors=True)
    if code != 0:
        sys.exit("screens.py: the %s run ended with %d" % (name, code))
    missing = [screen for screen, path in paths.items() if not os.path.exists(path)]
    if missing:
        sys.exit("screens.py: the %s run captured no %s" % (name, ", ".join(missing)))


# Screenshots are told apart at 100 x 75 pixels by the root mean square of their differences (0 to
# 1). Two screens lie 0.19 apart and more (a dialog over the title), or as little as 0.02 (a bubble
# under the pointer); one screen in the window and headless, where pets and customers have moved or
# the view has panned further, up to 0.2.
THUMBNAIL = (100, 75)
FAR = 0.25
MARGIN = 0.01
REACH_SECONDS = 30


def thumbnail(path):
    """The picture at PATH shrunk to THUMBNAIL as RGB bytes, or None where it cannot be read."""
    result = subprocess.run(["convert", path, "-resize", "%dx%d!" % THUMBNAIL, "-depth", "8", "rgb:-"],
                            capture_output=True, check=False)
    size = THUMBNAIL[0] * THUMBNAIL[1] * 3
    return result.stdout if result.returncode == 0 and len(result.stdout) == size else None


def difference(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)) / 255


def nearest_screen(shot, references):
    """How far SHOT lies from each screen's headless frame: (distance, name) pairs, nearest first."""
    return sorted((difference(shot, frame), screen) for screen, frame in references.items())


def shows(shot, screen, references):
    """Whether a screenshot shows SCREEN: near its headless frame, and no other screen's frame of
    the run is clearly nearer (a missed click leaves the screen before)."""
    ranked = nearest_screen(shot, references)
    own = difference(shot, references[screen])
    return own <= FAR and own <= ranked[0][0] + MARGIN


XDO_KEYS = {"76 shift alt": "shift+alt+l"}


def xvfb(game, name, run, out, frames, display):
    """The same steps in a real window filling a 1024 x 768 display, so a point of the 800 x 600
    frame is 1.28 times as far on the screen. The game asks for full screen on its first start; Xvfb
    has no window manager to carry that out, so the game opens a centred window, which is moved to
    the corner and sized to the screen instead; the game scales its frame to the window's size.
    Each screenshot is taken once the window shows its screen (the headless frames in OUT and
    FRAMES tell), into OUT/xvfb."""
    folder = prepared_folder(game, run)
    steps = run["steps"]()
    references = {}
    for screen, path in frame_paths(steps, out, frames).items():
        references[screen] = thumbnail(path)
        if references[screen] is None:
            sys.exit("screens.py: %s: the headless frame %s cannot be read" % (name, path))
    shots = os.path.join(out, "xvfb")
    scale = 1024 / 800
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.5)
        if server.poll() is not None:
            sys.exit("screens.py: Xvfb could not start on %s (pick another with --display)" % display)
        env = game_env(folder, {"DISPLAY": display, "TW_PLATFORM": "sdl", "SDL_AUDIODRIVER": "dummy"})
        game_process = subprocess.Popen([game, "-wd=" + ROOT] + run.get("args", []), env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        xenv = dict(os.environ, DISPLAY=display)

        def xdo(*args):
            subprocess.run(["xdotool"] + list(args), env=xenv, check=False)
        def fill_screen():
            # Again before each pointer step: the game sets its window's size as it starts up.
            xdo("search", "--sync", "--name", "Furrowdale", "windowmove", "0", "0", "windowsize", "1024", "768")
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
                elif kind in ("down", "up"):
                    fill_screen()
                    xdo("mousemove", str(round(step[1] * scale)), str(round(step[2] * scale)))
                    time.sleep(0.05)
                    xdo("mousedown" if kind == "down" else "mouseup", "1")
                elif kind == "char":
                    xdo("type", step[1])
                elif kind == "key":
                    xdo("key", XDO_KEYS[step[1]])
                elif kind == "close":
                    break   # the screenshots are taken: the game is ended below
                elif kind in ("capture", "reach"):
                    fill_screen()
                    shot = os.path.join(shots if kind == "capture" else folder, step[1] + ".png")
                    reach(name, step[1], shot, references, xenv)
        finally:
            stop(game_process)
    finally:
        stop(server)
        shutil.rmtree(folder, ignore_errors=True)


def reach(name, screen, shot, references, xenv):
    """Takes screenshots into SHOT until one shows SCREEN; ends the script when none does within
    REACH_SECONDS (the steps before it went astray)."""
    deadline = time.monotonic() + REACH_SECONDS
    while True:
        taken = subprocess.run(["import", "-window", "root", shot], env=xenv, check=False).returncode == 0
        small = thumbnail(shot) if taken else None
        if small is not None and shows(small, screen, references):
            return
        if time.monotonic() > deadline:
            if small is None:
                sys.exit("screens.py: %s: no screenshot of the window could be taken for %s" % (name, screen))
            distance, nearest = nearest_screen(small, references)[0]
            sys.exit("screens.py: %s: the window did not reach %s within %d s: its screenshot lies %.2f from that "
                     "screen's headless frame and %.2f from %s's (%s)" %
                     (name, screen, REACH_SECONDS, difference(small, references[screen]), distance, nearest, shot))
        time.sleep(0.3)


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
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "previews", "screens"))
    args = parser.parse_args()
    game = os.path.join(os.path.abspath(args.build), "furrowdale")
    if not os.path.exists(game):
        sys.exit("screens.py: no %s (build it: bash tools/build.sh release furrowdale)" % game)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    if args.xvfb:
        subprocess.run(["bash", os.path.join(ROOT, "tools", "deps.sh"), "xvfb", "xdotool", "imagemagick"], check=True)
        os.makedirs(os.path.join(out, "xvfb"), exist_ok=True)
    for index, (name, run) in enumerate(RUNS.items()):
        if args.only and name != args.only:
            continue
        display = ":%d" % (int(args.display.lstrip(":")) + index)
        frames = tempfile.mkdtemp(prefix="previews-frames-")
        try:
            headless(game, name, run, out, frames)
            print("screens.py: %s: headless captures in %s" % (name, out))
            if args.xvfb:
                xvfb(game, name, run, out, frames, display)
                print("screens.py: %s: window screenshots in %s" % (name, os.path.join(out, "xvfb")))
        finally:
            shutil.rmtree(frames, ignore_errors=True)


if __name__ == "__main__":
    main()
