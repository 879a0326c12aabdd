# Pictures of the start-up screens: mouse cursors, the main menu's logo, the prompt dialogs and
# their buttons, and the shop's HUD (the menus' own pictures are gen_menus.py's).
import math
from PIL import Image, ImageFilter
from twassets.draw import Canvas, PALETTE, SEASONS, rgba, shade, drop_shadow, emoji
from twassets.png import save_png

INK = rgba(PALETTE["ink"])
CREAM = rgba(PALETTE["cream"])
TEAL = rgba(PALETTE["teal"])
TEAL_DARK = rgba(PALETTE["teal_dark"])
TEAL_LIGHT = rgba(PALETTE["teal_light"])
WOOD = rgba(PALETTE["wood"])
WOOD_DARK = rgba(PALETTE["wood_dark"])
GOLD = rgba(PALETTE["gold"])
BERRY = rgba(PALETTE["berry"])
WHITE = rgba(PALETTE["white"])


# -- cursors: 32 x 32, drawn with the tip on the hot spot ---------------------------------------

def arrow_cursor():
    c = Canvas(32, 32)
    tip = (1, 1)
    shape = [tip, (1, 23), (7, 18), (11, 27), (15, 25), (11, 17), (19, 17)]
    c.polygon([(x + 1, y + 1) for x, y in shape], rgba(PALETTE["shadow"], 90))
    c.polygon(shape, CREAM, outline=INK, width=1.6)
    c.polygon([(3, 6), (3, 18), (6, 15)], TEAL_LIGHT)
    return c.image()


def hand_cursor(pressed):
    """A pointing hand turned so that the fingertip sits on the hot spot (0, 0)."""
    pic = emoji("\U0001F446", 28).rotate(28, resample=Image.BICUBIC, expand=True)   # index pointing up
    if pressed:
        pic = pic.resize((pic.width * 9 // 10, pic.height * 9 // 10), Image.LANCZOS)
    alpha = pic.getchannel("A").point(lambda v: 255 if v > 100 else 0)
    left, top, _, _ = alpha.getbbox()
    # The fingertip is the highest opaque pixel; put it one pixel in from the corner.
    row = [x for x in range(pic.width) if alpha.getpixel((x, top))]
    tip_x = row[0] if row else left
    out = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    out.alpha_composite(pic, (1 - tip_x + (1 if pressed else 0), 1 - top + (1 if pressed else 0)))
    return out


def open_hand_cursor():
    pic = emoji("\u270b", 26)   # raised hand
    out = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    out.alpha_composite(pic, (12 - 13, 18 - 14))
    return out


def grab_cursor():
    pic = emoji("\u270a", 22)   # raised fist
    out = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    out.alpha_composite(pic, (0, 8 - 6))
    return out


def colour_keyed(pic):
    """The engine draws its cursor with a colour key, pure magenta, and no alpha: every pixel is
    either the cursor's, fully opaque, or magenta and fully transparent (so the picture still draws
    right where it is used as an ordinary texture)."""
    out = Image.new("RGBA", pic.size, (255, 0, 255, 0))
    for y in range(pic.height):
        for x in range(pic.width):
            r, g, b, a = pic.getpixel((x, y))
            if a >= 128:
                # A cursor pixel that happens to be magenta would vanish under the key.
                out.putpixel((x, y), (r, g, b, 255) if (r, g, b) != (255, 0, 255) else (254, 0, 254, 255))
    return out


def cursors():
    save_png("cursor/cursor_h.png", colour_keyed(arrow_cursor()))
    save_png("cursor/click_h.png", colour_keyed(hand_cursor(False)))
    save_png("cursor/click2_h.png", colour_keyed(hand_cursor(True)))
    save_png("cursor/open_h.png", colour_keyed(open_hand_cursor()))
    save_png("cursor/grab_h.png", colour_keyed(grab_cursor()))


# -- buttons and panels --------------------------------------------------------------------------

def pill_button(w, h, top, bottom, rim, glow=False, pressed=False):
    c = Canvas(w, h)
    inset = 3
    y0 = inset + (2 if pressed else 0)
    if not pressed:
        c.rect((inset, inset + 3, w - inset, h - inset + 0), rgba(PALETTE["shadow"], 80), radius=(h - 2 * inset) // 2)
    c.gradient_rect((inset, y0, w - inset, h - inset - (0 if pressed else 3)), top, bottom, radius=(h - 2 * inset) // 2)
    c.rect((inset, y0, w - inset, h - inset - (0 if pressed else 3)), None, radius=(h - 2 * inset) // 2,
           outline=rim, width=2)
    # A soft highlight along the top, leaving the middle plain for the label.
    c.rect((inset + 10, y0 + 4, w - inset - 10, y0 + 9), rgba(PALETTE["white"], 70 if not glow else 110), radius=3)
    pic = c.image()
    if glow:
        halo = pic.getchannel("A").filter(ImageFilter.GaussianBlur(3))
        glow_layer = Image.new("RGBA", pic.size, GOLD)
        glow_layer.putalpha(halo.point(lambda v: v * 3 // 5))
        glow_layer.alpha_composite(pic)
        pic = glow_layer
    return pic


def menu_buttons():
    bw, bh = 150, 46
    save_png("screens/button_normal.png", pill_button(bw, bh, shade(PALETTE["berry"], 1.2), shade(PALETTE["berry"], 0.8),
                                                      INK))
    save_png("screens/button_hilite.png", pill_button(bw, bh, shade(PALETTE["berry"], 1.4), PALETTE["berry"], INK,
                                                      glow=True))
    save_png("screens/button_pressed.png", pill_button(bw, bh, shade(PALETTE["berry"], 0.8),
                                                       shade(PALETTE["berry"], 0.65), INK, pressed=True))


def pawprint():
    c = Canvas(26, 26)
    col = rgba(PALETTE["wood_dark"], 150)
    c.ellipse((7, 11, 19, 23), col)
    for x, y in [(5, 7), (10, 3), (16, 3), (21, 7)]:
        c.ellipse((x - 3, y - 3, x + 3, y + 3), col)
    return c.image()


def logo():
    w, h = 360, 170
    c = Canvas(w, h)
    c.rect((8, 22, w - 8, h - 16), rgba(PALETTE["shadow"], 70), radius=30)
    c.gradient_rect((6, 16, w - 10, h - 22), shade(PALETTE["cream"], 1.05), shade(PALETTE["wood_light"], 1.1), radius=28)
    c.rect((6, 16, w - 10, h - 22), None, radius=28, outline=INK, width=3)
    c.rect((18, 28, w - 22, h - 34), None, radius=20, outline=rgba(PALETTE["wood"], 160), width=2)
    c.text((w // 2 + 2, 66), "Furrowdale", 50, rgba(PALETTE["shadow"], 120))
    c.text((w // 2, 63), "Furrowdale", 50, TEAL_DARK)
    c.text((w // 2, 110), "PET  SHOP", 30, BERRY)
    pic = c.image()
    for ch, x, y, s in [("\U0001F436", 12, 0, 54), ("\U0001F431", w - 68, 0, 54), ("\U0001F41F", w - 84, h - 66, 44),
                        ("\U0001F430", 20, h - 64, 46)]:
        pic.alpha_composite(emoji(ch, s), (x, y))
    return pic


def menu_background():
    """The shop's front seen from across a summer street; the left side stays calm for the menu's board."""
    w, h = 800, 600
    sky = SEASONS["summer"]
    # Clouds, glare, pavement lines and shadow are translucent: blended, so the screen stays opaque.
    c = Canvas(w, h, blend=True)
    c.gradient_rect((0, 0, w, 420), sky["sky"][0], sky["sky"][1])
    for cx, cy, r in [(120, 70, 40), (170, 60, 52), (225, 78, 36), (560, 50, 30), (600, 44, 40), (640, 56, 28)]:
        c.ellipse((cx - r, cy - r * 0.6, cx + r, cy + r * 0.6), rgba(PALETTE["white"], 220))
    # Pavement and street.
    c.gradient_rect((0, 420, w, h), shade(PALETTE["cream"], 0.92), shade(PALETTE["wood_light"], 0.85))
    for x in range(-40, w, 70):
        c.line([(x, 420), (x - 60, h)], rgba(PALETTE["wood_dark"], 40), width=2)
    c.rect((0, 560, w, h), rgba(shade(PALETTE["ink"], 1.6)))
    # Hedge and trees behind the shop.
    for x in range(-20, w + 40, 46):
        c.ellipse((x, 360, x + 70, 440), rgba(shade(sky["tree"], 0.9)))
    # The shop front on the right.
    x0, x1, top = 330, 790, 130
    c.rect((x0 + 8, top + 10, x1 + 8, 430), rgba(PALETTE["shadow"], 70))
    c.gradient_rect((x0, top, x1, 430), shade(PALETTE["cream"], 1.02), shade(PALETTE["cream"], 0.88))
    c.rect((x0, top, x1, 430), None, outline=INK, width=3)
    c.rect((x0 - 10, top - 28, x1 + 10, top + 14), TEAL_DARK, radius=6, outline=INK, width=3)
    c.text(((x0 + x1) // 2, top - 8), "FURROWDALE PETS", 30, CREAM)
    # Striped awning.
    stripes = 12
    sw = (x1 - x0 + 20) / stripes
    for i in range(stripes):
        col = BERRY if i % 2 == 0 else CREAM
        xa = x0 - 10 + i * sw
        c.polygon([(xa, top + 14), (xa + sw, top + 14), (xa + sw, top + 54), (xa, top + 54)], col)
        c.ellipse((xa, top + 42, xa + sw, top + 66), col)
    c.line([(x0 - 10, top + 14), (x1 + 10, top + 14)], INK, width=3)
    # Display window with pets, and the door.
    wx0, wx1, wy0, wy1 = x0 + 24, x0 + 300, top + 84, 400
    c.gradient_rect((wx0, wy0, wx1, wy1), shade(sky["sky"][1], 0.95), shade(PALETTE["teal_light"], 0.9), radius=6)
    c.rect((wx0, wy0, wx1, wy1), None, radius=6, outline=WOOD_DARK, width=6)
    c.line([((wx0 + wx1) / 2, wy0), ((wx0 + wx1) / 2, wy1)], WOOD_DARK, width=4)
    c.polygon([(wx0 + 20, wy0 + 10), (wx0 + 60, wy0 + 10), (wx0 + 20, wy0 + 70)], rgba(PALETTE["white"], 80))
    dx0, dx1 = x0 + 330, x0 + 430
    c.rect((dx0, top + 84, dx1, 430), TEAL, radius=4, outline=INK, width=3)
    c.rect((dx0 + 14, top + 100, dx1 - 14, top + 200), rgba(shade(sky["sky"][1], 0.95)), radius=4,
           outline=TEAL_DARK, width=3)
    c.ellipse((dx1 - 26, 300, dx1 - 14, 312), GOLD, outline=INK, width=1)
    c.rect((wx0 - 6, wy1 + 2, wx1 + 6, wy1 + 14), WOOD, outline=INK, width=2)
    pic = c.image()
    for ch, x, y, s in [("\U0001F415", x0 + 40, 300, 90), ("\U0001F408", x0 + 160, 318, 76),
                        ("\U0001F420", x0 + 60, 240, 44), ("\U0001F99C", x0 + 210, 228, 64),
                        ("\U0001F407", x0 + 245, 340, 54)]:
        pic.alpha_composite(emoji(ch, s), (x, y))
    return pic


def dialog(w, h, title_band=True):
    # Blended: the translucent inner rim tints the cream under it instead of cutting a see-through
    # line into the dialog.
    c = Canvas(w, h, blend=True)
    c.rect((10, 14, w - 4, h - 2), rgba(PALETTE["shadow"], 90), radius=26)
    c.gradient_rect((4, 4, w - 10, h - 10), shade(PALETTE["cream"], 1.06), shade(PALETTE["cream"], 0.9), radius=24)
    if title_band:
        c.gradient_rect((4, 4, w - 10, 58), shade(PALETTE["teal"], 1.15), PALETTE["teal_dark"], radius=24)
        c.rect((4, 40, w - 10, 58), rgba(PALETTE["teal_dark"]))
        c.line([(4, 58), (w - 10, 58)], INK, width=2)
    c.rect((4, 4, w - 10, h - 10), None, radius=24, outline=INK, width=3)
    c.rect((14, 66 if title_band else 14, w - 20, h - 20), None, radius=16, outline=rgba(PALETTE["wood"], 120), width=2)
    pic = c.image()
    paw = pawprint()
    pic.alpha_composite(paw, (w - 46, h - 46))
    pic.alpha_composite(paw.transpose(Image.FLIP_LEFT_RIGHT), (22, h - 46))
    return pic


def slider_track():
    c = Canvas(220, 24)
    c.rect((2, 8, 218, 18), rgba(PALETTE["shadow"], 70), radius=5)
    c.gradient_rect((1, 6, 216, 16), PALETTE["wood_dark"], PALETTE["wood"], radius=5)
    c.rect((1, 6, 216, 16), None, radius=5, outline=INK, width=1.5)
    return c.image()


def slider_thumb():
    c = Canvas(28, 32)
    c.ellipse((3, 5, 27, 31), rgba(PALETTE["shadow"], 90))
    c.ellipse((1, 2, 25, 28), TEAL, outline=INK, width=2)
    c.ellipse((6, 7, 20, 23), TEAL_LIGHT)
    paw = pawprint().resize((12, 12), Image.LANCZOS)
    pic = c.image()
    pic.alpha_composite(paw, (7, 9))
    return pic


def toggle(on):
    c = Canvas(36, 36)
    c.rect((4, 5, 35, 35), rgba(PALETTE["shadow"], 80), radius=8)
    c.gradient_rect((2, 2, 32, 32), shade(PALETTE["cream"], 1.05), PALETTE["cream"], radius=8)
    c.rect((2, 2, 32, 32), None, radius=8, outline=INK, width=2)
    if on:
        c.line([(9, 17), (15, 24), (26, 9)], rgba(PALETTE["teal_dark"]), width=4.5)
    return c.image()


def entry_field():
    c = Canvas(260, 40)
    c.gradient_rect((2, 2, 258, 38), shade(PALETTE["cream"], 0.92), shade(PALETTE["cream"], 1.05), radius=10)
    c.rect((2, 2, 258, 38), None, radius=10, outline=INK, width=2)
    c.line([(12, 8), (248, 8)], rgba(PALETTE["shadow"], 50), width=2)
    return c.image()


def dialogs():
    save_png("screens/dialog_small.png", dialog(420, 230))
    save_png("screens/dialog_large.png", dialog(460, 340))
    save_png("screens/slider_track.png", slider_track())
    save_png("screens/slider_thumb.png", slider_thumb())
    save_png("screens/toggle_off.png", toggle(False))
    save_png("screens/toggle_on.png", toggle(True))
    save_png("screens/entry_field.png", entry_field())
    # Player list rows: a wide, flat pill; the selected player's row stays lit.
    pw, ph = 250, 36
    save_png("screens/player_normal.png", pill_button(pw, ph, shade(PALETTE["cream"], 1.05), PALETTE["wood_light"], INK))
    save_png("screens/player_hilite.png", pill_button(pw, ph, shade(PALETTE["cream"], 1.1), PALETTE["cream"], INK,
                                                      glow=True))
    save_png("screens/player_selected.png", pill_button(pw, ph, shade(PALETTE["teal"], 1.3), PALETTE["teal"], INK))


# -- HUD ---------------------------------------------------------------------------------------

# Where the HUD draws on its boards (each board's picture is centred so that its pixels are the
# screen's): the week text at (89, 71) and the weekday at (90, 86) on one plate, the time label
# at (143, 71) on a tag of its own under the clock, and the goal icon or the challenge's walk-out
# tokens around (674, 44) in a dark bezel on the right board.
WEEK_PLATE = (45, 59, 126, 97)
TIME_TAG = (128, 63, 159, 80)
GOAL_BEZEL = (638, 12, 710, 78)


def board(challenge=False, right=False):
    w, h = 182, 107
    # Blended: the grooves darken the planks instead of cutting see-through lines into them.
    c = Canvas(w, h, blend=True)
    c.rect((4, -20, w - 4, h - 6), rgba(PALETTE["shadow"], 80), radius=22)
    c.gradient_rect((0, -24, w - 8, h - 10), PALETTE["wood_light"], PALETTE["wood"], radius=20)
    for y in range(10, h - 14, 14):
        c.line([(6, y), (w - 14, y)], rgba(PALETTE["wood_dark"], 60), width=1.5)
    c.rect((0, -24, w - 8, h - 10), None, radius=20, outline=INK, width=3)
    pic = c.image()
    if right:
        pic = pic.transpose(Image.FLIP_LEFT_RIGHT)
        paw = pawprint()
        pic.alpha_composite(paw, (150, 70))
        # The bezel behind the goal icon; in challenge mode the white tokens shine on it.
        bezel = Canvas(w, h, origin=(618, 0))
        bezel.rect(GOAL_BEZEL, rgba(PALETTE["teal_dark"]), radius=18, outline=INK, width=2)
        pic.alpha_composite(bezel.image())
        return pic
    plates = Canvas(w, h)
    if challenge:
        # No clock, week or weekday in a challenge: the plate names the mode instead of standing empty.
        plates.rect((WEEK_PLATE[0], WEEK_PLATE[1] + 4, TIME_TAG[2], WEEK_PLATE[3] - 4), rgba(PALETTE["berry"]),
                    radius=9, outline=INK, width=1.5)
        plates.text(((WEEK_PLATE[0] + TIME_TAG[2]) / 2, (WEEK_PLATE[1] + WEEK_PLATE[3]) / 2), "CHALLENGE", 17,
                    CREAM)
    else:
        plates.rect(WEEK_PLATE, CREAM, radius=9, outline=rgba(PALETTE["wood_dark"]), width=1)
        plates.rect(TIME_TAG, CREAM, radius=7, outline=rgba(PALETTE["wood_dark"]), width=1)
    pic.alpha_composite(plates.image())
    return pic


def clock_face():
    c = Canvas(54, 54)
    c.ellipse((2, 3, 52, 53), rgba(PALETTE["shadow"], 90))
    c.ellipse((1, 1, 50, 50), CREAM, outline=INK, width=2.5)
    for i in range(12):
        a = i * math.pi / 6
        r0, r1 = (17, 21) if i % 3 else (14, 21)
        c.line([(25.5 + r0 * math.sin(a), 25.5 - r0 * math.cos(a)), (25.5 + r1 * math.sin(a), 25.5 - r1 * math.cos(a))],
               INK, width=2 if i % 3 == 0 else 1.2)
    # The shift runs from the top once round: the "open" part is tinted.
    c.ellipse((21, 21, 30, 30), TEAL)
    return c.image()


def clock_hand():
    c = Canvas(54, 54)   # same size as the face: the hand turns about the picture's centre
    c.polygon([(27, 6), (29.5, 27), (27, 30), (24.5, 27)], BERRY, outline=INK, width=1)
    c.ellipse((24, 24, 30, 30), INK)
    return c.image()


def pause_button(state):
    w = h = 40
    c = Canvas(w, h)
    top, bottom = {"up": (shade(PALETTE["teal"], 1.2), PALETTE["teal_dark"]),
                   "hilite": (shade(PALETTE["teal"], 1.45), PALETTE["teal"]),
                   "down": (PALETTE["teal_dark"], shade(PALETTE["teal_dark"], 0.8))}[state]
    if state != "down":
        c.ellipse((3, 5, 39, 39), rgba(PALETTE["shadow"], 90))
    c.ellipse((1, 1, 37, 37), rgba(top))
    c.gradient_rect((6, 6, 32, 32), top, bottom, radius=13)
    c.ellipse((1, 1, 37, 37), None, outline=INK, width=2)
    c.rect((13, 11, 17, 27), CREAM, radius=1)
    c.rect((21, 11, 25, 27), CREAM, radius=1)
    return c.image()


def cash_balloon():
    c = Canvas(92, 52)
    c.rect((4, 6, 90, 50), rgba(PALETTE["shadow"], 80), radius=20)
    c.gradient_rect((1, 2, 86, 46), shade(PALETTE["cream"], 1.05), PALETTE["cream"], radius=20)
    c.rect((1, 2, 86, 46), None, radius=20, outline=INK, width=2.5)
    c.ellipse((4, 10, 30, 36), GOLD, outline=INK, width=2)
    c.text((17, 23), "$", 20, WOOD_DARK)
    return c.image()


def goal_icon(expert=False):
    c = Canvas(56, 56)
    c.ellipse((3, 4, 55, 56), rgba(PALETTE["shadow"], 80))
    col = PALETTE["gold"] if expert else PALETTE["teal_light"]
    c.ellipse((1, 1, 53, 53), rgba(col), outline=INK, width=2.5)
    c.ellipse((8, 8, 46, 46), rgba(shade(col, 1.25)))
    return c.image()


def goal_rings(count):
    c = Canvas(56, 56)
    for i in range(count):
        r = 25 - i * 6
        c.ellipse((27 - r, 27 - r, 27 + r, 27 + r), None, outline=BERRY, width=3)
    return c.image()


def expert_stars(count):
    c = Canvas(56, 56)
    spots = [(14, 12), (42, 12)][:count]
    for sx, sy in spots:
        pts = []
        for i in range(10):
            a = i * math.pi / 5 - math.pi / 2
            r = 9 if i % 2 == 0 else 4
            pts.append((sx + r * math.cos(a), sy + r * math.sin(a)))
        c.polygon(pts, GOLD, outline=INK, width=1.2)
    return c.image()


def goal_reached():
    c = Canvas(56, 56)
    c.ellipse((1, 1, 53, 53), rgba(PALETTE["teal"], 220), outline=INK, width=2.5)
    c.line([(15, 28), (24, 38), (40, 17)], CREAM, width=5)
    return c.image()


def closed_sign():
    c = Canvas(88, 48)
    c.line([(22, 2), (44, 11), (66, 2)], INK, width=2)
    c.rect((5, 12, 86, 46), rgba(PALETTE["shadow"], 70), radius=8)
    c.rect((2, 9, 82, 43), BERRY, radius=8, outline=INK, width=2.5)
    c.text((42, 26), "CLOSED", 18, CREAM)
    return c.image()


def hud():
    # particles/shiny.png, the sparkle also used as the HUD's tokens, is drawn by tools/stargen.
    save_png("gui/guiboard_left.png", board())
    save_png("gui/guiboard_left_c.png", board(challenge=True))
    save_png("gui/guiboard_right.png", board(right=True))
    save_png("gui/clock.png", clock_face())
    save_png("gui/clockhand.png", clock_hand())
    for state in ["up", "hilite", "down"]:
        save_png("gui/pause_%s.png" % state, pause_button(state))
    save_png("gui/cashballoon.png", cash_balloon())
    save_png("gui/goal.png", goal_icon())
    save_png("gui/expert.png", goal_icon(expert=True))
    save_png("gui/goal_1_ring.png", goal_rings(1))
    save_png("gui/goal_2_rings.png", goal_rings(2))
    save_png("gui/goal_3_rings.png", goal_rings(3))
    save_png("gui/expert_1_star.png", expert_stars(1))
    save_png("gui/expert_2_stars.png", expert_stars(2))
    save_png("gui/goal_reached.png", goal_reached())
    save_png("images/closed.png", closed_sign())


def main():
    cursors()
    menu_buttons()
    save_png("title/logo.png", drop_shadow(logo(), blur=3))
    dialogs()
    hud()


if __name__ == "__main__":
    main()
