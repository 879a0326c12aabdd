# The particle effects: eight of their nine textures (the sparkle's star comes from tools/stargen)
# and eleven of the twelve effect scripts (sparkles is the engine's own, written by hand). Textures
# are 32 x 32 squares, as the renderer stretches a texture over its padded power-of-two surface;
# the ones an effect tints (sphere, leaf) are drawn light and grey so the tint decides the colour.
# Every effect spawns only while kActive is 1, and every particle ends within the time its owner
# lets it fade, so nothing vanishes in mid-flight when the owner stops drawing it.
import math

import numpy as np
from PIL import Image

from twassets.draw import Canvas, PALETTE, rgba, shade
from twassets.png import save_png
from twassets.text import write_text

SIDE = 32
INK = rgba(PALETTE["ink"])


def _face(base, cheek=None):
    c = Canvas(SIDE, SIDE, blend=True)
    c.ellipse((1.5, 1.5, 30.5, 30.5), rgba(shade(base, 0.78)))
    c.ellipse((2.5, 2, 29.5, 29), rgba(base))
    c.ellipse((7, 4.5, 17, 10.5), (255, 255, 255, 120))
    if cheek:
        for x in (6, 21):
            c.ellipse((x, 17, x + 5, 21), rgba(cheek, 150))
    return c


def smiley():
    """A round yellow face with a wide smile."""
    c = _face((252, 212, 64), cheek=(246, 140, 90))
    for x in (11, 21):
        c.ellipse((x - 2, 10, x + 2, 16), INK)
    c.line([(8.5, 18), (12, 22.5), (16, 24), (20, 22.5), (23.5, 18)], INK, 2.2)
    return c.image()


def angry():
    """A red face with slanted brows, a frown and a steam puff."""
    c = _face((226, 72, 56))
    c.line([(7, 9), (14, 12.5)], INK, 2.4)
    c.line([(25, 9), (18, 12.5)], INK, 2.4)
    for x in (11, 21):
        c.ellipse((x - 2, 13, x + 2, 17.5), INK)
    c.line([(10, 24.5), (13, 21.5), (19, 21.5), (22, 24.5)], INK, 2.2)
    return c.image()


def heart():
    """A pink heart with a highlight; its owner tints it from pink to red."""
    c = Canvas(SIDE, SIDE, blend=True)
    def shape(scale, colour, dy=0.0):
        pts = []
        for k in range(64):
            t = 2 * math.pi * k / 64
            x = 16 * math.sin(t) ** 3
            y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
            pts.append((16 + x * scale, 15.5 - y * scale + dy))
        c.polygon(pts, colour)
    shape(0.92, rgba((170, 30, 60)))
    shape(0.84, rgba((246, 92, 128)), dy=-0.4)
    c.ellipse((7, 7, 13, 12), (255, 255, 255, 150))
    return c.image()


def bubble():
    """A clear soap bubble: a faint fill, a bright rim and two glints."""
    c = Canvas(SIDE, SIDE, blend=True)
    c.ellipse((2, 2, 30, 30), (200, 236, 250, 70), outline=(236, 250, 255, 230), width=1.6)
    c.ellipse((4, 4, 28, 28), None, outline=(150, 200, 240, 110), width=1.0)
    c.ellipse((8, 7, 14, 12), (255, 255, 255, 230))
    c.ellipse((20, 21, 23, 24), (255, 255, 255, 160))
    return c.image()


def coin():
    """A gold coin with a raised rim and a struck star."""
    c = Canvas(SIDE, SIDE, blend=True)
    gold = PALETTE["gold"]
    c.ellipse((1.5, 1.5, 30.5, 30.5), rgba(shade(gold, 0.62)))
    c.ellipse((2.5, 2.5, 29.5, 29.5), rgba(gold))
    c.ellipse((6, 6, 26, 26), rgba(shade(gold, 0.84)))
    c.ellipse((7, 7, 25.5, 25.5), rgba(shade(gold, 1.12)))
    star = []
    for k in range(10):
        r = 7.5 if k % 2 == 0 else 3.2
        a = -math.pi / 2 + k * math.pi / 5
        star.append((16.2 + r * math.cos(a), 16.6 + r * math.sin(a)))
    c.polygon(star, rgba(shade(gold, 0.7)))
    c.ellipse((7, 5, 13, 9), (255, 255, 255, 150))
    return c.image()


def drop():
    """A water drop, round below and pointed above."""
    c = Canvas(SIDE, SIDE, blend=True)
    body = [(16, 2), (25.5, 20)] + [(16 + 9.5 * math.cos(a), 20 + 9.5 * math.sin(a))
                                    for a in [math.pi * k / 32 for k in range(33)]] + [(6.5, 20)]
    c.polygon(body, (60, 140, 220, 235))
    inner = [(16, 5.5), (23.5, 20)] + [(16 + 7.5 * math.cos(a), 20 + 7.2 * math.sin(a))
                                       for a in [math.pi * k / 32 for k in range(33)]] + [(8.5, 20)]
    c.polygon(inner, (120, 192, 246, 235))
    c.ellipse((10, 17, 14, 23), (255, 255, 255, 210))
    return c.image()


def sphere():
    """A shaded ball in greys, lit from the upper left; tinted, it is a pebble or a grain."""
    n = SIDE * 4
    y, x = (np.mgrid[0:n, 0:n] + 0.5) / n * 2 - 1
    r2 = x * x + y * y
    z = np.sqrt(np.clip(1 - r2 / 0.88, 0, 1))
    light = np.array([-0.45, -0.55, 0.7])
    light /= np.linalg.norm(light)
    lit = np.clip((x * light[0] + y * light[1]) / math.sqrt(0.88) + z * light[2], 0, 1)
    grey = 70 + 185 * lit ** 1.3
    alpha = np.where(r2 <= 0.88, 255, 0)
    rgba_ = np.stack([grey, grey, grey, alpha], axis=-1).astype(np.uint8)
    return Image.fromarray(rgba_, "RGBA").resize((SIDE, SIDE), Image.LANCZOS)


def leaf():
    """A pointed leaf with a stalk and veins, nearly white so that the effect colours it."""
    c = Canvas(SIDE, SIDE, blend=True)
    outline = []
    for k in range(41):
        t = k / 40
        y = 3 + t * 24
        w = 10.5 * math.sin(math.pi * t) ** 0.8
        outline.append((16 + w, y))
    for k in range(40, -1, -1):
        t = k / 40
        outline.append((16 - 10.5 * math.sin(math.pi * t) ** 0.8, 3 + t * 24))
    c.polygon(outline, rgba((246, 244, 236)), outline=rgba((176, 170, 160)), width=1.0)
    c.line([(16, 4), (16, 30)], rgba((170, 164, 150)), 1.3)
    for k in range(4):
        y = 9 + k * 4.5
        c.line([(16, y + 3), (16 + 6.5 - k * 0.6, y)], rgba((192, 186, 174)), 0.9)
        c.line([(16, y + 3), (16 - 6.5 + k * 0.6, y)], rgba((192, 186, 174)), 0.9)
    return c.image()


TEXTURES = {"smiley": smiley, "angry": angry, "heart": heart, "bubble": bubble, "coin": coin, "drop": drop,
            "sphere": sphere, "leaf": leaf}


# Scripts. Each is a header, the texture and pool, the members' starting values, their motion and
# the spawning Update. pAge counts milliseconds, pLife is when the particle ends.
def script(about, texture, blend, count, members, init, anim, rate, extra_anim=""):
    lines = ["-- " + line for line in about.strip().split("\n")]
    lines += ["kActive = 0", "", 'SetTexture("%s.png")' % texture, "SetBlendMode(%s)" % blend, ""]
    lines += ["%s = Allocate(%d)" % (name, size) for name, size in members]
    lines += ["SetNumParticles(%d)" % count, ""]
    lines += init.strip().split("\n") + [""]
    lines += anim.strip().split("\n")
    if extra_anim:
        lines += extra_anim.strip().split("\n")
    lines += ["", "NewParticleGenerator()", "", "function Update(seconds)", "    if kActive == 1 then",
              "        CreateParticles(ParticlesPerSecond(%s, seconds * 1000))" % rate, "    end", "end"]
    return "\n".join(lines) + "\n"


MOVING = [("pVelocity", 2), ("pAge", 1), ("pLife", 1)]

# Rising icons over a customer's head: they pop in, drift up while slowing, and fade.
ICON_ANIM = """
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pScale:Anim(pSize * fFade(pAge, 0.3, 140, 1.2, 110, 1))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 1, pLife - 320, 1, 320, 0)))
Anim(fExpire(fGreater(pAge, pLife)))
"""


def icon_script(about, texture, rate, spread, rise, life, size, tint, tilt=0.3):
    init = """
pPosition:Init(Vec2(fRange(-{s}, {s}), fRange(-6, 4)))
pVelocity:Init(Vec2(fRange(-20, 20), fRange(-{r1}, -{r0})))
pUp:Init(f2dRotation(fRange({a0:.2f}, {a1:.2f})))
pSize:Init(fRange({z0}, {z1}))
pLife:Init(fRange({l0}, {l1}))
pColor:Init({tint})
SetUpGravity(18)
""".format(s=spread, r0=rise[0], r1=rise[1], a0=-math.pi / 2 - tilt, a1=-math.pi / 2 + tilt, z0=size[0], z1=size[1],
           l0=life[0], l1=life[1], tint=tint)
    return script(about, texture, "kBlendNormal", 40, MOVING + [("pSize", 1)], init, ICON_ANIM, rate)


# Falling grains from a filling spout: fast, short-lived (a fill fades in 20 ticks, 0.4 s).
def grain_script(about, texture, tint, size, rate=70, spin=False):
    init = """
pPosition:Init(Vec2(fRange(-4, 4), fRange(-2, 2)))
pVelocity:Init(Vec2(fRange(-16, 16), fRange(50, 95)))
pScale:Init(fRange({z0}, {z1}))
pLife:Init(fRange(240, 380))
pColor:Init({tint})
SetUpGravity(620)
""".format(z0=size[0], z1=size[1], tint=tint)
    members = list(MOVING)
    if spin:
        members += [("pAngle", 1), ("pSpin", 1)]
        init += "pAngle:Init(fRange(0, 6.28))\npSpin:Init(fRange(-14, 14))\n"
    anim = """
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 1, pLife - 90, 1, 90, 0)))
Anim(fExpire(fGreater(pAge, pLife)))
"""
    if spin:
        anim += "pAngle:Anim(pAngle + fTimeScale(pSpin))\npUp:Anim(f2dRotation(pAngle))\n"
    return script(about, texture, "kBlendNormal", 60, members, init, anim, rate)


def gravel(colour_name, low, high):
    tint = "Color(fRange(%.2f, %.2f), fRange(%.2f, %.2f), fRange(%.2f, %.2f), 1)" % (
        low[0], high[0], low[1], high[1], low[2], high[2])
    return grain_script("""%s gravel pouring from the station's spout: small pebbles that fall and scatter
below the point where the effect is drawn while kActive is 1. Every pebble is gone within
0.4 s, the time a fill takes to fade.""" % colour_name, "sphere", tint, (0.16, 0.3))


def bubbles():
    init = """
pPosition:Init(Vec2(fRange(-22, 22), fRange(-8, 6)))
pVelocity:Init(Vec2(fRange(-10, 10), fRange(-34, -14)))
pScale:Init(fRange(0.25, 0.55))
pLife:Init(fRange(600, 1300))
pColor:Init(Color(1, 1, 1, 1))
SetUpGravity(-12)
"""
    anim = """
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pScale:Anim(pScale + fTimeScale(0.22))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0, 120, 0.95, pLife - 200, 0.95, 80, 0)))
Anim(fExpire(fGreater(pAge, pLife)))
"""
    return script("""Soap bubbles that swell and rise from a mess while it is scrubbed (kActive is 1), each
popping (a quick fade) by 1.3 s: the mop's effect fades 80 ticks, 1.6 s.""",
                  "bubble", "kBlendNormal", 40, MOVING, init, anim, 16)


def coins():
    init = """
pPosition:Init(Vec2(fRange(-6, 6), fRange(-4, 4)))
pVelocity:Init(Vec2(fRange(-45, 45), fRange(-150, -105)))
pAngle:Init(fRange(-0.6, 0.6))
pSpin:Init(fRange(-6, 6))
pScale:Init(fRange(0.45, 0.65))
pLife:Init(fRange(850, 1250))
pColor:Init(Color(1, 1, 1, 1))
SetUpGravity(300)
"""
    anim = """
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAngle:Anim(pAngle + fTimeScale(pSpin))
pUp:Anim(f2dRotation(pAngle - 1.57))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 1, pLife - 250, 1, 250, 0)))
Anim(fExpire(fGreater(pAge, pLife)))
"""
    return script("""Gold coins tossed up from the point where the effect is drawn: they fly out, turn, fall
back and fade while kActive is 1. Every coin is gone within 1.25 s (the effect fades 1.6 s).""",
                  "coin", "kBlendNormal", 40, MOVING + [("pAngle", 1), ("pSpin", 1)], init, anim, 14)


def water():
    init = """
pPosition:Init(Vec2(fRange(-3, 3), fRange(-2, 2)))
pVelocity:Init(Vec2(fRange(-10, 10), fRange(40, 90)))
pScale:Init(fRange(0.28, 0.48))
pLife:Init(fRange(250, 380))
pColor:Init(Color(1, 1, 1, 1))
SetUpGravity(620)
"""
    anim = """
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pColor:Anim(Color(1, 1, 1, fFade(pAge, 0.95, pLife - 90, 0.95, 90, 0)))
Anim(fExpire(fGreater(pAge, pLife)))
"""
    return script("""Water running from the station's tap: drops that fall and spread a little below the point
where the effect is drawn while kActive is 1. Every drop is gone within 0.4 s, the time a fill
takes to fade.""", "drop", "kBlendNormal", 50, MOVING, init, anim, 45)


def leaves():
    init = """
pPosition:Init(Vec2(fRange(-140, 140), fRange(-30, -10)))
pVelocity:Init(Vec2(fRange(-8, 8), fRange(38, 62)))
pSwayV:Init(fRange(-45, 45))
pAngle:Init(fRange(0, 6.28))
pSpin:Init(fRange(-1.6, 1.6))
pScale:Init(fRange(0.5, 0.8))
pLife:Init(fRange(11000, 15000))
pColor:Init(fPick(Color(0.93, 0.47, 0.16, 1), Color(0.85, 0.25, 0.12, 1), Color(0.96, 0.74, 0.2, 1), Color(0.62, 0.4, 0.2, 1), Color(0.8, 0.56, 0.16, 1)))
"""
    # The sway is a spring: its speed pulls back towards no sideways motion, so a leaf rocks
    # left and right (about every 4 s) on its way down.
    anim = """
pAge:Anim(pAge + fAge())
pSwayV:Anim(pSwayV - fTimeScale(pSway * 2.5))
pSway:Anim(pSway + fTimeScale(pSwayV))
pPosition:Anim(pPosition + fTimeScale(Vec2(pVelocity[1] + pSwayV, pVelocity[2])))
pAngle:Anim(pAngle + fTimeScale(pSpin))
pUp:Anim(f2dRotation(pAngle))
pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 0, 400, 1, pLife - 1200, 1, 800, 0)))
Anim(fExpire(fGreater(pAge, pLife) + fGreater(pPosition[2], 660)))
"""
    return script("""Autumn leaves drifting down from the top of the screen, rocking from side to side and
turning as they fall, while kActive is 1 (all autumn long). The game draws two of these at the top
edge; a leaf ends below the floor (660 pixels down) or after 15 s.""",
                  "leaf", "kBlendNormal", 40, MOVING + [("pSway", 1), ("pSwayV", 1), ("pAngle", 1), ("pSpin", 1)],
                  init, anim, 1.2)


def scripts():
    return {
        "bubbles": bubbles(),
        "smileys": icon_script("""Smiling faces that pop up and rise over a pleased customer's head while kActive is 1.
Every face is gone within 1.5 s (the effect fades 80 ticks, 1.6 s).""",
                               "smiley", 6, 20, (48, 66), (1100, 1450), (0.62, 0.8), "Color(1, 1, 1, 1)"),
        "hearts": icon_script("""Hearts in pinks and reds that pop up and rise over a delighted customer's head while
kActive is 1. Every heart is gone within 1.5 s (the effect fades 80 ticks, 1.6 s).""",
                              "heart", 7, 20, (48, 70), (1100, 1450), (0.55, 0.78),
                              "Color(1, fRange(0.55, 1), fRange(0.6, 1), 1)"),
        "angry": icon_script("""Red scowling faces that jump up over an angry customer's head while kActive is 1.
Every face is gone within 1.5 s (the effect fades 80 ticks, 1.6 s).""",
                             "angry", 6, 22, (56, 80), (1000, 1400), (0.62, 0.82), "Color(1, 1, 1, 1)", tilt=0.45),
        "coin": coins(),
        "water": water(),
        "gravel_brown": gravel("Brown", (0.5, 0.32, 0.18), (0.7, 0.48, 0.3)),
        "gravel_purple": gravel("Purple", (0.52, 0.3, 0.68), (0.72, 0.48, 0.9)),
        "gravel_green": gravel("Green", (0.3, 0.55, 0.26), (0.48, 0.76, 0.4)),
        "gravel_straw": grain_script("""Straw shavings pouring into a bowl: short yellow bits that tumble and fall below the point
where the effect is drawn while kActive is 1. Every bit is gone within 0.4 s, the time a fill
takes to fade.""", "leaf", "Color(fRange(0.92, 1), fRange(0.8, 0.9), fRange(0.36, 0.5), 1)", (0.22, 0.36), rate=55,
                                     spin=True),
        "leaves": leaves(),
    }


def main():
    for name, draw in TEXTURES.items():
        save_png("particles/%s.png" % name, draw())
    for name, text in scripts().items():
        write_text("particles/ptcl_%s.lua" % name, text, ascii_only=True)


if __name__ == "__main__":
    main()
