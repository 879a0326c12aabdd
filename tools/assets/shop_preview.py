# Composes the empty shop as the game draws it (scenes, window frame, door frame, door, door
# layer, the interior with its mask, then the counters in their layers) for each season, and
# writes one PNG with the four seasons and the doors half open; then the shop with every cage and pen
# in its place, stocked, as the game draws them (body, bedding, pets, front, feeder), with the walking
# pets' way-map nodes and routes marked in a second copy.
#   /usr/bin/python3 tools/assets/shop_preview.py [output.png]   (default build/previews/shop_preview.png)
import os
import sys
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from twassets import shop_geometry as G  # noqa: E402
from twassets.paths import ROOT, ASSETS  # noqa: E402
from contact_sheet import read_anm  # noqa: E402


def load(name):
    return Image.open(os.path.join(ASSETS, name)).convert("RGBA")


def centred(canvas, pic, centre):
    canvas.alpha_composite(pic, (int(round(centre[0] - pic.width / 2)), int(round(centre[1] - pic.height / 2))))


def bottom_centred(canvas, pic, anchor):
    x, y = int(round(anchor[0] - pic.width / 2)), int(round(anchor[1] - pic.height))
    # Pictures that reach past the shop's right edge are clipped, as on screen.
    canvas.alpha_composite(pic, (x, y)) if x >= 0 else canvas.alpha_composite(pic.crop((-x, 0, pic.width, pic.height)),
                                                                             (0, y))


def anim_frame(name, index):
    path = os.path.join(ASSETS, name)
    data = open(path, "rb").read()
    import struct
    sheet_name, _ = read_anm(path)
    sheet = Image.open(os.path.join(os.path.dirname(path), sheet_name)).convert("RGBA")
    # Frames follow "FRMS" and the count; walk them to the one wanted.
    at = data.index(b"FRMS") + 8
    for i in range(index + 1):
        regx, regy, x, y, w, h = struct.unpack_from("<6i", data, at)
        at += 24 + 4 + 24
        n = struct.unpack_from("<I", data, at)[0]
        at += 4 + n + 4
    return sheet.crop((x, y, x + w, y + h)), (regx, regy)


def compose(season, door_frame=0, floor="bare", glass=False):
    shop = Image.new("RGBA", (1024, 600), (0, 0, 0, 255))
    centred(shop, load("backgrounds/front_scene_%s.png" % season), (740, 93))
    centred(shop, load("backgrounds/scene_%s.png" % season), (233, 97))
    centred(shop, load("backgrounds/scene_%s_mask.png" % season), (233, 97))
    centred(shop, load("backgrounds/door_%s.png" % ("winter" if season == "winter" else "multiseason")), (961, 252))
    frame, (rx, ry) = anim_frame("doors/%s.anm" % ("glass_door" if glass else "door"), door_frame)
    shop.alpha_composite(frame, (959 - rx, 259 - ry))
    centred(shop, load("backgrounds/door_layer.png"), (965, 187.5))
    for half, centre in [("01", (256.4, 300)), ("02", (767.6, 300))]:
        pic = load("floors/floor_%s_%s.png" % (floor, half))
        pic.putalpha(load("floors/new_bg_mask_%s.png" % half).getchannel("R"))
        centred(shop, pic, centre)
    bottom_centred(shop, load("counters/back_counter.png"), (482, 285))
    bottom_centred(shop, load("counters/back_counter_top.png"), (482, 285))
    bottom_centred(shop, load("counters/parrot_counter.png"), (91, 392))
    bottom_centred(shop, load("counters/parrot_countertop.png"), (91, 392))
    bottom_centred(shop, load("counters/counter.png"), G.FRONT_COUNTER["anchor"])
    bottom_centred(shop, load("cages/large_birdcage_shadow.png"), (925, 601))
    bottom_centred(shop, load("counters/parrot_counter.png"), (1113, 560))
    bottom_centred(shop, load("counters/parrot_counter_mid.png"), (931, 584))
    bottom_centred(shop, load("counters/parrot_countertop.png"), (931, 584))
    return shop


# Cages: (picture, place, the way map it walks, pets shown in it). The place is the bottom middle of
# the picture, as the game sets it; the pets' points are measured from the picture's top-left, the
# way-map nodes from its top middle.
CAGES = [
    ("fishtankexotic", (253.5, 343.3), None, ("fish", [((57, 55), (104, 43)), ((57, 80), (104, 68)),
                                                       ((57, 99), (104, 87))])),
    ("fishtank", (328.5, 317.8), None, ("fish", [((57, 51), (104, 39)), ((57, 75), (104, 63)), ((57, 100), (104, 88))])),
    ("hedge_cage", (155, 490), "hedge_cage", ("hedgehogs/hh_ll.anm", 0.75)),
    ("hamster_cage", (605, 507), "hedge_cage", ("hamster/hamb_ll.anm", 1.0)),
    ("birdcage", (921, 537), None, ("bird", [(70, 92), (100, 82)])),
    ("bunny_pen", (903.5, 609.6), None, ("bunny", [(24, 111), (40, 117), (104, 115)])),
    # Kittens and puppies in the pens are adoptable ones, drawn at 62.5-87.5 %.
    ("kittykage", (284, 635), "kittykage", ("kittens/kb_ll.anm", 0.75)),
    ("puppypen", (616, 645), "puppypen", ("puppies/pup_b_ll.anm", 0.75)),
]
# The other tank and cage that replace these when bought.
UPGRADED = [("ultra_tank", (303.5, 326.3), None, ("fish", [((56, 94), (130, 72)), ((56, 122), (129, 91)),
             ((56, 136), (130, 112)), ((156, 63), (231, 40)), ((156, 87), (233, 56))])),
            ("large_birdcage", (933, 531), None, ("bird", [(58, 83), (100, 70), (142, 57), (184, 43)]))]
OVERLAYS = {"fishtankexotic": "fishtank", "hamster_cage": "hedge_cage"}
FEEDERS = {"fishtank": ((-42, 65), "food/fishfeeder_03.png", None), "fishtankexotic": ((-42, 65), "food/fishfeeder_02.png", None),
           "birdcage": ((30, 140), "food/bird_bowl_03.png", "food/bird_feeder_02.png"),
           "large_birdcage": ((0, 80), "food/bird_bowl_02.png", "food/bird_feeder_04.png"),
           "hedge_cage": ((38, 98), "food/catbowl_03.png", None), "hamster_cage": ((38, 98), "food/sa_bowl_01.png", "food/sa_feeder03.png"),
           "puppypen": ((-50, 74), "food/dogbowl_03.png", "food/dog_feeder01.png"),
           "kittykage": ((-57, 156), "food/catbowl_02.png", "food/cat_feeder04.png"),
           "bunny_pen": ((-1, 136), "food/sa_bowl_03.png", "food/sa_feeder02.png")}


def read_way(name):
    words = open(os.path.join(ASSETS, "cages/%s.way" % name)).read().split()
    n = int(words[0])
    points = [(float(words[1 + 2 * i]), float(words[2 + 2 * i])) for i in range(n)]
    table = [[int(w) for w in words[1 + 2 * n + r * n:1 + 2 * n + (r + 1) * n]] for r in range(n)]
    return points, table


def pet_picture(what, scale):
    if what == "fish":
        pic = load("fish/fish_red.png")
        scale = 0.4
    elif what == "bird":
        pic = load("parrot/parrot.png")
        scale = 0.75
    elif what == "bunny":
        pic = load("bunny/bunny_brn_ll_sheet.png").crop((0, 0, 96, 80))
        scale = 0.6
    else:
        pic, _ = anim_frame(what, 0)
    pic = pic.resize((max(1, round(pic.width * scale)), max(1, round(pic.height * scale))), Image.LANCZOS)
    return pic


def stand(canvas, pic, place):
    """A pet picture centred on its place, as the game draws pets."""
    canvas.alpha_composite(pic, (int(round(place[0] - pic.width / 2)), int(round(place[1] - pic.height / 2))))


def draw_cage(shop, cage, marks=False):
    name, anchor, way, (what, places) = cage[0], cage[1], cage[2], cage[3]
    body = load("cages/%s.png" % name)
    left, top = int(round(anchor[0] - body.width / 2)), int(round(anchor[1] - body.height))
    layer = Image.new("RGBA", shop.size, (0, 0, 0, 0))
    over = OVERLAYS.get(name, name)
    layer.alpha_composite(body, (left, top)) if left >= 0 else None
    for extra in ["_clean"]:
        path = os.path.join(ASSETS, "cages/%s%s.png" % (over, extra))
        if os.path.exists(path):
            layer.alpha_composite(load("cages/%s%s.png" % (over, extra)), (left, top))
    position = (anchor[0], anchor[1] - body.height)   # the cage's position: the picture's top middle
    offset, bowl, feeder = FEEDERS.get(name, ((0, 0), None, None))
    point = (position[0] + offset[0], position[1] + offset[1])

    def draw_feeder():
        scale = 0.75 if name in ("birdcage", "large_birdcage", "bunny_pen", "hamster_cage", "hedge_cage") else 1.0
        if feeder:
            f = load(feeder)
            f = f.resize((round(f.width * scale), round(f.height * scale)), Image.LANCZOS)
            dx = -16 if name == "bunny_pen" else 16
            centred(layer, f, (point[0] + dx, point[1] - 32))
        if bowl:
            centred(layer, load(bowl), point)
    if name == "puppypen":
        draw_feeder()
    if way:
        points, table = read_way(way)
        pic = pet_picture(what, places)
        for k, (x, y) in enumerate(points[:5]):
            stand(layer, pic, (position[0] + x, position[1] + y))
    else:
        pic = pet_picture(what, 1.0)
        for k, p in enumerate(places):
            if what == "fish":
                a, b = p
                p = ((a[0] + b[0]) / 2 + (k % 2) * 12 - 6, (a[1] + b[1]) / 2)
            stand(layer, pic, (left + p[0], top + p[1]))
    layer.alpha_composite(load("cages/%s_fg.png" % over), (left, top))
    if name != "puppypen":
        draw_feeder()
    if marks and way:
        d = ImageDraw.Draw(layer)
        absolute = [(position[0] + x, position[1] + y) for x, y in points]
        for a in range(len(points)):
            for b in range(len(points)):
                if table[a][b] == b and a != b:
                    d.line([absolute[a], absolute[b]], fill=(255, 0, 200, 255), width=1)
        for k, (x, y) in enumerate(absolute):
            d.ellipse((x - 3, y - 3, x + 3, y + 3), fill=(255, 0, 200, 255))
            d.text((x + 4, y - 12), str(k), fill=(90, 0, 70, 255))
    shop.alpha_composite(layer)


# Floor cells each fixed cage or pen blocks: first cell, extent along x and y.
FOOTPRINTS = {"hedge_cage": ((11, 2), 3, 3), "hamster_cage": ((8, 6), 3, 3), "kittykage": ((13, 6), 5, 4),
              "puppypen": ((11, 10), 5, 4), "birdcage": ((7, 12), 3, 2), "large_birdcage": ((7, 12), 5, 2)}


def draw_footprints(shop, names):
    d = ImageDraw.Draw(shop)
    for name in names:
        if name not in FOOTPRINTS:
            continue
        (cx, cy), w, h = FOOTPRINTS[name]
        for x in range(cx, cx + w):
            for y in range(cy, cy + h):
                if name == "puppypen" and (x - cx, y - cy) in [(0, 0), (4, 0), (4, 3)]:
                    continue
                px, py = 653.5 - 50 * x + 50 * y, 190.27 + 17 * x + 17 * y
                d.polygon([(px, py - 17), (px + 50, py), (px, py + 17), (px - 50, py)], outline=(0, 90, 255, 255))



def compose_with_cages(upgraded=False, marks=False):
    shop = compose("summer", floor="carpet")
    cages = [c for c in CAGES if not upgraded or c[0] not in ("fishtank", "fishtankexotic", "birdcage")]
    if upgraded:
        cages += UPGRADED
    if marks:
        draw_footprints(shop, [c[0] for c in cages])
    for cage in sorted(cages, key=lambda c: c[1][1]):
        draw_cage(shop, cage, marks)
    if marks:
        d = ImageDraw.Draw(shop)
        for x, y in [(11, 10), (13, 6), (12, 2), (8, 7), (7, 13)]:
            px, py = 653.5 - 50 * x + 50 * y, 190.27 + 17 * x + 17 * y
            d.line([(px - 6, py - 6), (px + 6, py + 6)], fill=(255, 0, 0, 255), width=3)
            d.line([(px - 6, py + 6), (px + 6, py - 6)], fill=(255, 0, 0, 255), width=3)
    return shop


def screen_with_hud(shop, scroll):
    """The 800 x 600 screen: the shop scrolled by `scroll` pixels with the HUD drawn over it."""
    screen = shop.crop((scroll, 0, scroll + 800, 600))
    centred(screen, load("gui/guiboard_left.png"), (91, 53.5))
    centred(screen, load("gui/clock.png"), (144.5, 39))
    centred(screen, load("gui/clockhand.png").rotate(-100, resample=Image.BICUBIC), (144.5, 39))
    closed = load("images/closed.png")
    centred(screen, closed.resize((closed.width * 3 // 4, closed.height * 3 // 4), Image.LANCZOS), (90, 35))
    centred(screen, load("gui/pause_up.png"), (39, 51))
    centred(screen, load("gui/guiboard_right.png"), (709, 53.5))
    centred(screen, load("gui/cashballoon.png"), (746, 44))
    centred(screen, load("gui/goal.png"), (674, 44))
    centred(screen, load("gui/goal_2_rings.png"), (674, 44))
    d = ImageDraw.Draw(screen)
    font = ImageFont.truetype("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf", 16)
    for text, xy in [("Mon", (90, 86)), ("Week 1", (89, 71)), ("$125", (745, 51)), ("$60", (673, 47))]:
        d.text(xy, text, font=font, fill=(58, 42, 38, 255), anchor="mm")
    centred(screen, load("cursor/cursor_h.png"), (400 + 16, 300 + 16))
    return screen


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "previews", "shop_preview.png")
    views = [("summer, bare floor, door closed", compose("summer")),
             ("fall, carpet, door half open", compose("fall", 4, "carpet")),
             ("winter, paw carpet, sliding door open", compose("winter", 7, "paw", glass=True)),
             ("spring, bare floor, door open", compose("spring", 7))]
    sheet = Image.new("RGBA", (2 * 1024 + 10, 2 * 630 + 10), (255, 255, 255, 255))
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18)
    d = ImageDraw.Draw(sheet)
    for i, (label, view) in enumerate(views):
        x, y = (i % 2) * 1034, (i // 2) * 640
        sheet.alpha_composite(view, (x, y + 30))
        d.text((x + 6, y + 4), label, font=font, fill=(0, 0, 0, 255))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    sheet.convert("RGB").save(out)
    views[0][1].convert("RGB").save(out.replace(".png", "_summer.png"))
    pair = Image.new("RGBA", (1610, 600), (255, 255, 255, 255))
    pair.alpha_composite(screen_with_hud(views[0][1], 0), (0, 0))
    pair.alpha_composite(screen_with_hud(views[0][1], 224), (810, 0))
    pair.convert("RGB").save(out.replace(".png", "_screens.png"))
    compose_with_cages().convert("RGB").save(out.replace(".png", "_cages.png"))
    compose_with_cages(upgraded=True).convert("RGB").save(out.replace(".png", "_cages_upgraded.png"))
    compose_with_cages(marks=True).convert("RGB").save(out.replace(".png", "_cages_waymaps.png"))
    print("shop preview -> %s" % out)


if __name__ == "__main__":
    main()
