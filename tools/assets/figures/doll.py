# The paper doll: one person drawn from a Look (body and clothes) and a Pose (limbs, face) in one
# of four facings, as flat cartoon shapes with an ink outline like the shop's furniture.
#   ll  lower left: three-quarter front view walking down-left (face turned left)
#   lf  lower front: walking toward the viewer
#   ul  upper left: three-quarter back view walking up-left
#   ub  upper back: walking away
# The doll's left arm is its carrying arm; it is the near arm in ll and ul.
import math
from dataclasses import dataclass, field

from twassets.draw import Canvas, PALETTE, shade

INK = PALETTE["ink"]
OUTLINE = 1.1


@dataclass
class Look:
    height: float = 150.0          # sole to crown, in frame pixels
    build: float = 1.0             # width of shoulders and hips
    head: float = 1.0              # head size on top of the cartoon's large default
    skin: tuple = (240, 196, 160)
    hair: tuple = (110, 70, 40)
    hair_style: str = "short"      # short, long, bun, pigtails, ponytail, bob
    top: tuple = (90, 150, 210)    # shirt or jacket
    sleeves: str = "long"          # long or short
    bottom: tuple = (60, 80, 130)  # trousers or skirt
    skirt: float = 0.0             # 0 trousers; else the skirt's length as a share of the leg
    shoes: tuple = (70, 50, 40)
    props: tuple = ()              # cowboy_hat, cap, fedora, sunglasses, glasses, tie, apron, lapels, belt,
                                   # necklace, star
    tie: tuple = (200, 40, 50)
    apron: tuple = (250, 240, 214)
    hat: tuple = (150, 96, 52)
    lips: tuple = None


@dataclass
class Pose:
    bob: float = 0.0               # body lift (negative is up)
    legs: tuple = ((0.0, 0.0), (0.0, 0.0))   # (near, far) foot: forward stride, lift
    arms: tuple = ((0.0, 0.0), (0.0, 0.0))   # (near, far) hand from its resting place: forward/out, up
    arm_mode: tuple = ("swing", "swing")     # swing, hip, up, brow, carry, cross
    eyes: str = "open"             # open, half, closed, happy
    mouth: str = "smile"           # smile, open, flat, o, frown
    lean: float = 0.0              # head shift along the facing
    tap: float = 0.0               # near toe lift (impatient tapping)
    extra: dict = field(default_factory=dict)


def _outline(c, shape, *args, **kw):
    getattr(c, shape)(*args, outline=INK, width=OUTLINE, **kw)


def limb(c, a, b, width, colour):
    """A thick rounded segment with an ink edge: ink drawn wider underneath."""
    c.line([a, b], INK, width + 2 * OUTLINE)
    for p in (a, b):
        r = (width + 2 * OUTLINE) / 2
        c.ellipse((p[0] - r, p[1] - r, p[0] + r, p[1] + r), INK)
    c.line([a, b], colour, width)
    for p in (a, b):
        r = width / 2
        c.ellipse((p[0] - r, p[1] - r, p[0] + r, p[1] + r), colour)


class Doll:
    """Draws one figure in a frame of w x h with the soles on row `feet`."""

    def __init__(self, look, w, h, feet):
        self.look, self.w, self.h, self.feet = look, w, h, feet

    # -- geometry ----------------------------------------------------------------------------
    def _frame(self, facing, pose):
        L = self.look
        H = L.height
        g = {}
        g["cx"] = self.w / 2.0
        g["hip_y"] = self.feet - 0.46 * H + pose.bob
        g["shoulder_y"] = self.feet - 0.76 * H + pose.bob
        g["head_r"] = 0.125 * H * L.head
        g["head_y"] = g["shoulder_y"] - g["head_r"] * 0.95 + 0.0
        turn = {"lf": 1.0, "ub": 1.0, "ll": 0.78, "ul": 0.78}[facing]
        g["sh_w"] = 0.15 * H * L.build * turn
        g["hip_w"] = 0.11 * H * L.build * turn
        # Which way is forward on screen, and the side of the near (left) arm.
        g["fwd"] = {"lf": 0.0, "ub": 0.0, "ll": -1.0, "ul": -1.0}[facing]
        g["near"] = {"lf": 1.0, "ub": -1.0, "ll": 1.0, "ul": -1.0}[facing]
        g["leg_w"] = 0.075 * H * L.build
        g["arm_w"] = 0.06 * H * L.build
        return g

    # -- parts -------------------------------------------------------------------------------
    def _leg(self, c, g, facing, side, foot, is_near, tap=0.0):
        L = self.look
        stride, lift = foot
        hx = g["cx"] + side * g["hip_w"] * 0.55
        if facing in ("ll", "ul"):
            hx = g["cx"] + side * g["hip_w"] * 0.35
        fx = hx + (stride * g["fwd"] if g["fwd"] else 0)
        # Walking toward or away from the viewer the stride shows as height on screen.
        depth = 0.0
        if facing == "lf":
            depth = stride * 0.25
        elif facing == "ub":
            depth = -stride * 0.25
        ankle_y = self.feet - 0.045 * L.height - lift + min(0.0, depth)
        knee = (hx + (fx - hx) * 0.5 + g["fwd"] * lift * 0.35, (g["hip_y"] + ankle_y) / 2)
        colour = L.bottom if not L.skirt else L.skin
        trouser = L.bottom if not L.skirt else L.skin
        limb(c, (hx, g["hip_y"]), knee, g["leg_w"], trouser)
        limb(c, knee, (fx, ankle_y), g["leg_w"] * 0.92, colour)
        # The shoe: an oval pointing forward (or at the viewer), its sole on the floor line.
        sole = ankle_y + 0.045 * L.height
        sw = g["leg_w"] * 0.75
        if facing in ("ll", "ul"):
            toe = fx - 0.07 * L.height
            pts = [(toe, sole - 1), (fx + sw, sole), (fx + sw, sole - 0.06 * L.height), (fx - sw * 0.3, sole - 0.065 * L.height)]
            if tap and is_near:
                pts = [(pts[0][0], pts[0][1] - tap)] + pts[1:3] + [(pts[3][0], pts[3][1] - tap * 0.6)]
            c.polygon(pts, L.shoes, outline=INK, width=OUTLINE)
        else:
            h = 0.055 * L.height
            _outline(c, "ellipse", (fx - sw * 1.15, sole - h, fx + sw * 1.15, sole), fill=L.shoes)

    def _torso(self, c, g, facing):
        L = self.look
        cx, top, hip = g["cx"], g["shoulder_y"], g["hip_y"]
        sw, hw = g["sh_w"], g["hip_w"]
        lean = g["fwd"] * 0.02 * L.height
        body = [(cx - sw + lean, top), (cx + sw + lean, top), (cx + hw * 1.08, hip + 4), (cx - hw * 1.08, hip + 4)]
        if L.skirt:
            # The skirt flares from the waist to above the knee.
            length = L.skirt * (self.feet - hip)
            flare = hw * 1.45
            c.polygon([(cx - hw, hip - 6), (cx + hw, hip - 6), (cx + flare, hip + length), (cx - flare, hip + length)],
                      L.bottom, outline=INK, width=OUTLINE)
        else:
            c.polygon([(cx - hw * 1.05, hip - 4), (cx + hw * 1.05, hip - 4), (cx + hw * 1.05, hip + 7),
                       (cx - hw * 1.05, hip + 7)], L.bottom, outline=INK, width=OUTLINE)
        c.polygon(body, L.top, outline=INK, width=OUTLINE)
        # Shoulders rounded over the top corners.
        r = sw * 0.45
        for sx in (-1, 1):
            c.ellipse((cx + lean + sx * (sw - r) - r, top - r * 0.7, cx + lean + sx * (sw - r) + r, top + r * 1.3), L.top)
        c.rect((cx - sw + lean + r * 0.6, top - r * 0.7, cx + sw + lean - r * 0.6, top + r), L.top)
        c.line([(cx - sw + lean + r * 0.6, top - r * 0.7 + 0.4), (cx + sw + lean - r * 0.6, top - r * 0.7 + 0.4)], INK,
               OUTLINE)
        front = facing in ("lf", "ll")
        shift = -sw * 0.25 if facing == "ll" else 0.0
        if front and "apron" in L.props:
            c.polygon([(cx + shift - sw * 0.55, top + 0.1 * L.height), (cx + shift + sw * 0.55, top + 0.1 * L.height),
                       (cx + shift + hw * 1.1, hip + 12), (cx + shift - hw * 1.1, hip + 12)], L.apron, outline=INK,
                      width=OUTLINE)
            c.ellipse((cx + shift - 3, top + 0.2 * L.height, cx + shift + 3, top + 0.2 * L.height + 6), PALETTE["berry"])
        if front and "lapels" in L.props:
            c.polygon([(cx + shift - sw * 0.45, top - 1), (cx + shift, top + 0.16 * L.height),
                       (cx + shift + sw * 0.45, top - 1)], (245, 245, 245), outline=INK, width=OUTLINE)
        if front and "tie" in L.props:
            c.polygon([(cx + shift - 2.5, top + 1), (cx + shift + 2.5, top + 1), (cx + shift + 3.2, top + 0.17 * L.height),
                       (cx + shift, top + 0.2 * L.height), (cx + shift - 3.2, top + 0.17 * L.height)], L.tie,
                      outline=INK, width=OUTLINE)
        if front and "necklace" in L.props:
            c.line([(cx + shift - sw * 0.4, top + 1), (cx + shift, top + 0.07 * L.height),
                    (cx + shift + sw * 0.4, top + 1)], PALETTE["gold"], 1.6)
        if front and "star" in L.props:
            sx, sy, r = cx + shift + sw * 0.45, top + 0.1 * L.height, 4.5
            pts = [(sx + (r if k % 2 == 0 else r * 0.45) * math.sin(k * math.pi / 5),
                    sy - (r if k % 2 == 0 else r * 0.45) * math.cos(k * math.pi / 5)) for k in range(10)]
            c.polygon(pts, PALETTE["gold"], outline=INK, width=0.8)
        if "belt" in L.props:
            c.rect((cx - hw * 1.05, hip - 5, cx + hw * 1.05, hip - 1), (70, 46, 30))
            if front:
                c.rect((cx + shift - 3, hip - 6, cx + shift + 3, hip), PALETTE["gold"])

    def _arm(self, c, g, facing, side, hand, mode):
        """side: +1 or -1 on screen; hand: offset of the hand from its rest (forward, up)."""
        L = self.look
        sx = g["cx"] + side * (g["sh_w"] - g["arm_w"] * 0.3) + g["fwd"] * 0.02 * L.height
        sy = g["shoulder_y"] + g["arm_w"] * 0.5
        length = 0.33 * L.height
        fwd = g["fwd"] if g["fwd"] else 0.0
        if mode == "swing":
            ang = hand[0] / length
            dx = (math.sin(ang) * length * (fwd if fwd else 0.0)) + side * 2.0
            dy = math.cos(ang) * length
            if not fwd:   # toward or away from the viewer the swing shows as a small shortening
                dy = length - abs(hand[0]) * 0.2
            hx, hy = sx + dx, sy + dy
            ex, ey = sx + dx * 0.45 + side * 2.5, sy + dy * 0.5
        elif mode == "hip":
            hx, hy = g["cx"] + side * g["hip_w"] * 1.05, g["hip_y"] - 4 + hand[1]
            ex, ey = sx + side * 0.11 * L.height, (sy + hy) / 2
        elif mode == "up":
            hx, hy = sx + side * (0.12 * L.height + hand[0]), sy - 0.27 * L.height - hand[1]
            ex, ey = sx + side * 0.1 * L.height, sy - 0.12 * L.height
        elif mode == "brow":
            hx, hy = g["cx"] + side * g["head_r"] * 0.3, g["head_y"] - g["head_r"] * 0.35 + hand[1]
            ex, ey = sx + side * 0.13 * L.height, sy + 0.06 * L.height
        elif mode == "cross":
            hx, hy = g["cx"] - side * g["sh_w"] * 0.55, sy + 0.13 * L.height + hand[1]
            ex, ey = sx + side * 0.03 * L.height, sy + 0.16 * L.height
        elif mode == "watch":
            hx, hy = g["cx"] + side * g["sh_w"] * 0.1 + fwd * 4, sy + 0.11 * L.height + hand[1]
            ex, ey = sx + side * 0.05 * L.height, sy + 0.2 * L.height
        else:  # carry: the hand goes to the point given in frame pixels
            hx, hy = hand
            ex, ey = (sx + hx) / 2 + side * 3, (sy + hy) / 2 + 0.05 * L.height
        sleeve = L.top
        upper = (sx, sy)
        limb(c, upper, (ex, ey), g["arm_w"], sleeve)
        fore = sleeve if L.sleeves == "long" else L.skin
        limb(c, (ex, ey), (hx, hy), g["arm_w"] * 0.9, fore)
        r = g["arm_w"] * 0.62
        _outline(c, "ellipse", (hx - r, hy - r, hx + r, hy + r), fill=L.skin)
        return hx, hy

    def _hair_back(self, c, g, facing):
        """Hair that hangs behind the head and the shoulders."""
        L = self.look
        x, y, r = g["cx"] + g["lean"], g["head_y"], g["head_r"]
        if L.hair_style == "long":
            c.rect((x - r * 1.05, y - r * 0.2, x + r * 1.05, y + r * 1.75), L.hair, radius=r * 0.5, outline=INK,
                   width=OUTLINE)
        elif L.hair_style == "bob":
            c.rect((x - r * 1.12, y - r * 0.4, x + r * 1.12, y + r * 1.0), L.hair, radius=r * 0.45, outline=INK,
                   width=OUTLINE)
        elif L.hair_style == "pigtails":
            for s in (-1, 1):
                _outline(c, "ellipse", (x + s * r * 1.05 - r * 0.35, y - r * 0.1, x + s * r * 1.05 + r * 0.35,
                                        y + r * 0.9), fill=L.hair)

    def _head(self, c, g, facing, pose):
        L = self.look
        x, y, r = g["cx"] + g["lean"], g["head_y"], g["head_r"]
        # Neck.
        c.rect((x - r * 0.28, y + r * 0.6, x + r * 0.28, g["shoulder_y"] + 3), L.skin)
        _outline(c, "ellipse", (x - r, y - r, x + r, y + r), fill=L.skin)
        hair = L.hair
        if facing == "lf":
            for s in (-1, 1):   # ears
                _outline(c, "ellipse", (x + s * r - r * 0.18, y - r * 0.05, x + s * r + r * 0.18, y + r * 0.35),
                         fill=L.skin)
            c.ellipse((x - r * 0.98, y - r * 0.98, x + r * 0.98, y + r * 0.98), L.skin)
            self._hair_cap(c, x, y, r, 0.0, hair)
            self._face(c, x, y, r, 0.0, pose)
        elif facing == "ll":
            _outline(c, "ellipse", (x + r * 0.42, y - r * 0.05, x + r * 0.78, y + r * 0.4), fill=L.skin)
            self._hair_cap(c, x, y, r, 0.35, hair)
            self._face(c, x, y, r, -0.38, pose)
            # Nose on the profile's edge.
            _outline(c, "ellipse", (x - r * 1.08, y + r * 0.02, x - r * 0.78, y + r * 0.3), fill=shade(L.skin, 0.95))
        elif facing == "ul":
            _outline(c, "ellipse", (x - r * 0.82, y - r * 0.05, x - r * 0.5, y + r * 0.38), fill=L.skin)
            self._hair_back_cap(c, x, y, r, -0.3, hair)
        else:
            for s in (-1, 1):
                _outline(c, "ellipse", (x + s * r - r * 0.18, y - r * 0.05, x + s * r + r * 0.18, y + r * 0.35),
                         fill=L.skin)
            self._hair_back_cap(c, x, y, r, 0.0, hair)
        if facing in ("ul", "ub") and L.hair_style == "ponytail":
            # Tied at the back of the head, hanging over the neck.
            self._ponytail(c, x, y, r, facing)
        if L.hair_style == "bun":
            bx = x + {"lf": 0, "ll": r * 0.35, "ul": r * 0.1, "ub": 0}[facing]
            _outline(c, "ellipse", (bx - r * 0.42, y - r * 1.45, bx + r * 0.42, y - r * 0.65), fill=hair)
        self._hat(c, x, y, r, facing)

    def _ponytail(self, c, x, y, r, facing):
        tx = x + (r * 0.25 if facing == "ul" else 0)
        c.rect((tx - r * 0.32, y + r * 0.1, tx + r * 0.32, y + r * 1.45), self.look.hair, radius=r * 0.3, outline=INK,
               width=OUTLINE)
        _outline(c, "ellipse", (tx - r * 0.22, y - r * 0.02, tx + r * 0.22, y + r * 0.28), fill=PALETTE["berry"])

    def _hair_cap(self, c, x, y, r, back, hair):
        """Hair over the crown, reaching further down on the back side (back: 0 front view, > 0 turned left)."""
        style = self.look.hair_style
        if style == "bald":
            return
        cap_bottom = y - r * (0.25 if style != "short" else 0.35)
        pts = []
        for k in range(0, 181, 12):
            a = math.radians(180 + k)
            pts.append((x + r * 1.04 * math.cos(a), y + r * 1.04 * math.sin(a)))
        pts.append((x + r * 1.04, cap_bottom + r * 0.3))
        pts.append((x - r * 1.04 + back * r * 0.9, cap_bottom))
        if back:
            # The back of the head, from the crown down behind the ear.
            pts = [(x - r * 1.0 + back * r * 1.5, y - r * 0.75)] + [p for p in pts if p[0] > x - r * 0.3]
            pts += [(x + r * 1.04, y + r * 0.35), (x + r * 0.5, y + r * 0.05), (x - r * 0.2, y - r * 0.45)]
        c.polygon(pts, hair, outline=INK, width=OUTLINE)
        if style in ("long", "bob") and not back:
            for s in (-1, 1):
                c.polygon([(x + s * r * 1.04, y - r * 0.2), (x + s * r * 0.8, y - r * 0.6), (x + s * r * 0.82, y + r * 0.6),
                           (x + s * r * 1.08, y + r * 0.7)], hair, outline=INK, width=OUTLINE)
        elif style in ("long", "bob"):
            c.polygon([(x + r * 0.3, y - r * 0.6), (x + r * 1.08, y - r * 0.1), (x + r * 1.1, y + r * 0.75),
                       (x + r * 0.55, y + r * 0.65)], hair, outline=INK, width=OUTLINE)

    def _hair_back_cap(self, c, x, y, r, turn, hair):
        """The head from behind: hair over all of it but a strip of the near cheek when turned."""
        style = self.look.hair_style
        if style == "bald":
            return
        if turn:
            # Turned away and to the left: only a crescent of the near cheek shows.
            _outline(c, "ellipse", (x - r * 0.72, y - r * 1.04, x + r * 1.06, y + r * 0.88), fill=hair)
        else:
            _outline(c, "ellipse", (x - r * 1.04, y - r * 1.04, x + r * 1.04, y + r * 0.9), fill=hair)
        # A parting of lighter strands on the crown.
        c.line([(x + r * 0.1, y - r * 0.95), (x + r * 0.15, y - r * 0.3)], shade(hair, 1.35), 1.0)

    def _face(self, c, x, y, r, turn, pose):
        L = self.look
        ex = [x + turn * r - r * 0.34, x + turn * r + r * 0.34] if not turn else [x + turn * r - r * 0.22,
                                                                                   x + turn * r + r * 0.4]
        ey = y + r * 0.08
        er = r * 0.13
        if "sunglasses" in L.props:
            for e in ex:
                c.ellipse((e - er * 2.0, ey - er * 1.5, e + er * 2.0, ey + er * 1.5), (30, 30, 40))
            c.line([(ex[0], ey - er), (ex[1], ey - er)], (30, 30, 40), 1.2)
        else:
            for e in ex:
                if pose.eyes == "closed":
                    c.line([(e - er * 1.3, ey), (e + er * 1.3, ey)], INK, 1.3)
                elif pose.eyes == "happy":
                    c.line([(e - er * 1.3, ey + er * 0.5), (e, ey - er * 0.8), (e + er * 1.3, ey + er * 0.5)], INK, 1.3)
                elif pose.eyes == "half":
                    c.ellipse((e - er, ey - er * 0.4, e + er, ey + er), INK)
                    c.line([(e - er * 1.4, ey - er * 0.5), (e + er * 1.4, ey - er * 0.5)], INK, 1.1)
                else:
                    c.ellipse((e - er, ey - er * 1.3, e + er, ey + er * 1.3), INK)
                    c.ellipse((e - er * 0.2, ey - er * 1.0, e + er * 0.45, ey - er * 0.35), (255, 255, 255))
            if "glasses" in L.props:
                for e in ex:
                    c.ellipse((e - er * 2.3, ey - er * 2.3, e + er * 2.3, ey + er * 2.3), None, outline=INK, width=1.0)
        # Cheeks and mouth.
        mx, my = x + turn * r * 1.05, y + r * 0.52
        blush = shade(L.skin, 0.88)
        for e in ex:
            c.ellipse((e - er * 1.5, ey + er * 2.2, e + er * 1.5, ey + er * 3.6), blush)
        lips = L.lips or INK
        w = r * 0.3
        if pose.mouth == "open":
            _outline(c, "ellipse", (mx - w * 0.6, my - w * 0.3, mx + w * 0.6, my + w * 0.7), fill=(150, 50, 60))
        elif pose.mouth == "o":
            c.ellipse((mx - w * 0.3, my - w * 0.1, mx + w * 0.3, my + w * 0.5), (150, 50, 60))
        elif pose.mouth == "flat":
            c.line([(mx - w * 0.6, my + w * 0.2), (mx + w * 0.6, my + w * 0.2)], lips, 1.4)
        elif pose.mouth == "frown":
            c.line([(mx - w * 0.7, my + w * 0.5), (mx, my), (mx + w * 0.7, my + w * 0.5)], lips, 1.4)
        else:
            c.line([(mx - w * 0.8, my - w * 0.1), (mx - w * 0.3, my + w * 0.35), (mx + w * 0.3, my + w * 0.35),
                    (mx + w * 0.8, my - w * 0.1)], lips, 1.5)
        if "moustache" in L.props:
            c.polygon([(mx - w * 1.1, my + w * 0.05), (mx, my - w * 0.45), (mx + w * 1.1, my + w * 0.05),
                       (mx, my - w * 0.1)], L.hair, outline=INK, width=0.8)

    def _hat(self, c, x, y, r, facing):
        L = self.look
        turn = {"lf": 0.0, "ub": 0.0, "ll": -1.0, "ul": -1.0}[facing]
        if "cowboy_hat" in L.props:
            _outline(c, "ellipse", (x - r * 1.75, y - r * 0.95, x + r * 1.75, y - r * 0.35), fill=L.hat)
            c.polygon([(x - r * 0.85, y - r * 0.65), (x - r * 0.7, y - r * 1.65), (x, y - r * 1.45),
                       (x + r * 0.7, y - r * 1.65), (x + r * 0.85, y - r * 0.65)], L.hat, outline=INK, width=OUTLINE)
            c.rect((x - r * 0.84, y - r * 0.92, x + r * 0.84, y - r * 0.72), shade(L.hat, 0.6))
        if "fedora" in L.props:
            _outline(c, "ellipse", (x - r * 1.4, y - r * 0.92, x + r * 1.4, y - r * 0.5), fill=L.hat)
            c.rect((x - r * 0.85, y - r * 1.55, x + r * 0.85, y - r * 0.7), L.hat, radius=r * 0.3, outline=INK,
                   width=OUTLINE)
            c.rect((x - r * 0.85, y - r * 0.98, x + r * 0.85, y - r * 0.78), (40, 40, 44))
        if "cap" in L.props:
            _outline(c, "ellipse", (x - r * 1.05, y - r * 1.12, x + r * 1.05, y - r * 0.1), fill=L.hat)
            c.rect((x - r * 1.04, y - r * 0.62, x + r * 1.04, y - r * 0.3), L.hat)
            c.line([(x - r * 1.04, y - r * 0.3), (x + r * 1.04, y - r * 0.3)], INK, OUTLINE)
            if facing in ("lf",):
                _outline(c, "ellipse", (x - r * 0.9, y - r * 0.5, x + r * 0.9, y - r * 0.12), fill=shade(L.hat, 0.75))
            elif facing == "ll":
                _outline(c, "ellipse", (x - r * 1.55, y - r * 0.52, x - r * 0.2, y - r * 0.16), fill=shade(L.hat, 0.75))
            c.ellipse((x - r * 0.12 - turn * r * 0.2, y - r * 1.2, x + r * 0.12 - turn * r * 0.2, y - r * 0.96),
                      shade(L.hat, 1.4))

    # -- the whole figure ----------------------------------------------------------------------
    def draw(self, facing, pose, carry=None):
        """One frame. carry: hand points in frame pixels for the carrying arms ((near), (far) or None)."""
        L = self.look
        c = Canvas(self.w, self.h)
        g = self._frame(facing, pose)
        g["lean"] = pose.lean * (g["fwd"] if g["fwd"] else 1.0)
        near, far = g["near"], -g["near"]
        modes = list(pose.arm_mode)
        hands = list(pose.arms)
        if carry:
            for k in range(2):
                if carry[k] is not None:
                    modes[k], hands[k] = "carry", carry[k]
        legs = [(near, pose.legs[0], True), (far, pose.legs[1], False)]
        arm_near = (near, hands[0], modes[0])
        arm_far = (far, hands[1], modes[1])
        back_view = facing in ("ub", "ul")
        # Hair behind everything in front views; in back views hair lies over the back later.
        if not back_view:
            self._hair_back(c, g, facing)
        # Far side first.
        behind = []
        if facing in ("ll", "ul"):
            behind.append(arm_far)
        if facing == "ub":
            behind += [a for a in (arm_near, arm_far) if a[2] in ("carry", "cross", "watch")]
        for side, hand, mode in behind:
            self._arm(c, g, facing, side, hand, mode)
        order = sorted(legs, key=lambda l: 0 if not l[2] else 1) if facing in ("ll", "ul") else legs
        for side, foot, is_near in order:
            self._leg(c, g, facing, side, foot, is_near, pose.tap)
        self._torso(c, g, facing)
        if back_view:
            self._hair_back(c, g, facing)
        front_arms = [a for a in (arm_near, arm_far) if a not in behind]
        # Arms across the chest go over the body, others by its sides.
        for side, hand, mode in front_arms:
            if mode not in ("brow",):
                self._arm(c, g, facing, side, hand, mode)
        self._head(c, g, facing, pose)
        for side, hand, mode in front_arms:
            if mode == "brow":
                self._arm(c, g, facing, side, hand, mode)
        return c.image()
