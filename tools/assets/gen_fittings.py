# Fittings the keeper uses: supply stacks, the mop, the accessory stand and its accessories, the vet
# station, the timer pictures, the cleanbot, and the fish bowls with their filling stations and the
# bowl dispenser. Isometric pieces lean along the floor's cell directions (a step of 50 across is
# 17 down), drawn like the counters: flat faces, the light from the left, an ink edge.
import math

from PIL import Image, ImageFilter

from figures import pets
from twassets.anim import write_animation
from twassets.draw import Canvas, PALETTE, emoji, rgba, shade
from twassets.png import save_png

INK = rgba(PALETTE["ink"])
SLOPE = 17.0 / 50.0
WOOD, TEAL = PALETTE["wood"], PALETTE["teal"]


def iso_box(c, front, left, right, height, colour, top=None):
    """A box standing on its front-bottom corner: `left` and `right` are its sides' lengths on screen."""
    fx, fy = front
    L, R, U = (-left, -left * SLOPE), (right, -right * SLOPE), (0, -height)
    p = lambda *vs: (fx + sum(v[0] for v in vs), fy + sum(v[1] for v in vs))
    c.polygon([p(), p(L), p(L, U), p(U)], shade(colour, 0.92), outline=INK, width=1.2)
    c.polygon([p(), p(R), p(R, U), p(U)], shade(colour, 0.72), outline=INK, width=1.2)
    c.polygon([p(U), p(L, U), p(L, R, U), p(R, U)], top or shade(colour, 1.18), outline=INK, width=1.2)
    return p


def label(picture, char, centre, size):
    pic = emoji(char, size)
    picture.alpha_composite(pic, (int(centre[0] - size / 2), int(centre[1] - size / 2)))


def glow(picture, colour=(255, 240, 160), grow=9, blur=4):
    """The aura of a picture: its outline widened and softened, on a canvas of the same size."""
    a = picture.getchannel("A").filter(ImageFilter.MaxFilter(grow)).filter(ImageFilter.GaussianBlur(blur))
    out = Image.new("RGBA", picture.size, colour + (0,))
    out.putalpha(a)
    return out


# -- supplies on the shelves -------------------------------------------------------------------
SUPPLIES = {
    "food/fishfood": ((236, 120, 60), pets.FISH, 1), "food/2xfishfood": ((230, 70, 70), pets.FISH, 2),
    "images/vacuumpump": ((90, 160, 200), "\U0001FAE7", 1), "food/birdfood": ((240, 200, 90), pets.PARROT, 1),
    "images/newspaper": ((236, 232, 220), "\U0001F4F0", 1), "food/smallfeed": ((150, 200, 110), pets.HAMSTER_FACE, 1),
    "food/dogfood": ((196, 80, 60), pets.DOG_FACE, 1), "food/catfood": ((120, 110, 200), pets.CAT_FACE, 1),
    # Two packets of litter, none on top: beside the doghouse its stack keeps clear of the black
    # collar's hook on the pegboard.
    "images/shavings": ((222, 190, 130), "\U0001FAB5", 1), "images/kittylitter": ((110, 170, 180), "\U0001F9F9", 0),
}
# Stacks drawn smaller in their frame, as the shop shows the shavings and the litter: the small food
# stands before the pegboard with the hedgehog pen's back below it.
SMALL_STACKS = {"food/smallfeed": 0.6}


def smaller(picture, scale):
    """The picture shrunk about its centre, on a clear frame of the same size."""
    w, h = round(picture.width * scale), round(picture.height * scale)
    out = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    out.alpha_composite(picture.resize((w, h), Image.LANCZOS), ((picture.width - w) // 2, (picture.height - h) // 2))
    return out


def supply(colour, char, count):
    """Packets stacked two deep, each with its contents' picture on the front."""
    c = Canvas(96, 92)
    fronts = []
    for k in range(2 + count):
        x = 40 + (k % 2) * 22 - (k // 2) * 10
        y = 86 - (k % 2) * 8 - (k // 2) * 30
        iso_box(c, (x, y), 26, 18, 28, colour)
        fronts.append((x - 13, y - 18))
    pic = c.image()
    for fx, fy in fronts[-2:]:
        label(pic, char, (fx + 1, fy + 2), 18)
    return pic


def mop():
    c = Canvas(60, 150)
    c.line([(40, 6), (26, 112)], INK, 6)
    c.line([(40, 6), (26, 112)], PALETTE["wood_light"], 4)
    c.rect((14, 108, 40, 118), rgba((90, 140, 200)), radius=2, outline=INK, width=1.2)
    for k in range(9):
        x = 13 + k * 3.4
        c.line([(x, 116), (x - 4 + (k % 3) * 2, 146)], INK, 3.6)
        c.line([(x, 116), (x - 4 + (k % 3) * 2, 146)], rgba((244, 240, 226)), 2.4)
    return c.image()


# -- accessories and their stand ---------------------------------------------------------------------
STAND_SLOTS = [(68, 88), (152, 58), (69, 35), (143, 116), (180, 73), (179, 123)]


def collar(colour):
    c = Canvas(40, 40)
    c.ellipse((4, 6, 36, 34), None, outline=INK, width=7)
    c.ellipse((4, 6, 36, 34), None, outline=rgba(colour), width=5)
    c.ellipse((15, 26, 25, 36), rgba(PALETTE["gold"]), outline=INK, width=1)
    return c.image()


def hamster_wheel():
    c = Canvas(48, 52)
    c.polygon([(24, 24), (10, 50), (16, 50), (24, 32), (32, 50), (38, 50)], rgba((170, 170, 180)), outline=INK, width=1)
    c.ellipse((4, 2, 44, 42), None, outline=INK, width=5)
    c.ellipse((4, 2, 44, 42), None, outline=rgba((90, 170, 220)), width=3)
    for k in range(8):
        a = k * math.pi / 4
        c.line([(24, 22), (24 + 18 * math.cos(a), 22 + 18 * math.sin(a))], rgba((150, 190, 220)), 1.2)
    return c.image()


def accessories():
    out = {"bone": emoji("\U0001F9B4", 36), "collar_red": collar((210, 50, 50)), "collar_black": collar((40, 40, 46)),
           "diver": emoji("\U0001F93F", 36), "collar_blue": collar((60, 110, 210)), "hamster_wheel": hamster_wheel()}
    return out


def accessory_stand():
    """A pegboard on a foot; slots are peg points measured from the top-left corner."""
    c = Canvas(210, 170)
    c.polygon([(20, 162), (105, 169), (190, 162), (105, 156)], rgba(PALETTE["shadow"], 60))
    c.rect((96, 140, 114, 166), PALETTE["wood_dark"], outline=INK, width=1.2)
    c.rect((8, 6, 202, 150), PALETTE["wood_light"], radius=8, outline=INK, width=2)
    c.rect((16, 14, 194, 142), shade(PALETTE["wood_light"], 0.9), radius=5)
    for y in range(22, 138, 12):
        for x in range(24, 190, 12):
            c.ellipse((x - 1.2, y - 1.2, x + 1.2, y + 1.2), shade(PALETTE["wood"], 0.8))
    for x, y in STAND_SLOTS:
        c.rect((x - 2, y - 12, x + 2, y - 4), rgba((150, 150, 160)), outline=INK, width=0.8)
    back = c.image()
    # The ledge runs below the lowest hanging accessory (slot 5's collar reaches 20 below its peg
    # point), so that nothing on the board is drawn behind it.
    f = Canvas(210, 170)
    f.rect((4, 146, 206, 160), PALETTE["wood"], radius=4, outline=INK, width=1.6)
    return back, f.image()


# -- vet station, timers, cleanbot ---------------------------------------------------------------------
def vet_station():
    c = Canvas(200, 150)
    p = iso_box(c, (100, 140), 70, 90, 48, (236, 240, 244), top=(250, 252, 255))
    c.polygon([p((-8, -50)), p((-58, -67)), p((32, -98)), p((82, -81))], rgba((150, 210, 220)), outline=INK, width=1)
    pic = c.image()
    plus = Canvas(30, 30)
    plus.rect((11, 3, 19, 27), rgba((220, 50, 60)))
    plus.rect((3, 11, 27, 19), rgba((220, 50, 60)))
    pic.alpha_composite(plus.image(), (58, 96))
    return pic


def timer(step):
    """A clock face filling up clockwise in eight steps."""
    c = Canvas(40, 40)
    c.ellipse((2, 2, 38, 38), rgba((250, 246, 236)), outline=INK, width=2)
    if step:
        pts = [(20, 20)] + [(20 + 15 * math.sin(a), 20 - 15 * math.cos(a))
                            for a in [i * (2 * math.pi * step / 7) / 24 for i in range(25)]]
        c.polygon(pts, rgba((90, 190, 120)))
    c.line([(20, 20), (20, 8)], INK, 2)
    return c.image()


def cleanbot(facing):
    """A round floor robot; its sensor eye looks the way it drives."""
    c = Canvas(80, 60)
    c.ellipse((6, 22, 74, 56), rgba((80, 86, 100)), outline=INK, width=1.5)
    c.ellipse((6, 14, 74, 48), rgba((214, 220, 230)), outline=INK, width=1.5)
    c.ellipse((26, 22, 54, 38), rgba((180, 190, 204)), outline=INK, width=1)
    eye = {"ll": (20, 38), "lf": (40, 44), "ul": (22, 24), "ub": (40, 18)}[facing]
    if facing != "ub":
        c.ellipse((eye[0] - 5, eye[1] - 3, eye[0] + 5, eye[1] + 3), rgba((60, 200, 240)), outline=INK, width=1)
    else:
        c.rect((34, 14, 46, 20), rgba((230, 90, 60)), radius=2)
    return c.image()


# -- bowls and stations --------------------------------------------------------------------------------
def bowl(shape, layer):
    """A fish bowl, its gravel (light grey: the game tints it) or water, or the small cage's front bars."""
    c = Canvas(80, 80)
    glass, water, gravel = rgba((214, 236, 246), 150), rgba((110, 180, 230), 150), rgba((214, 214, 214))
    if shape == "round":
        if layer == "base":
            c.ellipse((6, 10, 74, 76), glass, outline=INK, width=1.6)
            c.ellipse((18, 6, 62, 18), rgba((240, 248, 252), 180), outline=INK, width=1.2)
        elif layer == "gravel":
            c.polygon([(12, 58), (68, 58), (60, 70), (20, 70)], gravel)
        else:
            c.ellipse((9, 22, 71, 73), water)
    elif shape == "square":
        if layer == "base":
            c.rect((8, 14, 72, 74), glass, radius=6, outline=INK, width=1.6)
        elif layer == "gravel":
            c.rect((11, 60, 69, 71), gravel, radius=3)
        else:
            c.rect((11, 24, 69, 71), water, radius=4)
    else:
        if layer == "base":
            c.rect((8, 40, 72, 74), rgba((230, 210, 170)), radius=4, outline=INK, width=1.4)
            c.ellipse((8, 8, 72, 52), rgba((200, 200, 210), 90), outline=INK, width=1.2)
        elif layer == "gravel":
            c.rect((11, 58, 69, 71), gravel, radius=3)
        else:
            for x in range(12, 72, 8):
                c.line([(x, 12 + abs(x - 40) * 0.35), (x, 62)], rgba((150, 150, 160)), 1.6)
            c.rect((8, 56, 72, 62), rgba((120, 120, 130)), radius=2)
    return c.image()


def shine():
    c = Canvas(40, 40)
    c.ellipse((6, 6, 34, 34), rgba((255, 255, 255), 110))
    return c.image().filter(ImageFilter.GaussianBlur(4))


def button(c, box, colour):
    x0, y0, x1, y1 = box
    c.ellipse((x0, y0, x1, y1), rgba(colour), outline=INK, width=1.4)
    c.ellipse((x0 + 3, y0 + 2, x1 - 6, y1 - 8), rgba(shade(colour, 1.35)))


def station(kind):
    """A filling station: a hopper or tank above a spout at (64, 39), the bowl's place at (64, 100), and
    its buttons at the game's hotspots."""
    c = Canvas(140, 170)
    body = (150, 156, 170) if kind == "gravel" else (96, 160, 206)
    c.rect((30, 4, 100, 96), rgba(body), radius=10, outline=INK, width=1.8)
    c.rect((40, 12, 90, 40), rgba(shade(body, 1.3)), radius=6, outline=INK, width=1)
    c.polygon([(58, 36), (70, 36), (66, 46), (62, 46)], rgba((90, 90, 100)), outline=INK, width=1)
    c.polygon([(20, 150), (70, 132), (120, 150), (70, 168)], rgba(shade(body, 0.8)), outline=INK, width=1.4)
    c.rect((24, 96, 40, 150), rgba(shade(body, 0.9)), outline=INK, width=1.2)
    c.rect((100, 96, 116, 150), rgba(shade(body, 0.9)), outline=INK, width=1.2)
    c.rect((20, 104, 120, 152), rgba(shade(body, 0.85)), radius=6, outline=INK, width=1.4)
    if kind == "gravel":
        buttons = [((76, 109, 94, 129), (140, 90, 50)), ((57, 114, 76, 134), (140, 80, 170)),
                   ((67, 130, 85, 149), (80, 170, 80))]
    else:
        buttons = [((57, 114, 76, 134), (90, 170, 230)), ((76, 109, 95, 129), (230, 200, 110))]
    for box, colour in buttons:
        button(c, box, colour)
    return c.image()


def dispenser_frames(count=6):
    """The bowl dispenser: a cabinet whose lid rises; its bowl buttons and bin sit at the game's hotspots
    (measured from the picture's top-left; the parts of the cage and circle hotspots above it stay bare)."""
    frames = []
    oy = 0
    for k in range(count):
        c = Canvas(150, 130)
        c.rect((4, 20 + oy - 4, 146, 106 + oy - 10), PALETTE["wood_light"], radius=8, outline=INK, width=1.8)
        for box, colour in [((63, -2, 100, 31), (120, 200, 230)), ((12, 0, 67, 44), (120, 200, 230)),
                            ((89, -20, 136, 24), (230, 210, 170))]:
            x0, y0, x1, y1 = box
            c.rect((x0, y0 + oy, x1, y1 + oy), rgba(colour), radius=6, outline=INK, width=1.4)
        lid = 6 * k / (count - 1)
        c.rect((10, 38 + oy - lid, 47, 97 + oy - 10), PALETTE["teal"], radius=4, outline=INK, width=1.4)
        c.rect((16, 30 + oy - lid, 41, 38 + oy - lid), PALETTE["teal_dark"], radius=2, outline=INK, width=1)
        frames.append(c.image())
    return frames


def main():
    for name, (colour, char, count) in SUPPLIES.items():
        picture = supply(colour, char, count)
        if name in SMALL_STACKS:
            picture = smaller(picture, SMALL_STACKS[name])
        save_png(name + ".png", picture)
    save_png("images/mop.png", mop())
    for name, picture in accessories().items():
        save_png("accessories/%s.png" % name, picture)
    back, front = accessory_stand()
    save_png("accessories/accessory_stand.png", back)
    save_png("accessories/accessory_stand_fg.png", front)
    save_png("accessories/accessory_standaura.png", glow(back))
    vet = vet_station()
    save_png("counters/vet_station.png", vet)
    save_png("counters/vet_stationaura.png", glow(vet))
    for step in range(8):
        save_png("timer/timer%d.png" % step, timer(step))
    for facing in ["ul", "lf", "ll", "ub"]:
        save_png("cleanbot/bot_%s.png" % facing, cleanbot(facing))
    for shape, stem in [("round", "bowl_round"), ("square", "bowl_square"), ("cage", "smallcage")]:
        save_png("fishbowls/%s.png" % stem, bowl(shape, "base"))
        save_png("fishbowls/%s_gravel.png" % stem, bowl(shape, "gravel"))
        save_png("fishbowls/%s.png" % (stem + ("_fg" if shape == "cage" else "_water")), bowl(shape, "top"))
    save_png("fishbowls/shine.png", shine())
    gravel, water = station("gravel"), station("water")
    save_png("fishbowls/gravel_station.png", gravel)
    save_png("fishbowls/water_station.png", water)
    save_png("fishbowls/gravelwater_stationaura.png", glow(water))
    save_png("fishbowls/gravel_stationaura.png", glow(gravel))
    frames = dispenser_frames()
    write_animation("fishbowls/bowl_counter.xml", frames)
    save_png("fishbowls/bowl_station_closedaura.png", glow(frames[0]))
    save_png("fishbowls/bowl_station_closedauraempty.png", glow(frames[0], colour=(200, 200, 200)))


if __name__ == "__main__":
    main()
