# The whiteboard between weeks: its two boards (the start-of-week board with the 52-week calendar
# grid, the end-of-week board), the eraser wipe, its buttons, badges, dollar signs and arrow, the
# calendar's hand-drawn marks, and the scripts scripts/progress.lua, scripts/replayprompt.lua and
# scripts/savefailed.lua.
import math
from PIL import Image
from twassets.draw import Canvas, PALETTE, rgba, shade
from twassets.png import save_png
from twassets.text import write_text
from gen_ui import pill_button

INK = rgba(PALETTE["ink"])
WHITE = rgba(PALETTE["white"])
BOARD = (247, 249, 250, 255)
FRAME = rgba((168, 172, 178))
FRAME_DARK = rgba((112, 116, 124))
MARKER_BLUE = rgba((40, 70, 210))
MARKER_RED = rgba((214, 52, 60))
MARKER_GREEN = rgba((38, 150, 70))
GRID = rgba((150, 170, 210))
GOLD = rgba(PALETTE["gold"])

BOARD_W, BOARD_H = 701, 453      # the boards, centred at (350.5, 226.5): window pixels
WIPE_W, WIPE_H = 730, 477        # the wipe frames, centred at (365, 238.5)
SEASONS = ["Spring", "Summer", "Fall", "Winter"]
SEASON_TINTS = [(236, 248, 232), (255, 246, 220), (252, 236, 222), (232, 240, 252)]


def cell_rect(i):
    """The calendar's hit rectangle of week cell i, right and bottom exclusive."""
    c, r = i % 13, i // 13
    return (78 + 38 * c, 51 + 72 * r, 116 + 38 * c, 123 + 72 * r)


# The game draws week i's mark centred on this point and its takings centred 2 pixels below it.
def cell_centre(i):
    return 97 + 37.9167 * (i % 13), 87 + 71.6667 * (i // 13)


# A drawn cell reaches from 36 above its mark's centre to 22 below it: the four season rows stand
# apart, and the bottom row ends above the "Furrowdale News" heading (centred at y 336).
CELL_ABOVE, CELL_BELOW = 36, 22


def drawn_cell(i):
    left, _, right, _ = cell_rect(i)
    y = cell_centre(i)[1]
    return left, round(y - CELL_ABOVE), right, round(y + CELL_BELOW)


def whiteboard(c, w, h, inset=0):
    c.rect((inset, inset, w - inset, h - inset), FRAME_DARK, radius=10)
    c.rect((inset + 4, inset + 4, w - inset - 4, h - inset - 4), FRAME, radius=8)
    c.rect((inset + 12, inset + 12, w - inset - 12, h - inset - 12), BOARD, radius=4)
    # A marker tray along the bottom edge.
    c.rect((w // 2 - 120, h - inset - 10, w // 2 + 120, h - inset), FRAME_DARK, radius=3)


def start_board():
    c = Canvas(BOARD_W, BOARD_H)
    whiteboard(c, BOARD_W, BOARD_H)
    # The week's title is written in white: a marker-blue banner carries it.
    c.rect((90, 14, 510, 46), rgba((70, 96, 200)), radius=12)
    for r in range(4):
        left, top, _, bottom = drawn_cell(r * 13)
        right = drawn_cell(r * 13 + 12)[2]
        c.rect((left, top, right, bottom), rgba(SEASON_TINTS[r]))
        c.text((left - 32, (top + bottom) // 2), SEASONS[r][:3], 15, MARKER_BLUE)
    for i in range(52):
        l, t, r, b = drawn_cell(i)
        c.rect((l, t, r, b), None, outline=GRID, width=1.5)
        c.text((l + 6, t + 7), "%d" % (i + 1), 9, rgba((120, 136, 180)))
    # The goals of the week, written beside the calendar.
    c.text((632, 62), "Goal", 22, MARKER_GREEN)
    c.text((634, 190), "Expert", 22, MARKER_RED)
    c.line([(590, 120), (676, 120)], GRID, width=2)
    c.line([(590, 248), (676, 248)], GRID, width=2)
    return c.image()


def end_board():
    c = Canvas(BOARD_W, BOARD_H)
    whiteboard(c, BOARD_W, BOARD_H)
    # The tally row: three chalk boxes under the column labels.
    for x in [185, 335, 490]:
        c.rect((x - 68, 138, x + 68, 238), None, outline=GRID, width=2, radius=10)
    # The statistics table.
    c.line([(50, 305), (620, 305)], GRID, width=2)
    c.line([(295, 310), (295, 388)], GRID, width=2)
    c.line([(50, 392), (620, 392)], GRID, width=2)
    return c.image()


def eraser(c, x, y):
    c.rect((x - 26, y - 52, x + 26, y + 52), rgba((70, 60, 150)), radius=8)
    c.rect((x - 26, y + 30, x + 26, y + 52), rgba((220, 220, 226)), radius=6)
    c.rect((x - 20, y - 44, x + 20, y + 20), rgba((110, 96, 200)), radius=6)


def wipe_frame(k):
    """Frame k of 1..6: the clean board grows from the left behind the eraser, over the capture."""
    w, h = WIPE_W, WIPE_H
    full = Canvas(w, h)
    whiteboard(full, w, h)
    clean = full.image()
    edge = int(w * k / 6.0)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if edge > 0:
        out.paste(clean.crop((0, 0, edge, h)), (0, 0))
    c = Canvas(w, h)
    if k < 6:
        # A few swipes of haze just ahead of the eraser.
        for i in range(5):
            y = 60 + i * 85
            c.line([(edge, y), (min(w - 14, edge + 30), y + 40)], rgba((220, 224, 230), 160), width=10)
        eraser(c, max(40, min(w - 40, edge)), h // 2 + (k % 2) * 40 - 20)
    top = c.image()
    out.alpha_composite(top)
    return out


def badge(colour, rim, star=False):
    size = 112
    c = Canvas(size, size)
    c.ellipse((4, 6, size - 4, size - 2), rgba(PALETTE["shadow"], 60))
    c.ellipse((3, 3, size - 5, size - 5), rgba(colour), outline=rgba(rim), width=4)
    c.ellipse((14, 14, size - 16, size - 16), None, outline=rgba(shade(colour, 1.4)), width=3)
    if star:
        cx, cy, outer, inner = size / 2 - 1, size / 2 - 1, 48, 20
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rad = outer if i % 2 == 0 else inner
            pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
        c.polygon(pts, rgba(shade(colour, 1.25), 120))
    return c.image()


def dollar_sign(tilt):
    c = Canvas(44, 52)
    c.ellipse((2, 4, 42, 50), rgba((190, 240, 180), 200))
    c.text((22, 27), "$", 38, MARKER_GREEN)
    return c.image().rotate(tilt, resample=Image.BICUBIC)


def arrow(landed):
    w, h = 150, 60
    c = Canvas(w, h)
    shaft_end = w - 30
    if landed:
        # The game draws the landed arrow centred on the goal badge's upper-left rim: the head is
        # buried there, and the shaft stays off the goal's amount written across the badge.
        shaft_end = w // 2 + 2
    c.line([(8, 30), (shaft_end, 30)], rgba(PALETTE["wood"]), width=6)
    # Fletching at the tail.
    for dy in (-1, 1):
        c.polygon([(6, 30), (26, 30), (14, 30 + dy * 16), (0, 30 + dy * 16)], MARKER_RED)
    if landed:
        # The head is buried in the badge; a small quiver line shows the hit.
        c.line([(shaft_end - 6, 20), (shaft_end, 14)], INK, width=2)
        c.line([(shaft_end - 6, 40), (shaft_end, 46)], INK, width=2)
    else:
        c.polygon([(shaft_end - 4, 16), (w - 4, 30), (shaft_end - 4, 44)], rgba((130, 136, 148)), outline=INK,
                  width=1.5)
    # The arrow flies down and to the right: tilt it along its path.
    angle = -math.degrees(math.atan2(150 - 72, 145 + 167))
    return c.image().rotate(angle, resample=Image.BICUBIC, expand=True)


# -- calendar marks: hand-drawn strokes shown part by part ------------------------------------------
# A mark's picture is centred on its cell's point, 36 pixels below the drawn cell's top; a passed or
# expert week's takings are written across the middle (about 30 to 46 down the picture), so the
# check and the star stand in the cell's upper part, clear of the figure.

MARK_W, MARK_H = 36, 70
TOP = MARK_H // 2 - CELL_ABOVE   # the drawn cell's top in the picture


def stroke_prefix(points, fraction):
    """The first fraction of a polyline, by length."""
    lengths = [math.dist(points[i], points[i + 1]) for i in range(len(points) - 1)]
    total = sum(lengths)
    want = total * fraction
    out = [points[0]]
    for (a, b), seg in zip(zip(points, points[1:]), lengths):
        if want >= seg:
            out.append(b)
            want -= seg
            continue
        t = want / seg if seg else 0
        out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        break
    return out


def mark(points, fraction, colour, width=3.5):
    c = Canvas(MARK_W, MARK_H)
    part = stroke_prefix(points, fraction)
    if len(part) >= 2:
        c.line(part, colour, width=width)
    return c.image()


def circle_points():
    # Round the whole drawn cell, as a pen circles a date.
    cx, cy = MARK_W / 2, TOP + (CELL_ABOVE + CELL_BELOW) / 2
    rx, ry = 15.5, (CELL_ABOVE + CELL_BELOW) / 2 - 2
    return [(cx + rx * math.cos(-2.0 + a / 40 * 2.15 * math.pi), cy + ry * math.sin(-2.0 + a / 40 * 2.15 * math.pi))
            for a in range(41)]


def check_points():
    return [(9, TOP + 17), (15, TOP + 24), (28, TOP + 5)]


def star_points():
    cx, cy, outer, inner = MARK_W / 2 + 2, TOP + 15, 11, 4.5   # clear of the week number top left
    pts = []
    for i in range(11):
        a = -math.pi / 2 + i * math.pi / 5
        rad = outer if i % 2 == 0 else inner
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    return pts


def failed_cross():
    c = Canvas(MARK_W, MARK_H)
    top, bottom = TOP + 10, TOP + CELL_ABOVE + CELL_BELOW - 8
    c.line([(8, top), (28, bottom)], MARKER_RED, width=3.5)
    c.line([(28, top), (8, bottom)], MARKER_RED, width=3.5)
    return c.image()


def highlight():
    # Drawn 5 pixels above the cell's point: the drawn cell is rows 6 to 64 of it.
    c = Canvas(40, 74)
    top = 74 // 2 + 5 - CELL_ABOVE
    c.rect((1, top, 39, top + CELL_ABOVE + CELL_BELOW), rgba(PALETTE["gold"], 90), radius=5,
           outline=rgba(PALETTE["gold"], 220), width=2)
    return c.image()


def calendar():
    for i in range(4):
        save_png("calendar/circle%d.png" % i, mark(circle_points(), (i + 1) / 4.0, MARKER_BLUE))
    for i in range(3):
        save_png("calendar/checkmark%d.png" % i, mark(check_points(), (i + 1) / 3.0, MARKER_GREEN, width=4))
    for i in range(6):
        save_png("calendar/star%d.png" % i, mark(star_points(), (i + 1) / 6.0, rgba((224, 160, 20)), width=3))
    save_png("calendar/failed4.png", failed_cross())
    save_png("calendar/calendarhighlight.png", highlight())


def boards():
    save_png("backgrounds/sow.png", start_board())
    save_png("backgrounds/eow.png", end_board())
    for k in range(1, 7):
        save_png("whiteboard/wipe%d.png" % k, wipe_frame(k))
    save_png("backgrounds/eow_normal.png", badge((120, 200, 120), (40, 120, 60)))
    save_png("backgrounds/eow_expert.png", badge((250, 210, 90), (190, 120, 20), star=True))
    for k, tilt in enumerate([12, -8, 6, -14]):
        save_png("backgrounds/dollarsign%d.png" % (k + 1), dollar_sign(tilt))
    save_png("backgrounds/arrow1.png", arrow(False))
    save_png("backgrounds/arrow2.png", arrow(True))
    blue = PALETTE["teal"]
    save_png("buttons/continue2_n.png", board_button(shade(blue, 1.25), PALETTE["teal_dark"]))
    save_png("buttons/continue2_m.png", board_button(shade(blue, 1.45), blue, glow=True))
    save_png("buttons/continue2_d.png", board_button(PALETTE["teal_dark"], shade(PALETTE["teal_dark"], 0.8),
                                                     pressed=True))


# The boards' buttons stand at fixed points near the board's sides (the start-of-week Continue 65
# pixels from its inner right edge), and the game writes their labels 4 right of and 5 above the
# point: a pill 112 wide keeps clear of the frame, and it sits that far right and up in its picture
# so the label lands in its middle.
BOARD_BUTTON_W, BOARD_BUTTON_H = 112, 40
LABEL_SHIFT = (4, -5)


def board_button(top, bottom, glow=False, pressed=False):
    pill = pill_button(BOARD_BUTTON_W, BOARD_BUTTON_H, top, bottom, INK, glow=glow, pressed=pressed)
    pic = Image.new("RGBA", (BOARD_BUTTON_W + 2 * LABEL_SHIFT[0], BOARD_BUTTON_H - 2 * LABEL_SHIFT[1]), (0, 0, 0, 0))
    pic.alpha_composite(pill, (2 * LABEL_SHIFT[0], 0))
    return pic


PROGRESS_LUA = """\
-- The board between weeks: DisplayDialog { 'scripts/progress.lua', pass=..., msg=..., skipend=..., ... }
-- opens it. The window reads pass, msg and skipend; it runs the week changes itself and asks
-- ReplayPrompt before replaying an earlier week.

-- Asks before an earlier week is played again; a No or a close drops the replay first.
function ReplayPrompt()
    DoModal("scripts/replayprompt.lua")
end

-- A week that could not be saved: try again, or play on without saving. title, when given, is the
-- label of the prompt's own title.
function SaveFailedPrompt(body, title)
    DisplayDialog { 'scripts/savefailed.lua', body = body, title = title }
end

MakeDialog {
    ProgressWindow { name = "progress", x = 35, y = 61, w = 730, h = 477,
        pass = gDialogTable.pass, msg = gDialogTable.msg, skipend = gDialogTable.skipend },
}
"""

REPLAY_PROMPT_LUA = """\
-- The replay question of the progress board: Yes replays the chosen week; No and a close tell
-- the board to drop the replay before the prompt goes.
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }

local function Decline()
    if SendProgressMessage then
        SendProgressMessage("cancelreplay")
    end
    CloseWindow("no")
end

MakeDialog {
    Window { name = "replayframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "replayback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "replaytitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "replaytitle" },
        Text { name = "replaybody", x = 30, y = 66, w = 360, h = 70, flags = kHAlignCenter + kVAlignCenter, font = body, label = "replaybody" },
        Button { name = "yes", x = 45, y = 150, graphics = graphics, default = true, sound = "audio/sfx/click1.ogg",
            command = function() CloseWindow("yes") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "yes" } },
        Button { name = "no", x = 225, y = 150, graphics = graphics, sound = "audio/sfx/click1.ogg",
            command = Decline,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "no" } },
    },
}
"""

SAVE_FAILED_LUA = """\
-- A week the board could not save: Try Again saves it again, Play On Unsaved goes on to the next
-- week saving nothing more of this story; a close leaves the board, whose continue tries again.
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }

local function Answer(message)
    if SendProgressMessage then
        SendProgressMessage(message)
    end
    CloseWindow(nil)
end

MakeDialog {
    Window { name = "savefailedframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "savefailedback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "savefailedtitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = gDialogTable.title or "savefailed" },
        Text { name = "savefailedbody", x = 30, y = 62, w = 360, h = 92, flags = kHAlignCenter + kVAlignCenter, font = body,
            label = gDialogTable.body or "" },
        Button { name = "tryagain", x = 45, y = 158, graphics = graphics, default = true, sound = "audio/sfx/click1.ogg",
            command = function() Answer("trysaveagain") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "trysaveagain" } },
        Button { name = "playon", x = 225, y = 158, graphics = graphics, sound = "audio/sfx/click1.ogg",
            command = function() Answer("playonunsaved") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "playonunsaved" } },
    },
}
"""


def scripts():
    write_text("scripts/progress.lua", PROGRESS_LUA)
    write_text("scripts/replayprompt.lua", REPLAY_PROMPT_LUA)
    write_text("scripts/savefailed.lua", SAVE_FAILED_LUA)


def main():
    boards()
    calendar()
    scripts()


if __name__ == "__main__":
    main()
