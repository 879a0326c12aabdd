# The summer shop with people in it, each drawn as the game draws it (scaled about the frame
# centre, lifted by its share of the frame height, the shadow at the feet): the keeper walking with
# a bagged fish, three customers of different types at the counter, one with a wish bubble, the
# store kitten, and a mess on the floor.
#   /usr/bin/python3 tools/assets/people_preview.py [output.png]   (default build/previews/people_in_shop.png)
import os
import sys
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from twassets.paths import ROOT  # noqa: E402
from twassets.draw import cell_point  # noqa: E402
from shop_preview import compose, load, centred  # noqa: E402
from figure_preview import frames_of  # noqa: E402


def scaled(picture, s):
    return picture.resize((max(1, round(picture.width * s)), max(1, round(picture.height * s))), Image.LANCZOS)


def figure(shop, frame, feet_point, scale, lift, mirror=False):
    """Draws a frame whose centre sits lift x its height above the feet point; returns the centre."""
    shadow = load("images/shadow.png")
    shadow.putalpha(shadow.getchannel("A").point(lambda v: v // 2))
    centred(shop, scaled(shadow, 1.1), feet_point)
    pic = frame.transpose(Image.FLIP_LEFT_RIGHT) if mirror else frame
    centre = (feet_point[0], feet_point[1] - lift * frame.height)
    centred(shop, scaled(pic, scale), centre)
    return centre


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "previews", "people_in_shop.png")
    shop = compose("summer")
    centred(shop, scaled(load("images/dirt.png"), 0.8), cell_point(5, 8))
    kitten = frames_of("shop_cat/sc_ll.xml")[3]
    figure(shop, kitten, cell_point(3, 9), 0.8, 0.30)
    # Customers wait at the counter showing frame 6 of their ll walk.
    waiting = [("customers/dad/dad_ll.anm", (3, 4), 0.85, 0.35), ("customers/girl/g_ll.anm", (4, 5), 0.70, 0.35),
               ("customers/granny/gran_ll.anm", (4, 7), 0.85, 0.35)]
    heads = []
    for name, cell, s, lift in waiting:
        frame = frames_of(name)[6]
        centre = figure(shop, frame, cell_point(*cell), s, lift)
        heads.append((centre[0], centre[1] - frame.height * s * 0.5))
    bubble = scaled(load("images/speech_bubble.png"), 0.5)
    point = (heads[0][0] + 30, heads[0][1] - 20)
    centred(shop, bubble, point)
    for dy in (-15, 15):
        icon = scaled(load("whites/fish_white.png"), 0.35 if dy < 0 else 0.3)
        centred(shop, icon, (point[0] + 15 - 12, point[1] + dy * 0.6))
    # The keeper walks down-left with the bag in the first hand at the one-hand offset.
    keeper = frames_of("brisle/brisle_carry_1hand/brisle_carry_1h_ll.xml")[2]
    centre = figure(shop, keeper, cell_point(6, 3), 0.85, 0.34)
    # The game draws a carried fish's bag 10 px above the hand point, the sprite position plus the offset.
    centred(shop, scaled(load("images/bag.png"), 0.8), (centre[0] + 19, centre[1] + 8 - 10))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    shop.convert("RGB").save(out)
    shop.crop((300, 100, 812, 500)).resize((1024, 800), Image.LANCZOS).convert("RGB").save(
        out.replace(".png", "_close.png"))
    print("people in the shop -> %s" % out)


if __name__ == "__main__":
    main()
