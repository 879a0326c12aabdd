# The shop's overlays and icons: what figures carry (bag, box), what they show over their heads
# (speech and tutorial bubbles, denial, check mark, z, vet plus), marks on the floor (shadow, dirt),
# the side alerts, the upgrade cards' pictures, the white wish silhouettes and the fallback names
# the game only asks for when a kind is unknown.
import math

from PIL import Image, ImageFilter

from figures import pets
from twassets.draw import Canvas, PALETTE, emoji, rgba, shade
from twassets.png import save_png

INK = rgba(PALETTE["ink"])
CREAM = rgba(PALETTE["cream"])
WHITE = rgba(PALETTE["white"])
BERRY = rgba(PALETTE["berry"])
TEAL = rgba(PALETTE["teal"])
GOLD = rgba(PALETTE["gold"])
CARD = (222, 170, 112)


def shadow():
    """A soft dark oval laid under every figure's feet (drawn at half opacity)."""
    c = Canvas(72, 28)
    c.ellipse((8, 6, 64, 22), rgba(PALETTE["shadow"], 200))
    return c.image().filter(ImageFilter.GaussianBlur(2.5))


def bag():
    """A knotted clear bag of water with a fish in it."""
    c = Canvas(44, 56)
    c.polygon([(22, 4), (17, 12), (27, 12)], rgba(PALETTE["teal_light"], 220), outline=INK, width=1.2)
    c.ellipse((4, 12, 40, 54), (190, 228, 240, 200), outline=INK, width=1.2)
    c.rect((6, 26, 38, 52), (120, 190, 226, 150), radius=14)
    c.line([(18, 11), (26, 11)], BERRY, 2.5)
    pic = c.image()
    fish = emoji(pets.FISH, 22)
    pic.alpha_composite(fish, (11, 27))
    c2 = Canvas(44, 56)
    c2.line([(12, 20), (10, 34)], (255, 255, 255, 170), 2)
    pic.alpha_composite(c2.image())
    return pic


def box():
    """A cardboard pet carrier with air holes and a handle, seen from the corner."""
    c = Canvas(64, 58)
    brown, dark, light = (196, 150, 96), (150, 106, 64), (226, 186, 130)
    c.polygon([(6, 22), (32, 32), (32, 56), (6, 46)], brown, outline=INK, width=1.2)
    c.polygon([(32, 32), (58, 22), (58, 46), (32, 56)], dark, outline=INK, width=1.2)
    c.polygon([(6, 22), (32, 12), (58, 22), (32, 32)], light, outline=INK, width=1.2)
    c.line([(32, 12), (32, 32)], INK, 1.0)
    c.polygon([(24, 15), (26, 4), (38, 4), (40, 15)], None, outline=INK, width=2.2)
    for x, y in [(13, 33), (20, 36), (13, 40), (20, 43)]:
        c.ellipse((x - 2, y - 2, x + 2, y + 2), INK)
    c.line([(38, 40), (50, 35)], shade(dark, 0.8), 2)
    return c.image()


def speech_bubble():
    """The wish bubble, drawn at half size centred on its point: a round cloud whose middle lies 15
    pixels right of the point, where the game puts a lone wish icon (two icons stand 15 above and
    below it), with its tail down to the left towards the customer's head."""
    w, h = 200, 150
    cx, cy, rx, ry = w // 2 + 30, h // 2, 64, 62
    c = Canvas(w, h)
    tail = [(cx - 44, cy + 36), (14, h - 4), (cx - 28, cy + 52)]
    c.polygon(tail, WHITE, outline=INK, width=2.2)
    c.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), WHITE, outline=INK, width=2.4)
    c.polygon([(cx - 42, cy + 34), (20, h - 10), (cx - 30, cy + 48)], WHITE)
    return c.image()


def tutorial_bubble():
    """The tutorial's bubble, drawn centred on its text: the round part is centred in the picture
    (the tail below it, the same room left clear above), and its inner line holds the largest text
    box at each of the game's three scales with room to spare."""
    c = Canvas(300, 240)
    c.polygon([(40, 206), (16, 238), (84, 212)], CREAM, outline=INK, width=2.4)
    c.rect((4, 24, 296, 216), CREAM, radius=30, outline=INK, width=2.6)
    c.polygon([(44, 210), (22, 233), (80, 214)], CREAM)
    c.rect((12, 32, 288, 208), None, radius=24, outline=rgba(PALETTE["teal_light"]), width=1.5)
    return c.image()


def alert(right):
    """A bright arrow at the screen's edge pointing to a cage that needs care."""
    c = Canvas(56, 56)
    pts = [(50, 28), (24, 6), (24, 18), (6, 18), (6, 38), (24, 38), (24, 50)]
    c.polygon([(x + 2, y + 2) for x, y in pts], rgba(PALETTE["shadow"], 90))
    c.polygon(pts, rgba((250, 120, 60)), outline=INK, width=2)
    c.polygon([(44, 28), (28, 14), (28, 22), (10, 22), (10, 26), (30, 26)], rgba((255, 200, 120)))
    pic = c.image()
    return pic if right else pic.transpose(Image.FLIP_LEFT_RIGHT)


def round_icon(draw_inner, size=48, fill=WHITE):
    c = Canvas(size, size)
    c.ellipse((2, 2, size - 2, size - 2), fill, outline=INK, width=2)
    draw_inner(c, size)
    return c.image()


def checkmark():
    c = Canvas(48, 48)
    pts = [(6, 26), (18, 38), (42, 10)]
    c.line(pts, INK, 11)
    c.line(pts, rgba((90, 190, 90)), 7)
    return c.image()


def denial():
    def inner(c, s):
        c.ellipse((8, 8, s - 8, s - 8), None, outline=rgba((214, 50, 50)), width=6)
        c.line([(15, s - 15), (s - 15, 15)], rgba((214, 50, 50)), 6)
    return round_icon(inner, 64)


def vet_plus():
    def inner(c, s):
        m = s / 2
        c.rect((m - 4, 8, m + 4, s - 8), rgba((220, 50, 60)), radius=1.5)
        c.rect((8, m - 4, s - 8, m + 4), rgba((220, 50, 60)), radius=1.5)
    return round_icon(inner, 44)


def z_mark():
    c = Canvas(32, 36)
    pts = [(6, 8), (26, 8), (8, 28), (28, 28)]
    c.line(pts, INK, 7)
    c.line(pts, rgba((170, 200, 250)), 4)
    return c.image()


def dirt():
    """A puddle of mess on the floor, flattened to the floor's slant."""
    c = Canvas(96, 52)
    mud, dark = rgba((134, 96, 56), 235), rgba((98, 66, 36), 235)
    blobs = [(48, 26, 30, 15), (24, 30, 14, 8), (72, 22, 15, 9), (60, 36, 12, 7), (34, 18, 10, 6)]
    for x, y, rx, ry in blobs:
        c.ellipse((x - rx, y - ry, x + rx, y + ry), mud)
    for x, y, rx, ry in [(44, 24, 10, 4), (70, 21, 5, 2.5), (26, 31, 5, 2.5)]:
        c.ellipse((x - rx, y - ry, x + rx, y + ry), dark)
    for x, y in [(10, 20), (86, 36), (80, 10), (16, 42)]:
        c.ellipse((x - 3, y - 2, x + 3, y + 2), mud)
    return c.image()


def card(char, size=64):
    """An upgrade card's picture: the emoji on a round tile."""
    c = Canvas(size, size)
    c.ellipse((2, 2, size - 2, size - 2), rgba(CARD), outline=INK, width=2)
    pic = c.image()
    pic.alpha_composite(emoji(char, size - 18), (9, 9))
    return pic


def litter_card():
    """The self-cleaning litter box: a tray of litter with a sparkle over it."""
    c = Canvas(64, 64)
    c.ellipse((2, 2, 62, 62), rgba(CARD), outline=INK, width=2)
    c.polygon([(12, 34), (52, 34), (48, 48), (16, 48)], rgba(PALETTE["teal"]), outline=INK, width=1.6)
    c.ellipse((14, 29, 50, 39), rgba((236, 226, 200)), outline=INK, width=1.2)
    pic = c.image()
    pic.alpha_composite(emoji("\u2728", 24), (30, 6))
    return pic


def new_flag():
    """The NEW! flag behind the game's tilted label: small enough to stay off a shop tab's word."""
    c = Canvas(50, 24)
    c.polygon([(2, 2), (48, 2), (42, 12), (48, 22), (2, 22)], BERRY, outline=INK, width=1.4)
    return c.image()


def catalog_hilite():
    """A warm glowing frame laid over a shop card: drawn centred on the card's 155 x 195 area, its
    gold rim lies on the edge of the card picture the shop draws there (8 and 3 pixels beyond the
    area), the glow just outside."""
    margin, w, h = 6, 155 + 2 * 8, 195 + 2 * 3
    c = Canvas(w + 2 * margin, h + 2 * margin)
    c.rect((margin - 2, margin - 2, w + margin + 2, h + margin + 2), None, radius=12, outline=GOLD, width=6)
    glow = c.image().filter(ImageFilter.GaussianBlur(3))
    glow.alpha_composite(c.image())
    return glow


def silhouette(picture):
    """The picture's shape, pale and edged in ink (a wish of any colour): it must read on the white
    wish bubble at half size, and stay light enough for the game's tint to show."""
    pad = 3   # room for the edge where the shape meets the picture's border
    padded = Image.new("RGBA", (picture.width + 2 * pad, picture.height + 2 * pad), (0, 0, 0, 0))
    padded.paste(picture, (pad, pad))
    a = padded.getchannel("A").point(lambda v: 255 if v > 96 else v * 255 // 96)
    fill = Image.new("RGBA", padded.size, (206, 216, 232, 0))
    fill.putalpha(a)
    edge = Image.new("RGBA", padded.size, rgba(PALETTE["ink"])[:3] + (0,))
    edge.putalpha(a.filter(ImageFilter.MaxFilter(5)))
    edge.alpha_composite(fill)
    return edge


def whites():
    out = {
        "whites/question_mark00.png": silhouette(emoji("\u2753", 60)),
        "whites/fish_white.png": silhouette(emoji(pets.FISH, 60)),
        "whites/parrot_white.png": silhouette(emoji(pets.PARROT, 60)),
        "whites/ham_white.png": silhouette(emoji(pets.HAMSTER_FACE, 60)),
        "whites/rabbit_white.png": silhouette(emoji(pets.RABBIT, 60)),
        "whites/hedge_white.png": silhouette(emoji(pets.HEDGEHOG, 60)),
        "whites/white_pup.png": silhouette(emoji(pets.DOG, 60)),
        "whites/white_kitten.png": silhouette(emoji(pets.CAT, 60)),
    }
    return out


def main():
    for right in (False, True):
        save_png("images/alert_%s.png" % ("right" if right else "left"), alert(right))
    save_png("images/bag.png", bag())
    save_png("images/box.png", box())
    save_png("images/cash_icon.png", card("\U0001F4B5", 48))
    save_png("images/catbox.png", litter_card())
    save_png("images/checkmark.png", checkmark())
    save_png("images/denial.png", denial())
    save_png("images/dirt.png", dirt())
    save_png("images/newflag.png", new_flag())
    save_png("images/shadow.png", shadow())
    save_png("images/snails.png", card("\U0001F40C"))
    save_png("images/speed.png", card("\U0001F45F"))
    save_png("images/speech_bubble.png", speech_bubble())
    save_png("images/tutorial_bubble.png", tutorial_bubble())
    save_png("images/vet_plus.png", vet_plus())
    save_png("images/z.png", z_mark())
    save_png("buttons/catalog_hilite.png", catalog_hilite())
    silhouettes = whites()
    for name, picture in silhouettes.items():
        save_png(name, picture)
    # Names the game falls back on for an unknown kind: never seen in play, present so nothing is logged.
    save_png("images/question_mark.png", silhouettes["whites/question_mark00.png"])
    save_png("fish/fish_white.png", silhouettes["whites/fish_white.png"])
    save_png("parrot/parrot.png", silhouettes["whites/parrot_white.png"])
    save_png("kittens/kitten.png", silhouettes["whites/white_kitten.png"])
    save_png("puppies/puppy.png", silhouettes["whites/white_pup.png"])
    blank = Image.new("RGBA", (4, 4), (0, 0, 0, 0))
    for folder in ["hamster", "bunny", "hedgehogs", "accessories", "fishbowls"]:
        save_png("%s/none.png" % folder, blank)


if __name__ == "__main__":
    main()
