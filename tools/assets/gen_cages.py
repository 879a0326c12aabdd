# Cages and pens: the ten enclosures with their auras, front layers, dirt and clean-bedding layers,
# the status icons, the feeder and bowl gauges, and the way maps the walking pets move on.
# Every cage is drawn in the floor's isometric directions (a step of 50 across is 17 down) around
# the places the game gives its pets, measured from the picture's top-left corner.
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageOps

from figures import pets
from twassets.draw import Canvas, PALETTE, emoji, rgba, shade
from twassets.paths import asset_path
from twassets.png import save_png

INK = rgba(PALETTE["ink"])
S = 17.0 / 50.0
WOOD, WOOD_DARK, WOOD_LIGHT = PALETTE["wood"], PALETTE["wood_dark"], PALETTE["wood_light"]
TEAL = PALETTE["teal"]
GLASS_EDGE = rgba((70, 110, 124))


def add(*points):
    return (sum(p[0] for p in points), sum(p[1] for p in points))


def up(p, h):
    return (p[0], p[1] - h)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


class Floor:
    """A floor parallelogram by its back corner T: R lies `p` pixels right along the floor's y
    direction, L `q` pixels left along its x direction, B is the front corner."""

    def __init__(self, top, p, q):
        self.T = top
        self.R = add(top, (p, p * S))
        self.L = add(top, (-q, q * S))
        self.B = add(self.R, (-q, q * S))

    def at(self, u, v):
        """The point u of the way toward R and v toward L."""
        return add(self.T, ((self.R[0] - self.T[0]) * u + (self.L[0] - self.T[0]) * v,
                            (self.R[1] - self.T[1]) * u + (self.L[1] - self.T[1]) * v))

    def quad(self, inset=0.0):
        return [self.at(inset, inset), self.at(1 - inset, inset), self.at(1 - inset, 1 - inset),
                self.at(inset, 1 - inset)]


def wall(c, a, b, height, colour, outline=True):
    c.polygon([a, b, up(b, height), up(a, height)], rgba(colour), outline=INK if outline else None, width=1.2)


def glow(picture, grow=9, blur=4):
    """The aura: a soft white rim round the picture's silhouette (bars and glass count as solid), for
    the game to tint; clear inside, so nothing glows through the gaps between the bars."""
    a = picture.getchannel("A").point(lambda v: 255 if v > 24 else 0)
    closed = a.filter(ImageFilter.MaxFilter(11))
    closed = ImageOps.expand(closed, 1, fill=0)
    ImageDraw.floodfill(closed, (0, 0), 128)
    solid = closed.point(lambda v: 0 if v == 128 else 255).crop((1, 1, a.width + 1, a.height + 1))
    solid = solid.filter(ImageFilter.MinFilter(11))
    outer = solid.filter(ImageFilter.MaxFilter(grow)).filter(ImageFilter.GaussianBlur(blur))
    inner = solid.filter(ImageFilter.MinFilter(5)).filter(ImageFilter.GaussianBlur(1))
    out = Image.new("RGBA", picture.size, (255, 255, 255, 0))
    out.putalpha(ImageChops.subtract(outer, inner))
    return out


def speckles(c, quad, colours, count, size, seed):
    """Bits scattered over a floor quad (a fixed pseudo-random walk: the same every run)."""
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = quad
    state = seed
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        u = (state % 1000) / 1000.0
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        v = (state % 1000) / 1000.0
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        colour = colours[state % len(colours)]
        a = lerp((x0, y0), (x1, y1), u)
        b = lerp((x3, y3), (x2, y2), u)
        x, y = lerp(a, b, v)
        r = size * (0.6 + 0.8 * ((state >> 8) % 100) / 100.0)
        c.ellipse((x - r, y - r * 0.6, x + r, y + r * 0.6), colour)


# -- fish tanks -----------------------------------------------------------------------------------
class Tank:
    """A glass box: its front corner F on the floor, a left face `left` pixels wide, a right face
    `right` pixels wide (the pets' swim lines run along it) and `height` tall."""

    def __init__(self, size, front, left, right, height):
        self.size = size
        self.F = front
        self.L = add(front, (-left, -left * S))
        self.R = add(front, (right, -right * S))
        self.K = add(self.L, (right, -right * S))   # the back corner
        self.h = height

    def faces(self, h):
        F, L, R = self.F, self.L, self.R
        return [L, F, up(F, h), up(L, h)], [F, R, up(R, h), up(F, h)]

    def top(self, h):
        return [up(self.F, h), up(self.R, h), up(self.K, h), up(self.L, h)]


TANK_THEMES = {
    "fishtank": {"water": (110, 190, 226), "deep": (70, 150, 200), "sand": (226, 206, 160),
                 "plants": [(70, 170, 90), (120, 196, 80)], "trim": TEAL},
    "fishtankexotic": {"water": (84, 150, 214), "deep": (50, 100, 170), "sand": (236, 188, 196),
                       "plants": [(236, 110, 120), (250, 170, 90)], "trim": PALETTE["berry"]},
    "ultra_tank": {"water": (104, 196, 220), "deep": (60, 140, 196), "sand": (230, 212, 170),
                   "plants": [(70, 170, 90), (236, 120, 130), (120, 196, 80)], "trim": PALETTE["gold"]},
}

# The long face holds the swim lines with the fish's width to spare on both ends: a small tank
# stands on two cells along the left wall, the ultra tank on four.
TANKS = {
    "fishtank": Tank((138, 130), (34, 128), 34, 100, 88),
    "fishtankexotic": Tank((138, 130), (34, 128), 34, 100, 88),
    "ultra_tank": Tank((254, 158), (36, 156), 36, 214, 80),
}


def tank_body(name):
    t, theme = TANKS[name], TANK_THEMES[name]
    c = Canvas(*t.size)
    sand = 6
    left, right = t.faces(t.h - 6)
    # The water's far side filling the outline, back walls, the sand bed, then the water seen
    # through the front glass over them.
    c.polygon([t.L, t.F, t.R, up(t.R, t.h), up(t.K, t.h), up(t.L, t.h)], rgba(shade(theme["deep"], 0.8)))
    c.polygon([t.L, t.K, up(t.K, t.h), up(t.L, t.h)], rgba(shade(theme["deep"], 0.9)))
    c.polygon([t.K, t.R, up(t.R, t.h), up(t.K, t.h)], rgba(theme["deep"]))
    c.polygon([t.L, t.F, up(t.F, sand), up(t.L, sand)], rgba(shade(theme["sand"], 0.85)))
    c.polygon([t.F, t.R, up(t.R, sand), up(t.F, sand)], rgba(theme["sand"]))
    c.polygon([up(t.L, sand), up(t.F, sand), up(t.R, sand), up(t.K, sand)], rgba(shade(theme["sand"], 1.1)))
    # Weeds and stones along the two back walls, standing in the sand.
    count = 9 if name == "ultra_tank" else 5
    for k in range(count):
        u = (k + 0.5) / count
        span = (t.K[0] - t.L[0]) / (t.R[0] - t.L[0])
        base = up(lerp(t.L, t.K, u / span) if u < span else lerp(t.K, t.R, (u - span) / (1 - span)), sand + 2)
        x, y = base
        tall = min(t.h - 24, 26 + (k * 13) % 22)
        colour = theme["plants"][k % len(theme["plants"])]
        for d in (-3, 0, 3):
            c.line([(x + d, y), (x + d * 2 + 3, y - tall * 0.5), (x + d, y - tall)], rgba(colour), 2.2)
        c.ellipse((x + 4, y - 3, x + 12, y + 3), rgba((150, 146, 140)), outline=INK, width=0.6)
    water = Canvas(*t.size)
    water.polygon(left, rgba(theme["water"], 110))
    water.polygon(right, rgba(shade(theme["water"], 1.08), 96))
    body = c.image()
    body.alpha_composite(water.image())
    c = None
    bubbles = Canvas(*t.size)
    for k, (dx, dy) in enumerate([(0.3, 30), (0.5, 48), (0.72, 36)]):
        x, y = lerp(t.F, t.R, dx)
        y -= dy
        bubbles.ellipse((x - 2, y - 2, x + 2, y + 2), None, outline=rgba((255, 255, 255), 190), width=0.8)
    body.alpha_composite(bubbles.image())
    return body


def tank_front(name):
    """Glass edges, the water line and streaks of shine: drawn over the fish."""
    t, theme = TANKS[name], TANK_THEMES[name]
    c = Canvas(*t.size)
    c.polygon(t.top(t.h - 6), rgba((220, 244, 252), 70))
    c.polygon(t.top(t.h), rgba((230, 246, 252), 40))
    trim = rgba(theme["trim"])
    # Rim round the top, and the base the glass stands in.
    for a, b in [(t.L, t.F), (t.F, t.R)]:
        c.polygon([a, b, up(b, 5), up(a, 5)], rgba(shade(theme["trim"], 0.8)), outline=INK, width=1)
        c.polygon([up(a, t.h - 4), up(b, t.h - 4), up(b, t.h), up(a, t.h)], trim, outline=INK, width=1)
    for a, b in [(t.R, t.K), (t.K, t.L)]:
        c.line([up(a, t.h), up(b, t.h)], INK, 1.2)
        c.line([up(a, t.h - 2), up(b, t.h - 2)], trim, 2)
    c.line([up(t.F, 5), up(t.F, t.h - 4)], GLASS_EDGE, 1.6)
    for a in (t.L, t.R):
        c.line([up(a, 0), up(a, t.h)], INK, 1.2)
    # Shine: two slanted streaks on each face.
    for a, b, at in [(t.F, t.R, 0.18), (t.F, t.R, 0.3), (t.L, t.F, 0.35)]:
        p0 = up(lerp(a, b, at), t.h - 14)
        p1 = up(lerp(a, b, at + 0.1), 18)
        c.line([p0, p1], rgba((255, 255, 255), 70), 4)
    return c.image()


def tank_mess(name):
    """Green murk over the water and algae on the glass (faded in as the tank gets dirty)."""
    t = TANKS[name]
    c = Canvas(*t.size, blend=True)
    left, right = t.faces(t.h - 6)
    for face in (left, right):
        c.polygon(face, (96, 120, 50, 120))
    for k in range(14 if name != "ultra_tank" else 26):
        u = (k * 37 % 100) / 100.0
        a, b = (t.F, t.R) if k % 3 else (t.L, t.F)
        x, y = lerp(a, b, u)
        y -= 10 + (k * 23) % (t.h - 26)
        r = 3 + k % 4
        c.ellipse((x - r, y - r, x + r, y + r), (60, 110, 40, 150))
    return c.image()


# -- bird cages -----------------------------------------------------------------------------------
def bars(c, a, b, bottom, top, step, colour, width):
    n = max(1, int(abs(b[0] - a[0]) / step))
    for k in range(n + 1):
        p = lerp(a, b, k / n)
        c.line([up(p, bottom), up(p, top)], colour, width)


class Aviary:
    def __init__(self, size, front, left, right, tray, height):
        self.size = size
        self.t = Tank(size, front, left, right, height)
        self.tray = tray


AVIARIES = {
    "birdcage": Aviary((130, 160), (60, 158), 55, 70, 10, 106),
    "large_birdcage": Aviary((240, 170), (90, 168), 90, 150, 14, 112),
}


def aviary_body(name):
    a = AVIARIES[name]
    t = a.t
    c = Canvas(*a.size)
    metal = rgba((186, 190, 200))
    # Tray: a box as deep as the cage, its top lined with clean paper.
    c.polygon([t.L, t.F, up(t.F, a.tray), up(t.L, a.tray)], rgba(shade(TEAL, 0.92)), outline=INK, width=1.2)
    c.polygon([t.F, t.R, up(t.R, a.tray), up(t.F, a.tray)], rgba(shade(TEAL, 0.72)), outline=INK, width=1.2)
    floor = [up(p, a.tray) for p in (t.F, t.R, t.K, t.L)]
    c.polygon(floor, rgba((240, 236, 222)), outline=INK, width=1)
    # Back bars and the roof frame.
    bars(c, t.L, t.K, a.tray, t.h, 9, rgba((150, 156, 168)), 1.1)
    bars(c, t.K, t.R, a.tray, t.h, 9, rgba((150, 156, 168)), 1.1)
    for p, q in [(t.L, t.K), (t.K, t.R)]:
        c.line([up(p, t.h), up(q, t.h)], metal, 2.4)
    # Perches parallel to the front, under the birds' feet: a bird is drawn centred on its place,
    # its feet about 27 pixels lower.
    if name == "birdcage":
        perches = [((46, 127.5), (126, 100.3))]
    else:
        perches = [((56, 110.7), (232, 55.1))]
    for p0, p1 in perches:
        c.line([p0, p1], INK, 5)
        c.line([p0, p1], rgba(WOOD), 3.4)
    if name == "large_birdcage":
        # A ladder and a swing inside the big cage.
        for k in range(5):
            p = lerp((40, 140), (70, 60), k / 4)
            c.line([(p[0] - 8, p[1]), (p[0] + 8, p[1] - 5)], rgba(WOOD_LIGHT), 2.4)
        c.line([(34, 142), (64, 62)], rgba(WOOD_DARK), 2.4)
        c.line([(50, 146), (80, 66)], rgba(WOOD_DARK), 2.4)
        c.line([(150, 40), (150, 80)], metal, 1)
        c.line([(176, 31), (176, 71)], metal, 1)
        c.line([(148, 82), (178, 72)], rgba(WOOD), 3)
    return c.image()


def aviary_front(name):
    a = AVIARIES[name]
    t = a.t
    c = Canvas(*a.size)
    metal = rgba((196, 200, 210))
    bars(c, t.L, t.F, a.tray, t.h, 9, metal, 1.3)
    bars(c, t.F, t.R, a.tray, t.h, 9, metal, 1.3)
    for p, q in [(t.L, t.F), (t.F, t.R)]:
        c.line([up(p, t.h), up(q, t.h)], INK, 3.6)
        c.line([up(p, t.h), up(q, t.h)], metal, 2.4)
        c.line([up(p, a.tray + 8), up(q, a.tray + 8)], metal, 1.6)
        # The tray's front lip.
        c.polygon([up(p, a.tray - 3), up(q, a.tray - 3), up(q, a.tray + 3), up(p, a.tray + 3)],
                  rgba(shade(TEAL, 0.85)), outline=INK, width=0.8)
    for p in (t.L, t.F, t.R):
        c.line([up(p, a.tray), up(p, t.h)], INK, 2.6)
        c.line([up(p, a.tray), up(p, t.h)], metal, 1.4)
    # A hook ring on the roof.
    top = up(lerp(t.F, t.K, 0.5), t.h)
    c.ellipse((top[0] - 6, top[1] - 10, top[0] + 6, top[1] + 1), None, outline=INK, width=2.2)
    return c.image()


def aviary_mess(name):
    a = AVIARIES[name]
    t = a.t
    c = Canvas(*a.size, blend=True)
    floor = [up(p, a.tray) for p in (t.F, t.R, t.K, t.L)]
    c.polygon(floor, (170, 160, 110, 90))
    speckles(c, floor, [(120, 110, 80, 230), (250, 250, 244, 230), (200, 170, 90, 230), (90, 84, 60, 230)],
             60 if name == "birdcage" else 120, 2.2, 7 if name == "birdcage" else 11)
    return c.image()


# -- pens ---------------------------------------------------------------------------------------------
class Pen:
    """A walled pen: its floor, back-wall height, front-wall height and the base under the floor."""

    def __init__(self, size, floor, back, front, base):
        self.size, self.floor, self.back, self.front, self.base = size, floor, back, front, base


PENS = {
    # Puppies: a picket pen, newspaper on the floor. The keeper stands behind its back corner
    # (its use cell lies at (117, 62) of the picture), the dog bowl inside the back-left fence. The
    # front pickets are low, so that they hide no more than the paws of a puppy standing behind.
    "puppypen": Pen((260, 160), Floor((90, 56), 160, 85), 20, 16, 7),
    # Kittens: tall back walls with two shelves, a glass front, litter on the floor.
    "kittykage": Pen((210, 220), Floor((116, 120), 89, 111), 80, 22, 7),
    # Hamsters and hedgehogs (one geometry, two looks): a low box pen with shavings, its front
    # lower still, so that it hides no more than the feet of a hamster at the front place.
    "hedge_cage": Pen((200, 150), Floor((100, 90 - 95 * S), 95, 95), 44, 16, 7),
    "hamster_cage": Pen((200, 150), Floor((100, 90 - 95 * S), 95, 95), 44, 16, 7),
    # Rabbits: a low-walled run with a deck on posts at the back right, and a ramp up to it. The
    # front wall is low, so that its rail crosses no more than the feet of a rabbit on the floor:
    # higher, a rabbit's legs stand behind the mesh and its body over the rail. The floor is deep
    # enough from front to back for the dish and, behind it to the left, the auto-feeder's hopper.
    "bunny_pen": Pen((150, 160), Floor((85, 100), 64, 80), 34, 14, 8),
}
PEN_LOOK = {
    "puppypen": {"back": WOOD_LIGHT, "floor": (200, 190, 170), "base": WOOD},
    "kittykage": {"back": (236, 196, 206), "floor": (214, 206, 196), "base": PALETTE["berry"]},
    "hedge_cage": {"back": (196, 150, 100), "floor": (206, 184, 150), "base": WOOD_DARK},
    "hamster_cage": {"back": (120, 180, 226), "floor": (206, 184, 150), "base": (70, 120, 190)},
    "bunny_pen": {"back": (176, 120, 80), "floor": (150, 190, 100), "base": WOOD_DARK},
}
# Pets are drawn centred on their place, so their paws rest this far below it at their species'
# own size (the game lowers a smaller kitten or puppy by the difference); floors and shelves are
# drawn under the paws.
PAWS = {"puppypen": 36, "kittykage": 31, "hedge_cage": 19, "bunny_pen": 30}
# Kitten shelves: the kitten's place on each, the wall it hangs on (toward L or toward R). The left
# corner's floor holds the food dish and its hopper, so one shelf hangs on the left wall and two on
# the right, each a short hop above a floor place.
KITTY_SHELVES = [((92, 54), "L"), ((132, 50), "R"), ((180, 66), "R")]
KITTY_SHELF_LENGTH = 36   # short enough for two shelves on the right wall, clear of the cat tree
BUNNY_DECK = (123, 46)


def paws(name, point):
    return (point[0], point[1] + PAWS[name])


def shelf_quad(point, side, length=44, depth=18):
    """The top of a shelf centred on `point`, its long side along the wall."""
    along = (-1.0, S) if side == "L" else (1.0, S)
    out = (1.0, S) if side == "L" else (-1.0, S)
    hl, hd = length / 2, depth / 2
    return [add(point, (-along[0] * hl - out[0] * hd, -along[1] * hl - out[1] * hd)),
            add(point, (along[0] * hl - out[0] * hd, along[1] * hl - out[1] * hd)),
            add(point, (along[0] * hl + out[0] * hd, along[1] * hl + out[1] * hd)),
            add(point, (-along[0] * hl + out[0] * hd, -along[1] * hl + out[1] * hd))]


def pen_body(name):
    pen, look = PENS[name], PEN_LOOK[name]
    f = pen.floor
    c = Canvas(*pen.size)
    # The base the floor stands on, shown under the front edges.
    c.polygon([f.L, f.B, add(f.B, (0, pen.base)), add(f.L, (0, pen.base))], rgba(shade(look["base"], 0.92)),
              outline=INK, width=1.2)
    c.polygon([f.B, f.R, add(f.R, (0, pen.base)), add(f.B, (0, pen.base))], rgba(shade(look["base"], 0.72)),
              outline=INK, width=1.2)
    c.polygon([f.T, f.R, f.B, f.L], rgba(look["floor"]), outline=INK, width=1.2)
    if name == "puppypen":
        for k in range(1, 6):
            c.line([lerp(f.T, f.L, k / 6), lerp(f.R, f.B, k / 6)], rgba(shade(look["floor"], 0.9)), 1)
        for side in ((f.L, f.T), (f.T, f.R)):
            a, b = side
            c.line([up(a, pen.back - 4), up(b, pen.back - 4)], INK, 3.4)
            c.line([up(a, pen.back - 4), up(b, pen.back - 4)], rgba(look["back"]), 2.2)
            n = int(abs(b[0] - a[0]) / 12)
            for k in range(n + 1):
                p = lerp(a, b, k / n)
                c.polygon([p, add(p, (5, 0)), up(add(p, (5, 0)), pen.back), up(add(p, (2.5, 0)), pen.back + 3),
                           up(p, pen.back)], rgba(look["back"]), outline=INK, width=0.8)
    else:
        wall(c, f.L, f.T, pen.back, shade(look["back"], 1.05))
        wall(c, f.T, f.R, pen.back, shade(look["back"], 0.9))
        # A trim along the wall tops.
        for a, b in ((f.L, f.T), (f.T, f.R)):
            c.line([up(a, pen.back), up(b, pen.back)], INK, 4)
            c.line([up(a, pen.back), up(b, pen.back)], rgba(look["base"]), 2.6)
    if name == "kittykage":
        # A cat tree in the back corner (a roped post with a round bed on top, over the walls), and
        # the two shelves with their brackets.
        x, y = f.T
        c.rect((x - 7, y - 100, x + 7, y + 4), rgba((214, 190, 150)), radius=3, outline=INK, width=1)
        for k in range(12):
            c.line([(x - 6, y - 94 + k * 8), (x + 6, y - 91 + k * 8)], rgba((170, 140, 100)), 1)
        c.ellipse((x - 24, y - 108, x + 24, y - 92), rgba(shade(PALETTE["berry"], 0.8)), outline=INK, width=1)
        c.ellipse((x - 24, y - 112, x + 24, y - 96), rgba(PALETTE["berry"]), outline=INK, width=1)
        c.ellipse((x - 17, y - 109, x + 17, y - 99), rgba((236, 196, 206)))
        for point, side in KITTY_SHELVES:
            q = shelf_quad(paws(name, point), side, KITTY_SHELF_LENGTH)
            c.polygon([q[2], q[3], add(q[3], (0, 6)), add(q[2], (0, 6))], rgba(WOOD_DARK), outline=INK, width=1)
            c.polygon(q, rgba(WOOD_LIGHT), outline=INK, width=1)
            c.line([lerp(q[2], q[3], 0.5), add(lerp(q[0], q[1], 0.5), (0, 16))], rgba(WOOD_DARK), 2.4)
    if name == "hamster_cage":
        # A wheel in the back corner and a tube along the right wall.
        cx, cy = f.T[0] - 36, f.T[1] + 2
        c.ellipse((cx - 18, cy - 34, cx + 18, cy + 2), None, outline=INK, width=4.2)
        c.ellipse((cx - 18, cy - 34, cx + 18, cy + 2), None, outline=rgba((246, 196, 70)), width=2.6)
        c.line([(cx, cy - 16), (cx, cy + 6)], INK, 2)
        c.line([up(lerp(f.T, f.R, 0.2), 28), up(lerp(f.T, f.R, 0.8), 28)], rgba((250, 170, 60)), 8)
        c.line([up(lerp(f.T, f.R, 0.2), 28), up(lerp(f.T, f.R, 0.8), 28)], rgba((255, 220, 150)), 3)
    if name == "hedge_cage":
        # A half-log hide in the back corner.
        hx, hy = f.T[0] + 34, f.T[1] + 14
        c.ellipse((hx - 20, hy - 22, hx + 20, hy + 10), rgba((150, 100, 60)), outline=INK, width=1.2)
        c.ellipse((hx - 10, hy - 10, hx + 10, hy + 10), rgba((70, 46, 30)))
        c.rect((hx - 22, hy - 1, hx + 22, hy + 12), rgba(look["floor"]))
    if name == "bunny_pen":
        # The deck on its posts, and the ramp.
        deck = shelf_quad(paws(name, BUNNY_DECK), "R", 44, 26)
        c.polygon([deck[2], deck[3], add(deck[3], (0, 8)), add(deck[2], (0, 8))], rgba(WOOD_DARK), outline=INK,
                  width=1)
        c.polygon(deck, rgba(WOOD_LIGHT), outline=INK, width=1)
        for p in (deck[2], deck[3]):
            c.line([p, (p[0], f.at(0.8, 0.3)[1] + 6)], rgba(WOOD_DARK), 3)
        c.polygon([deck[3], add(deck[3], (6, 2)), f.at(0.25, 0.75), add(f.at(0.25, 0.75), (-6, -2))],
                  rgba(WOOD), outline=INK, width=1)
    return c.image()


def pen_front(name):
    """The front walls (pickets, glass or mesh), drawn over the pets."""
    pen, look = PENS[name], PEN_LOOK[name]
    f = pen.floor
    c = Canvas(*pen.size)
    fronts = [(f.L, f.B), (f.B, f.R)]
    if name == "puppypen":
        for a, b in fronts:
            c.line([up(a, pen.front - 5), up(b, pen.front - 5)], INK, 3.6)
            c.line([up(a, pen.front - 5), up(b, pen.front - 5)], rgba(look["back"]), 2.4)
            c.line([up(a, 4), up(b, 4)], INK, 3.6)
            c.line([up(a, 4), up(b, 4)], rgba(look["back"]), 2.4)
            n = int(abs(b[0] - a[0]) / 12)
            for k in range(n + 1):
                p = lerp(a, b, k / n)
                c.polygon([p, add(p, (5, 0)), up(add(p, (5, 0)), pen.front), up(add(p, (2.5, 0)), pen.front + 3),
                           up(p, pen.front)], rgba(shade(look["back"], 1.1)), outline=INK, width=0.8)
        # A sign on the front corner post, clear of the puppies' places.
        sign = up(f.B, pen.front - 2)
        c.rect((sign[0] - 14, sign[1] - 12, sign[0] + 14, sign[1] + 2), rgba(PALETTE["cream"]), radius=3,
               outline=INK, width=1)
        c.paste(emoji(pets.DOG_FACE, 12), (sign[0] - 6, sign[1] - 11))
    elif name == "bunny_pen":
        for a, b in fronts:
            for k in range(0, int(abs(b[0] - a[0])) + 1, 6):
                p = lerp(a, b, k / abs(b[0] - a[0]))
                c.line([p, up(p, pen.front)], rgba((170, 176, 186), 200), 0.8)
            for hgt in range(4, pen.front, 6):
                c.line([up(a, hgt), up(b, hgt)], rgba((170, 176, 186), 200), 0.8)
            c.line([up(a, pen.front), up(b, pen.front)], INK, 4)
            c.line([up(a, pen.front), up(b, pen.front)], rgba(WOOD), 2.6)
        for p in (f.L, f.B, f.R):
            c.rect((p[0] - 3, p[1] - pen.front - 2, p[0] + 3, p[1] + 4), rgba(WOOD_DARK), outline=INK, width=1)
    else:
        for a, b in fronts:
            c.polygon([a, b, up(b, pen.front), up(a, pen.front)], rgba((214, 238, 246), 90))
            c.line([up(a, pen.front), up(b, pen.front)], INK, 4)
            c.line([up(a, pen.front), up(b, pen.front)], rgba(look["base"] if name == "kittykage" else (230, 230, 236)),
                   2.6)
            c.line([lerp(up(a, pen.front - 5), up(b, pen.front - 5), 0.15),
                    lerp(up(a, pen.front - 5), up(b, pen.front - 5), 0.35)], rgba((255, 255, 255), 150), 2)
        for p in (f.L, f.B, f.R):
            c.line([p, up(p, pen.front)], INK, 2.6)
            c.line([p, up(p, pen.front)], rgba((230, 230, 236)), 1.4)
    return c.image()


def bedding_quads(name):
    """Where the bedding lies: the floor, and in the kitty pen the two shelves."""
    f = PENS[name].floor
    out = [f.quad(0.02)]
    if name == "kittykage":
        out += [shelf_quad(paws(name, point), side, KITTY_SHELF_LENGTH - 6, 14) for point, side in KITTY_SHELVES]
    return out


def pen_clean(name):
    """Fresh bedding: newspaper for puppies, litter for kittens, shavings for the small pens."""
    c = Canvas(*PENS[name].size)
    for k, quad in enumerate(bedding_quads(name)):
        if name == "puppypen":
            c.polygon(quad, rgba((238, 236, 226)), outline=rgba((190, 186, 176)), width=0.8)
            f = PENS[name].floor
            for j in range(2, 9):
                a, b = lerp(quad[0], quad[3], j / 10), lerp(quad[1], quad[2], j / 10)
                c.line([lerp(a, b, 0.1), lerp(a, b, 0.45)], rgba((170, 166, 160)), 0.8)
                c.line([lerp(a, b, 0.55), lerp(a, b, 0.9)], rgba((170, 166, 160)), 0.8)
            c.line([lerp(f.T, f.R, 0.5), lerp(f.L, f.B, 0.5)], rgba((200, 196, 186)), 1)
        elif name == "kittykage":
            colour = (232, 228, 218) if k == 0 else (150, 200, 214)
            c.polygon(quad, rgba(colour), outline=rgba(shade(colour, 0.85)), width=0.8)
            if k == 0:
                speckles(c, quad, [rgba((210, 206, 196)), rgba((246, 244, 238))], 90, 1.4, 3)
        else:
            c.polygon(quad, rgba((238, 214, 160)), outline=rgba((214, 186, 130)), width=0.8)
            speckles(c, quad, [rgba((250, 232, 190)), rgba((214, 180, 120)), rgba((226, 200, 150))], 110, 2.2, 5)
    return c.image()


def pen_mess(name):
    """Used bedding: crumpled, stained, with droppings."""
    c = Canvas(*PENS[name].size, blend=True)
    for k, quad in enumerate(bedding_quads(name)):
        if name == "puppypen":
            c.polygon(quad, (190, 178, 140, 255))
            speckles(c, quad, [(170, 150, 60, 200), (120, 90, 60, 230), (236, 232, 220, 255)], 40, 5, 13)
        elif name == "kittykage":
            c.polygon(quad, (170, 160, 140, 255) if k == 0 else (120, 150, 160, 255))
            speckles(c, quad, [(120, 100, 70, 240), (150, 130, 90, 240), (100, 90, 80, 240)], 50 if k == 0 else 6,
                     2.6, 17 + k)
        else:
            c.polygon(quad, (176, 150, 100, 255))
            speckles(c, quad, [(110, 80, 50, 240), (150, 120, 80, 240), (90, 70, 50, 240)], 70, 2, 19)
    if name == "bunny_pen":
        f = PENS[name].floor
        quad = f.quad(0.04)
        c.polygon(quad, (150, 140, 90, 200))
        speckles(c, quad, [(110, 80, 50, 240), (140, 120, 60, 240)], 50, 2, 23)
    return c.image()


# -- status icons -----------------------------------------------------------------------------------
SPECIES_ICONS = {"fish": pets.FISH, "bird": pets.PARROT, "hamster": pets.HAMSTER_FACE, "puppy": pets.DOG_FACE,
                 "kitty": pets.CAT_FACE, "hedgehog": pets.HEDGEHOG, "bunny": "\U0001F430"}
NEED_ICONS = {"feed": "\U0001F963", "clean": "\U0001F9FD"}


def status_icon(word, need):
    """A round warning badge: the animal, and the bowl, the sponge or both it needs."""
    c = Canvas(56, 56)
    ring = (220, 60, 60) if need == "both" else (236, 150, 40)
    c.ellipse((3, 3, 53, 53), rgba((255, 250, 236)), outline=INK, width=2)
    c.ellipse((5, 5, 51, 51), None, outline=rgba(ring), width=3)
    pic = c.image()
    pic.alpha_composite(emoji(SPECIES_ICONS[word], 24), (7, 7))
    if need == "both":
        pic.alpha_composite(emoji(NEED_ICONS["feed"], 20), (29, 18))
        pic.alpha_composite(emoji(NEED_ICONS["clean"], 20), (15, 31))
    else:
        pic.alpha_composite(emoji(NEED_ICONS[need], 24), (25, 25))
    return pic


# -- feeders and bowls ----------------------------------------------------------------------------------
FOOD = {"fish": (236, 120, 60), "bird": (232, 196, 90), "cat": (170, 110, 70), "dog": (150, 86, 50),
        "sa": (140, 180, 90)}
BODY = {"fish": TEAL, "bird": (236, 236, 240), "cat": (150, 130, 220), "dog": (214, 80, 64), "sa": (110, 190, 150)}


def bowl(kind, level, size):
    """A dish seen from the front-above with food heaped to `level` (0 empty .. 3 full)."""
    w, h = size
    c = Canvas(w, h)
    body = BODY[kind]
    rim = (3, h * 0.3, w - 3, h * 0.62)
    c.polygon([(3, h * 0.46), (w - 3, h * 0.46), (w - 8, h - 3), (8, h - 3)], rgba(shade(body, 0.85)), outline=INK,
              width=1.2)
    c.ellipse(rim, rgba(shade(body, 1.15)), outline=INK, width=1.2)
    c.ellipse((7, h * 0.34, w - 7, h * 0.58), rgba(shade(body, 0.6)))
    if level:
        food = FOOD[kind]
        heap = h * 0.08 * level
        c.ellipse((8, h * 0.36 - heap * 0.4, w - 8, h * 0.57), rgba(food))
        for k in range(3 * level + 2):
            x = 10 + (k * 7.3) % (w - 20)
            y = h * 0.45 - heap * 0.5 + (k * 3.1) % 5
            c.ellipse((x - 1.8, y - 1.4, x + 1.8, y + 1.4), rgba(shade(food, 0.75)))
    return c.image()


def hopper(kind, level, size, ultra=False):
    """A feeder: a clear hopper over a tray, filled to `level` of 3 (the ultrafeeder: a golden one,
    brim full)."""
    w, h = size
    c = Canvas(w, h)
    body = PALETTE["gold"] if ultra else BODY[kind]
    top, bottom = 4, h - 14
    c.rect((6, top, w - 6, bottom), rgba((226, 240, 246), 200), radius=5, outline=INK, width=1.4)
    fill = 1.0 if ultra else level / 3.0
    if fill:
        y = bottom - 3 - (bottom - top - 8) * fill
        c.rect((9, y, w - 9, bottom - 3), rgba(FOOD[kind]), radius=3)
        for k in range(int(6 * fill * (h / 40)) + 2):
            x = 12 + (k * 5.7) % (w - 24)
            yy = y + 3 + (k * 7.1) % max(2, (bottom - 6 - y))
            c.ellipse((x - 1.6, yy - 1.2, x + 1.6, yy + 1.2), rgba(shade(FOOD[kind], 0.75)))
    c.rect((4, top - 3, w - 4, top + 4), rgba(body), radius=3, outline=INK, width=1.2)
    c.rect((2, bottom - 2, w - 2, h - 3), rgba(shade(body, 0.85)), radius=4, outline=INK, width=1.2)
    c.line([(10, top + 8), (10, bottom - 6)], rgba((255, 255, 255), 150), 1.6)
    pic = c.image()
    if ultra:
        star = Canvas(w, h)
        cx, cy = w / 2, (top + bottom) / 2
        pts = [(cx + (7 if k % 2 == 0 else 3) * math.sin(k * math.pi / 5),
                cy - (7 if k % 2 == 0 else 3) * math.cos(k * math.pi / 5)) for k in range(10)]
        star.polygon(pts, rgba((255, 255, 255)), outline=INK, width=1)
        pic.alpha_composite(star.image())
    return pic


def fish_feeder(level):
    """A flake dispenser clipped to the tank's side: the fish tanks' only gauge."""
    c = Canvas(26, 36)
    c.rect((4, 4, 22, 32), rgba((226, 240, 246), 210), radius=4, outline=INK, width=1.3)
    if level:
        y = 30 - 24 * level / 3.0
        c.rect((6, y, 20, 30), rgba(FOOD["fish"]), radius=2)
        for k in range(level * 3):
            c.ellipse((8 + (k * 5) % 10, y + 2 + (k * 3) % 6, 10 + (k * 5) % 10, y + 4 + (k * 3) % 6),
                      rgba((250, 200, 80)))
    c.rect((2, 1, 24, 7), rgba(TEAL), radius=2, outline=INK, width=1.2)
    return c.image()


GAUGES = {  # name stem -> (kind, picture size, feeder or bowl)
    "fishfeeder_": ("fish", None, "fish"),
    "bird_feeder_": ("bird", (30, 46), "hopper"), "bird_bowl_": ("bird", (30, 20), "bowl"),
    "cat_feeder": ("cat", (34, 48), "hopper"), "catbowl_": ("cat", (38, 24), "bowl"),
    "dog_feeder": ("dog", (38, 54), "hopper"), "dogbowl_": ("dog", (44, 28), "bowl"),
    "sa_feeder": ("sa", (30, 44), "hopper"), "sa_bowl_": ("sa", (32, 20), "bowl"),
}
ULTRA = {"bird_feeder_04": "bird_feeder_", "cat_feeder04": "cat_feeder", "dog_feeder04": "dog_feeder",
         "sa_feeder04": "sa_feeder"}


def gauge(stem, level):
    kind, size, shape = GAUGES[stem]
    if shape == "fish":
        return fish_feeder(level)
    if shape == "bowl":
        return bowl(kind, level, size)
    return hopper(kind, level, size)


# -- way maps ---------------------------------------------------------------------------------------
# Nodes in picture coordinates: floor nodes as (u, v) on the pen's floor, raised ones as points.
WAY_NODES = {
    # Puppies: six places along the floor's long middle line, clear of the fences and far enough
    # apart that a puppy walking to the free one never stands in front of another.
    "puppypen": [("f", (0.145 + 0.148 * k, 0.745 - 0.1 * k)) for k in range(6)],
    # Kittens: three places on the litter's right part, two toward the front and one at the cat
    # tree's foot, far enough back that the glass's rail crosses no more than their paws and far
    # enough apart that one hides little of another, and one on each shelf. The shelves are reached
    # by short hops from the back place and the right one, whose walks to the others lead down and
    # away from the hops. The left corner is the food dish's: it and its hopper are drawn over the
    # kittens, so none stands, walks or leaps behind them.
    "kittykage": [("f", (0.726, 0.69)), ("f", (0.738, 0.177)), ("f", (0.089, 0.035)),
                  ("p", KITTY_SHELVES[0][0]), ("p", KITTY_SHELVES[1][0]), ("p", KITTY_SHELVES[2][0])],
    # Hamsters and hedgehogs: four places for three pets, all left of the feeder. Its bowl and hopper
    # stand on the floor's right end and are drawn over the pets, so no place or walk lies below them;
    # the places are far enough apart that one pet passing another hides little of it, and clear of
    # the low front wall and of the back walls' feet (a hamster's paws stand a little above its
    # place's floor spot). The left place is reached from the middle one only.
    "hedge_cage": [("f", (0.12, 0.75)), ("f", (0.2, 0.12)), ("f", (0.25, 0.55)), ("f", (0.62, 0.6))],
}
# Longest walk between two nodes: along the lines only to the next place, never through a pet.
LINK = {"puppypen": 50.0, "kittykage": 60.0, "hedge_cage": 60.0}
# The kittens' shelves, by the floor node each is reached from.
KITTY_HOPS = [(2, 3), (2, 4), (1, 5)]


def way_points(name):
    """The pets' places: floor nodes lifted by the paws' drop above the floor spot they stand on."""
    f = PENS[name].floor
    return [(f.at(*where)[0], f.at(*where)[1] - PAWS[name]) if kind == "f" else where
            for kind, where in WAY_NODES[name]]


def way_links(name):
    points = way_points(name)
    kinds = [k for k, _ in WAY_NODES[name]]
    links = set()
    for i in range(len(points)):
        for j in range(len(points)):
            if i != j and kinds[i] == kinds[j] == "f" and math.dist(points[i], points[j]) <= LINK[name]:
                links.add((i, j))
    hops = []
    if name == "kittykage":
        for floor, shelf in KITTY_HOPS:
            links |= {(floor, shelf), (shelf, floor)}
            right = points[shelf][0] > points[floor][0]
            hops.append((floor, shelf, 1 if right else 0))      # up: mirrored when leaping right
            hops.append((shelf, floor, 2 if right else 3))      # down: mirrored when landing right
    return points, links, hops


def routes(points, links):
    """route[a][b]: the first node of the shortest walk from a to b (lowest index on ties)."""
    n = len(points)
    table = [[a] * n for a in range(n)]
    for target in range(n):
        dist = [math.inf] * n
        dist[target] = 0.0
        todo = set(range(n))
        while todo:
            here = min(todo, key=lambda k: (dist[k], k))
            todo.discard(here)
            for there in range(n):
                if (there, here) in links:
                    d = dist[here] + math.dist(points[here], points[there])
                    if d < dist[there] - 1e-9:
                        dist[there] = d
        for a in range(n):
            if a == target:
                continue
            steps = [b for b in range(n) if (a, b) in links and dist[b] < math.inf]
            if not steps:
                raise ValueError("way map: node %d cannot reach %d" % (a, target))
            table[a][target] = min(steps, key=lambda b: (math.dist(points[a], points[b]) + dist[b], b))
    return table


def way_text(name):
    points, links, hops = way_links(name)
    width = PENS[name].size[0]
    lines = ["%d" % len(points)]
    # Points are kept relative to the cage's position, the top middle of its picture.
    lines += ["%.1f %.1f" % (x - width / 2.0, y) for x, y in points]
    lines += [" ".join("%d" % r for r in row) for row in routes(points, links)]
    lines += ["%d %d %d" % hop for hop in hops]
    return "\n".join(lines) + "\n"


def write_way(name):
    with open(asset_path("cages/%s.way" % name), "w", newline="\n") as out:
        out.write(way_text(name))


# -----------------------------------------------------------------------------------------------------
def main():
    for name in TANKS:
        body = tank_body(name)
        save_png("cages/%s.png" % name, body)
        if name != "fishtankexotic":
            save_png("cages/%s_fg.png" % name, tank_front(name))
            save_png("cages/%s_mess.png" % name, tank_mess(name))
            save_png("cages/%saura.png" % name, glow(body))
    for name in AVIARIES:
        body = aviary_body(name)
        save_png("cages/%s.png" % name, body)
        save_png("cages/%s_fg.png" % name, aviary_front(name))
        save_png("cages/%s_mess.png" % name, aviary_mess(name))
        save_png("cages/%saura.png" % name, glow(body))
    for name in PENS:
        body = pen_body(name)
        save_png("cages/%s.png" % name, body)
        if name == "hamster_cage":
            continue
        fg = pen_front(name)
        save_png("cages/%s_fg.png" % name, fg)
        save_png("cages/%s_mess.png" % name, pen_mess(name))
        if name != "bunny_pen":
            save_png("cages/%s_clean.png" % name, pen_clean(name))
        aura = "ham_hedge_cageaura" if name == "hedge_cage" else name + "aura"
        outline = body.copy()
        outline.alpha_composite(fg)
        save_png("cages/%s.png" % aura, glow(outline))
    for name in WAY_NODES:
        write_way(name)
    for word in SPECIES_ICONS:
        for need in ("feed", "clean", "both"):
            save_png("feedclean/%s%s.png" % (word, need), status_icon(word, need))
    for stem in GAUGES:
        for level in range(4):
            save_png("food/%s%02d.png" % (stem, level), gauge(stem, level))
    for name, stem in ULTRA.items():
        kind, size, _ = GAUGES[stem]
        save_png("food/%s.png" % name, hopper(kind, 3, size, ultra=True))


if __name__ == "__main__":
    main()
