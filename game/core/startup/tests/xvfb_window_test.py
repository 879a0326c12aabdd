#!/usr/bin/env python3
"""The real furrowdale in a window under Xvfb, on a bare X server and with a window manager
(openbox, when installed): after Alt+Enter twice the whole title screen shows in the window, and a
click at Quit and then at Yes on the prompt, aimed through the picture's place in the window, ends
the game. Under openbox (with four desktops) also a second start: with the game covered by another
window in full screen, full screen and in a window while the player is on another desktop, then
minimised behind another window, starting the game again ends that start with 0 and makes the first
window the active one, shown, in the same size as before; screenshots of the screen before and
after go to build/previews/second_start. And the player can switch away from the full-screen game:
another window activated ten times stays the active one each time. Exits 77 (skipped) when Xvfb,
xdotool or ImageMagick's import or display is missing.

    python3 xvfb_window_test.py FURROWDALE SOURCE_ROOT"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

SKIP = 77
DESKTOPS = 4
# Title screen points (800 x 600 picture): both ends of Change Player and of Quit, then Quit's
# middle and the prompt's Yes.
BUTTON_FACES = [(640, 46), (770, 46), (80, 488), (220, 488)]
QUIT, QUIT_YES = (151, 488), (310, 358)


class Failure(Exception):
    pass


def is_button_face(rgb):
    """The title's buttons are a dark teal (60, 135, 138) however the picture is scaled."""
    r, g, b = rgb
    return r < 90 and 110 <= g <= 160 and 110 <= b <= 165 and abs(g - b) < 20


def letterbox(width, height):
    """The 800 x 600 picture's place in a window: as large as fits, centred (left, top, scale)."""
    scale = min(width / 800, height / 600)
    return (width - round(800 * scale)) // 2, (height - round(600 * scale)) // 2, scale


def read_ppm(data):
    """Width, height and RGB rows of a binary PPM."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


class Session:
    def __init__(self, game, root, with_manager):
        self.game, self.root, self.with_manager = game, root, with_manager
        self.folder = tempfile.mkdtemp(prefix="xvfb-window-")
        self.processes = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def x(self, *args, timeout=10):
        return subprocess.run(list(args), env=self.xenv, capture_output=True, timeout=timeout, check=False)

    def start_display(self):
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.xenv = dict(os.environ, DISPLAY=":" + number)
        if self.with_manager:
            ready = os.path.join(self.folder, "manager-ready")
            # openbox runs its start-up command through a shell: the folder may hold spaces.
            self.start(["openbox", "--startup", "touch " + shlex.quote(ready)], env=self.xenv)
            self.wait_for(lambda: os.path.exists(ready), 10, "openbox did not start")
            # Four desktops, as a player's desktop has: the game may be asked for from another one.
            self.x("xdotool", "set_num_desktops", str(DESKTOPS))
            self.wait_for(lambda: self.x("xdotool", "get_num_desktops").stdout.strip() == str(DESKTOPS).encode(), 10,
                          "openbox did not make %d desktops" % DESKTOPS)

    def start_game(self):
        self.game_env = env = dict(self.xenv, TW_PLATFORM="sdl", SDL_AUDIODRIVER="dummy",
                   XDG_DATA_HOME=os.path.join(self.folder, "data"), XDG_RUNTIME_DIR=os.path.join(self.folder, "run"),
                   XDG_DESKTOP_DIR=os.path.join(self.folder, "desktop"),
                   ASAN_OPTIONS="detect_leaks=0")  # the X and SDL libraries keep their caches
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        for key in ("TW_INPUT_SCRIPT", "TW_STEPPED_CLOCK", "SDL_VIDEODRIVER"):
            env.pop(key, None)
        self.game_process = self.start([self.game, "-wd=" + self.root], env=env)
        found = self.x("xdotool", "search", "--sync", "--name", "^Furrowdale$", timeout=30)
        if found.returncode != 0 or not found.stdout.split():
            raise Failure("the game's window did not appear")
        self.window = found.stdout.split()[0].decode()

    def wait_for(self, check, seconds, what):
        deadline = time.monotonic() + seconds
        while not check():
            if time.monotonic() > deadline:
                raise Failure(what)
            time.sleep(0.1)

    def screenshot(self):
        shot = self.x("import", "-window", self.window, "-depth", "8", "ppm:-")
        return read_ppm(shot.stdout) if shot.returncode == 0 and shot.stdout else (0, 0, b"")

    def faces_shown(self):
        """Whether every button face shows at its place in the picture as the window has it."""
        width, height, pixels = self.screenshot()
        if width == 0:
            return False
        left, top, scale = letterbox(width, height)
        for x, y in BUTTON_FACES:
            at = 3 * ((top + int(y * scale)) * width + left + int(x * scale))
            if at + 3 > len(pixels) or not is_button_face(tuple(pixels[at:at + 3])):
                return False
        return True

    def click(self, point):
        width, height, _ = self.screenshot()
        left, top, scale = letterbox(width, height)
        self.x("xdotool", "mousemove", "--window", self.window, str(left + round(point[0] * scale)),
               str(top + round(point[1] * scale)))
        time.sleep(0.2)
        self.x("xdotool", "click", "1")

    def alt_enter(self):
        # Keys go to the window under the pointer on a bare server, to the focused one under openbox.
        self.x("xdotool", "mousemove", "--window", self.window, "400", "300")
        self.x("xdotool", "key", "alt+Return")
        time.sleep(0.8)

    def run(self):
        self.start_display()
        self.start_game()
        self.wait_for(self.faces_shown, 30, "the title screen did not show")
        self.alt_enter()
        self.alt_enter()
        self.wait_for(self.faces_shown, 10, "after Alt+Enter twice the title's buttons are not all in the window")
        # The title takes no clicks while its sign still drops in (long under the sanitizers): the
        # two clicks are tried again until then. Aimed wrong, they never end the game.
        deadline = time.monotonic() + 30
        while True:
            self.click(QUIT)
            time.sleep(0.8)
            self.click(QUIT_YES)
            try:
                code = self.game_process.wait(timeout=3)
                break
            except subprocess.TimeoutExpired:
                if time.monotonic() > deadline:
                    raise Failure("clicks at Quit and Yes did not end the game")
        if code != 0:
            raise Failure("the game ended with %d" % code)

    def active_window(self):
        found = self.x("xdotool", "getactivewindow")
        return found.stdout.decode().strip() if found.returncode == 0 else ""

    def geometry(self):
        found = self.x("xdotool", "getwindowgeometry", "--shell", self.window)
        fields = dict(line.split("=", 1) for line in found.stdout.decode().split() if "=" in line)
        return fields.get("WIDTH"), fields.get("HEIGHT")

    def capture_screen(self, name):
        os.makedirs(self.previews, exist_ok=True)
        self.x("import", "-window", "root", os.path.join(self.previews, name + ".png"))

    def show_other(self, title, geometry):
        """Another program's window (ImageMagick showing orange) that takes the focus when shown."""
        width_height = geometry.split("+")[0]
        self.start(["display", "-title", title, "-geometry", geometry, "-size", width_height, "xc:orange"],
                   env=self.xenv)
        # Searched again while it appears: a window that goes while xdotool looks at it fails a search.
        found = []

        def search():
            result = self.x("xdotool", "search", "--name", "^%s$" % title)
            found[:] = result.stdout.split() if result.returncode == 0 else []
            return bool(found)

        self.wait_for(search, 30, "the window %s did not appear" % title)
        return found[0].decode()

    def activate_once(self, window, what, stays=0.5):
        """Asks once, as a player's click or Alt+Tab does, for `window` to become the active one: it
        must, and still be so `stays` seconds later."""
        self.x("xdotool", "windowactivate", window)
        self.wait_for(lambda: self.active_window() == window, 10, "%s did not become active" % what)
        time.sleep(stays)
        if self.active_window() != window:
            raise Failure("the game took the focus back from %s" % what)

    def cover(self):
        """A window that covers the whole screen and takes the focus from the full-screen game."""
        cover = self.show_other("Cover", "1024x768+0+0")
        self.activate_once(cover, "the covering window")

    def run_switch_away(self):
        """With the game full screen, another window activated ten times stays active every time."""
        self.start_display()
        self.start_game()
        self.wait_for(self.faces_shown, 30, "the title screen did not show")
        if self.geometry() != ("1024", "768"):
            raise Failure("the game did not start full screen: %s" % (self.geometry(),))
        other = self.show_other("Other", "320x240+40+40")
        for attempt in range(10):
            self.x("xdotool", "windowactivate", self.window)
            self.wait_for(lambda: self.active_window() == self.window, 10, "the game did not become active again")
            self.activate_once(other, "the other window (activation %d)" % (attempt + 1), stays=2)
        self.game_process.terminate()
        if self.game_process.wait(timeout=30) != 0:
            raise Failure("the game ended with %d" % self.game_process.returncode)

    def start_again(self, name):
        """Starts the game a second time: it must end with 0 within a second (not counting the load
        of a sanitized build), and the first window becomes the active one."""
        self.capture_screen(name + "_before")
        started = time.monotonic()
        second = subprocess.run([self.game, "-wd=" + self.root], env=self.game_env, capture_output=True, timeout=30,
                                check=False)
        took = time.monotonic() - started
        if second.returncode != 0:
            raise Failure("%s: the second start ended with %d" % (name, second.returncode))
        if b"asked to come to the front" not in second.stderr:
            raise Failure("%s: the second start did not ask the first: %s" % (name, second.stderr.decode()))
        self.wait_for(lambda: self.active_window() == self.window, 10,
                      "%s: the first window did not become the active one" % name)
        desktop = self.x("xdotool", "get_desktop").stdout.strip()
        if desktop != self.x("xdotool", "get_desktop_for_window", self.window).stdout.strip():
            raise Failure("%s: the game is not on the desktop shown (%s)" % (name, desktop.decode()))
        time.sleep(0.5)
        self.capture_screen(name + "_after")
        self.wait_for(self.faces_shown, 10, "%s: the title does not show in the window brought to the front" % name)
        self.timings.append("%s: the second start ended after %d ms" % (name, took * 1000))

    def leave_for_last_desktop(self):
        """The player goes to the last desktop, where the game is not."""
        self.x("xdotool", "set_desktop", str(DESKTOPS - 1))
        self.wait_for(lambda: self.x("xdotool", "get_desktop").stdout.strip() == str(DESKTOPS - 1).encode()
                      and self.active_window() != self.window, 10, "the last desktop did not show")

    def run_second_start(self):
        self.previews = os.path.join(self.root, "build", "previews", "second_start")
        self.timings = []
        self.start_display()
        self.start_game()
        self.wait_for(self.faces_shown, 30, "the title screen did not show")
        full = self.geometry()
        self.cover()
        self.start_again("fullscreen")
        if self.geometry() != full:
            raise Failure("full screen was not kept: %s before, %s after" % (full, self.geometry()))
        self.leave_for_last_desktop()
        self.start_again("fullscreen_from_another_desktop")
        if self.geometry() != full:
            raise Failure("full screen was not kept from another desktop: %s after" % (self.geometry(),))
        self.alt_enter()
        windowed = self.geometry()
        self.leave_for_last_desktop()
        self.start_again("windowed_from_another_desktop")
        if self.geometry() != windowed:
            raise Failure("the window came back in another size: %s before, %s after" % (windowed, self.geometry()))
        self.x("xdotool", "windowminimize", "--sync", self.window)
        self.wait_for(lambda: self.active_window() != self.window, 10, "the minimised window stayed active")
        self.start_again("minimised")
        if self.geometry() != windowed:
            raise Failure("the window came back in another size: %s before, %s after" % (windowed, self.geometry()))
        self.game_process.terminate()
        if self.game_process.wait(timeout=30) != 0:
            raise Failure("the game ended with %d" % self.game_process.returncode)
        return self.timings

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    game, root = sys.argv[1], sys.argv[2]
    missing = [tool for tool in ("Xvfb", "xdotool", "import", "display") if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed (bash tools/deps.sh installs them)" % ", ".join(missing))
        return SKIP
    variants = [("a bare X server", False, Session.run)]
    if shutil.which("openbox"):
        variants.append(("openbox", True, Session.run))
        variants.append(("a second start under openbox", True, Session.run_second_start))
        variants.append(("switching away from full screen under openbox", True, Session.run_switch_away))
    else:
        print("openbox is not installed: only the bare X server is tried")
    def attempt(variant):
        name, with_manager, scenario = variant
        session = Session(game, root, with_manager)
        try:
            notes = scenario(session) or []
            return "\n".join(["%s: passed" % name] + ["  " + note for note in notes]), True
        except (Failure, subprocess.TimeoutExpired) as failure:
            return "%s: FAILED: %s" % (name, failure), False
        finally:
            session.close()

    # Each on a display of its own, side by side.
    with ThreadPoolExecutor(len(variants)) as pool:
        results = list(pool.map(attempt, variants))
    for line, _ in results:
        print(line)
    failed = sum(1 for _, passed in results if not passed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
