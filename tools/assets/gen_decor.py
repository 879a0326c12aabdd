# The store pet's doghouse in its three breathing frames, and the eight season decals: window
# stickers the season decor upgrades put up on the shop's walls.
from PIL import Image, ImageFilter
from twassets.draw import Canvas, PALETTE, rgba, shade, emoji
from twassets.png import save_png

INK = rgba(PALETTE["ink"])
# The doghouse is drawn on a 140 x 130 plan and shown at this size: small enough to stand in the
# corner by the door, clear of the pegboard's hooks and of the stack beside it.
DOGHOUSE_SIZE = (100, 93)

# Decal name: the sticker's picture and its size in pixels.
DECALS = {
    "spring1": ("\U0001F337", 72), "summer1": ("\U0001F31E", 76), "summer3": ("\U0001F349", 64),
    "fall1": ("\U0001F341", 70), "fall3": ("\U0001F383", 64), "fall4": ("\U0001F330", 56),
    "winter1": ("\u2744\ufe0f", 72), "winter3": ("\u26c4", 76),
}


def sticker(char, size):
    """An emoji with the white cut edge of a sticker."""
    pic = emoji(char, size)
    pad = 6
    out = Image.new("RGBA", (size + 2 * pad, size + 2 * pad), (255, 255, 255, 0))
    edge = Image.new("L", out.size, 0)
    edge.paste(pic.getchannel("A"), (pad, pad))
    edge = edge.filter(ImageFilter.MaxFilter(7)).point(lambda v: 255 if v > 40 else 0)
    out.putalpha(edge.filter(ImageFilter.GaussianBlur(0.8)))
    out.alpha_composite(pic, (pad, pad))
    return out


def doghouse(frame):
    """A wooden doghouse seen from the front-left. Frame 0 shows the doorway empty: the house
    before the store pet moves in, while the pet is out, and while it sleeps (the rising "z" tell
    that); in frames 1 and 2 the awake pet's back stirs in the doorway."""
    c = Canvas(140, 130)
    wall, side, roof = PALETTE["berry"], shade(PALETTE["berry"], 0.75), PALETTE["wood_dark"]
    c.polygon([(14, 62), (70, 80), (70, 126), (14, 108)], rgba(wall), outline=INK, width=2)
    c.polygon([(70, 80), (126, 62), (126, 108), (70, 126)], rgba(side), outline=INK, width=2)
    c.polygon([(42, 24), (8, 64), (70, 84), (100, 42)], rgba(roof), outline=INK, width=2)
    c.polygon([(100, 42), (70, 84), (132, 64)], rgba(shade(roof, 0.8)), outline=INK, width=2)
    # The doorway, dark inside, with the awake pet's back showing in it.
    c.ellipse((28, 78, 58, 122), rgba((40, 28, 24)), outline=INK, width=2)
    if frame > 0:
        rise = [0, 0, 4][frame]
        c.ellipse((31, 104 - rise, 55, 124 - rise), rgba(PALETTE["wood_light"]), outline=INK, width=1.5)
    c.polygon([(14, 108), (70, 126), (126, 108), (126, 112), (70, 130), (14, 112)], rgba(PALETTE["shadow"], 90))
    c.rect((61, 58, 79, 66), rgba(PALETTE["gold"]), radius=2, outline=INK, width=1)
    return c.big.resize(DOGHOUSE_SIZE, Image.LANCZOS)


def main():
    for frame in range(3):
        save_png("backgrounds/doghouse%d.png" % frame, doghouse(frame))
    for name, (char, size) in DECALS.items():
        save_png("decals/%s.png" % name, sticker(char, size))


if __name__ == "__main__":
    main()
