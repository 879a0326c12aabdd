# Composes the empty shop as the game draws it (scenes, window frame, door frame, door, door
# layer, the interior with its mask, then the counters in their layers) for each season, and
# writes one PNG with the four seasons and the doors half open.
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
    print("shop preview -> %s" % out)


if __name__ == "__main__":
    main()
