# Animals from the emoji font (Noto Color Emoji, OFL): the side-view emoji recoloured per kind and
# moved by transforms (leg swing, step bob, squash, tilt); the views the font lacks (front body,
# three-quarter back, back) are drawn in the figures' ink-outline style around the emoji's colours.
import math

import numpy as np
from PIL import Image, ImageFilter

from twassets.draw import Canvas, emoji, shade
from .doll import INK, OUTLINE


# -- colour ------------------------------------------------------------------------------------
def _hsv(rgb):
    """Hue (0..1), saturation and value of an N x 3 float array in 0..1."""
    mx, mn = rgb.max(axis=-1), rgb.min(axis=-1)
    d = mx - mn
    s = np.where(mx > 0, d / np.maximum(mx, 1e-6), 0)
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    h = np.where(mx == r, (g - b) / np.maximum(d, 1e-6) % 6,
                 np.where(mx == g, (b - r) / np.maximum(d, 1e-6) + 2, (r - g) / np.maximum(d, 1e-6) + 4)) / 6.0
    return h, s, mx


def recolour(picture, target, hue_range=0.09, min_sat=0.22, greys=False, hue=None):
    """The fur (pixels near the picture's main hue) repainted in target, keeping its shading.
    greys: the fur is grey or white (no main hue): repaint every light pixel that is not strongly coloured.
    hue: the hue to repaint (0..1) when the most common one is not the body's."""
    if target is None:
        return picture
    a = np.asarray(picture.convert("RGBA"), dtype=np.float64) / 255.0
    h, s, v = _hsv(a[..., :3])
    solid = (a[..., 3] > 0.5) & (s > min_sat)
    if not solid.any() and not greys:
        return picture
    weights = np.histogram(h[solid], bins=36, range=(0, 1))[0] if solid.any() else np.ones(36)
    main = (np.argmax(weights) + 0.5) / 36 if hue is None else hue
    near = np.minimum(abs(h - main), 1 - abs(h - main)) < hue_range
    fur = (s > min_sat) & near
    if greys:
        fur = (v > 0.3) & (s < 0.3)
    ref = np.median(v[fur & (a[..., 3] > 0.5)]) if fur.any() else 1.0
    t = np.asarray(target, dtype=np.float64) / 255.0
    shade_ = np.clip(v / max(ref, 1e-6), 0, 1.35)[..., None]
    painted = np.clip(t[None, None, :] * shade_, 0, 1)
    light = (shade_ > 1.0)
    painted = np.where(light, t + (1 - t) * (shade_ - 1) * 0.8, painted)
    weight = (np.ones_like(s) if greys else np.clip((s - min_sat) / 0.15, 0, 1))[..., None] * fur[..., None]
    out = a.copy()
    out[..., :3] = a[..., :3] * (1 - weight) + painted * weight
    return Image.fromarray((np.clip(out, 0, 1) * 255 + 0.5).astype(np.uint8), "RGBA")


def main_colour(picture):
    """The colour most of the picture's saturated pixels have (its fur)."""
    a = np.asarray(picture.convert("RGBA"), dtype=np.float64)
    solid = a[..., 3] > 128
    h, s, v = _hsv(a[..., :3] / 255.0)
    pick = solid & (s > 0.15) & (v > 0.3)
    if pick.sum() < 20:
        pick = solid & (v > 0.15)
    return tuple(int(c) for c in np.median(a[pick][:, :3], axis=0))


def rainbow(picture):
    """Hue running across the picture, for the rainbow kinds."""
    a = np.asarray(picture.convert("RGBA"), dtype=np.float64) / 255.0
    h, s, v = _hsv(a[..., :3])
    w = a.shape[1]
    hue = (np.arange(w)[None, :] / w * 0.85 + 0.0) % 1.0
    hue = np.broadcast_to(hue, h.shape)
    i = np.floor(hue * 6).astype(int) % 6
    f = hue * 6 - np.floor(hue * 6)
    vv = np.clip(v * 1.05, 0, 1)
    ss = np.where(s > 0.2, 0.75, s)
    p, q, t = vv * (1 - ss), vv * (1 - f * ss), vv * (1 - (1 - f) * ss)
    choices = [(vv, t, p), (q, vv, p), (p, vv, t), (p, q, vv), (t, p, vv), (vv, p, q)]
    rgb = np.zeros(a.shape[:2] + (3,))
    for k, (r, g, b) in enumerate(choices):
        m = i == k
        rgb[m] = np.stack([r[m], g[m], b[m]], axis=-1)
    keep = (s < 0.2)[..., None]
    a[..., :3] = np.where(keep, a[..., :3], rgb)
    return Image.fromarray((np.clip(a, 0, 1) * 255 + 0.5).astype(np.uint8), "RGBA")


# -- placing ------------------------------------------------------------------------------------
def fit(picture, box_w, box_h):
    """The picture scaled to fit box_w x box_h (cropped to its content first)."""
    box = picture.getbbox()
    picture = picture.crop(box) if box else picture
    scale = min(box_w / picture.width, box_h / picture.height)
    return picture.resize((max(1, round(picture.width * scale)), max(1, round(picture.height * scale))),
                          Image.LANCZOS)


def place(frame_size, picture, feet, dx=0.0, dy=0.0, sx=1.0, sy=1.0, angle=0.0):
    """A frame with picture standing on row `feet`, centred, scaled by sx, sy about its feet and
    turned by angle degrees (positive lifts the left end, where the animals' heads are)."""
    w, h = frame_size
    pic = picture
    if sx != 1.0 or sy != 1.0:
        pic = pic.resize((max(1, round(pic.width * sx)), max(1, round(pic.height * sy))), Image.LANCZOS)
    if angle:
        pad = Image.new("RGBA", (pic.width * 2, pic.height * 2), (0, 0, 0, 0))
        pad.alpha_composite(pic, (pic.width // 2, pic.height // 2))
        pic = pad.rotate(-angle, resample=Image.BICUBIC, center=(pad.width / 2, pad.height * 0.75))
        box = pic.getbbox()
        pic = pic.crop(box) if box else pic
    frame = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    x = round(w / 2 - pic.width / 2 + dx)
    y = round(feet - pic.height + dy)
    frame.alpha_composite(pic, (max(0, x), max(0, y)), (max(0, -x), max(0, -y)))
    return frame


def leg_swing(picture, phase, amount, band=0.3):
    """The legs (the bottom band) sheared back and forth, front half against back half."""
    w, h = picture.size
    top = int(h * (1 - band))
    out = Image.new("RGBA", (w + 8, h), (0, 0, 0, 0))
    legs = picture.crop((0, top, w, h))
    half = w // 2
    for x0, x1, sign in ((0, half, 1), (half, w, -1)):
        part = Image.new("RGBA", legs.size, (0, 0, 0, 0))
        part.paste(legs.crop((x0, 0, x1, legs.height)), (x0, 0))
        k = sign * amount * math.sin(phase) / max(1, legs.height)
        # x_source = x + k * (y - 0): rows further down move further.
        moved = part.transform(part.size, Image.AFFINE, (1, k, 0, 0, 1, 0), resample=Image.BICUBIC)
        out.alpha_composite(moved, (4, top))
    body = picture.crop((0, 0, w, top + 3))
    bob = int(round(abs(math.sin(phase)) * 1.0))
    out.alpha_composite(body, (4, max(0, -bob)), (0, 0))
    return out.crop(out.getbbox())


# -- the views the font has not got ---------------------------------------------------------------
def drawn_body(size, feet, fur, kind, view, tall, phase=0.0, head_lift=0.0, face=None, ears="cat"):
    """A front ("lf") or back ("ub") view, or a three-quarter back ("ul"), drawn in ink-outlined shapes
    about `tall` pixels high (the side view's height). face: an emoji face put on the head in front."""
    w, h = size
    c = Canvas(w, h)
    dark, light = shade(fur, 0.72), shade(fur, 1.25)
    cx = w / 2
    body_w = tall * (0.3 if kind != "hedgehog" else 0.55)
    body_h = tall * 0.48
    top = feet - body_h
    head_r = tall * (0.24 if kind in ("cat", "dog") else 0.27)
    head_y = top - head_r * 0.3 - head_lift
    turn = -0.16 * w if view == "ul" else 0.0
    step = math.sin(phase)
    # Tail behind (front view) or in front (back views) of the body.
    def tail():
        if kind == "cat":
            # A smooth curve rising beside the body, its tip curling in and swaying with the step.
            base = (cx + turn * 0.3 + body_w * 0.45, feet - body_h * 0.3)
            pts = []
            for i in range(13):
                t = i / 12
                pts.append((base[0] + body_w * (0.55 * math.sin(t * math.pi * 0.8) - 0.25 * t * t) + 2 * step * t,
                            base[1] - body_h * 1.05 * t))
            c.line(pts, INK, 7.0)
            c.line(pts, fur, 4.6)
        elif kind == "dog":
            wag = 4 * step
            c.ellipse((cx - 3 + wag, top - 6, cx + 3 + wag, top + 8), fur, outline=INK, width=OUTLINE)
    if view == "lf" and kind in ("cat", "dog"):
        tail()
    # Paws: two pairs stepping in turn.
    pw = body_w * 0.32
    for k, sgn in enumerate((-1, 1)):
        lift = max(0.0, (step if k == 0 else -step)) * 2.5
        px = cx + turn * 0.3 + sgn * body_w * 0.45
        c.ellipse((px - pw / 2, feet - pw * 0.8 - lift, px + pw / 2, feet - lift), light if view == "lf" else fur,
                  outline=INK, width=OUTLINE)
    if kind == "hedgehog":
        spikes = []
        n = 15
        for i in range(n + 1):
            a = math.pi + math.pi * i / n
            r = (body_w * 1.05) * (1.0 if i % 2 == 0 else 0.8)
            spikes.append((cx + turn * 0.2 + r * math.cos(a), feet - pw * 0.5 + r * 0.95 * math.sin(a)))
        c.polygon(spikes, dark, outline=INK, width=OUTLINE)
        if view == "lf":
            c.ellipse((cx - body_w * 0.55, feet - body_h * 0.95, cx + body_w * 0.55, feet - 2), light, outline=INK,
                      width=OUTLINE)
            c.ellipse((cx - 4, feet - body_h * 0.45, cx + 4, feet - body_h * 0.45 + 6), INK)
            for s in (-1, 1):
                c.ellipse((cx + s * body_w * 0.22 - 2.5, feet - body_h * 0.7 - 2.5, cx + s * body_w * 0.22 + 2.5,
                           feet - body_h * 0.7 + 2.5), INK)
        return c.image()
    c.ellipse((cx - body_w + turn * 0.3, top, cx + body_w + turn * 0.3, feet - pw * 0.4), fur, outline=INK,
              width=OUTLINE)
    if view == "lf":
        c.ellipse((cx - body_w * 0.5, top + body_h * 0.2, cx + body_w * 0.5, feet - pw * 0.5), light)
    if view != "lf":
        tail()
    hx = cx + turn
    # Ears behind the head.
    if ears == "cat":
        for s in (-1, 1):
            ex = hx + s * head_r * 0.6
            c.polygon([(ex - head_r * 0.4, head_y - head_r * 0.4), (ex + s * head_r * 0.15, head_y - head_r * 1.35),
                       (ex + head_r * 0.4, head_y - head_r * 0.5)], fur, outline=INK, width=OUTLINE)
    elif ears == "round":
        for s in (-1, 1):
            ex = hx + s * head_r * 0.7
            c.ellipse((ex - head_r * 0.35, head_y - head_r * 1.1, ex + head_r * 0.35, head_y - head_r * 0.4), fur,
                      outline=INK, width=OUTLINE)
    if face is not None and view == "lf":
        pic = fit(face, head_r * 2.5, head_r * 2.3)
        if kind == "hamster":
            pic = _inked(pic)
        c.paste(pic, (hx - pic.width / 2, head_y - pic.height / 2 - head_r * 0.1))
        return c.image()
    c.ellipse((hx - head_r, head_y - head_r, hx + head_r, head_y + head_r), fur, outline=INK, width=OUTLINE)
    if ears == "floppy":
        for s in (-1, 1):
            ex = hx + s * head_r * 0.95
            c.ellipse((ex - head_r * 0.32, head_y - head_r * 0.6, ex + head_r * 0.32, head_y + head_r * 0.7), dark,
                      outline=INK, width=OUTLINE)
    if view == "ul":
        # The far cheek and a whisker show past the back of the head.
        c.ellipse((hx - head_r * 1.1, head_y + head_r * 0.05, hx - head_r * 0.55, head_y + head_r * 0.6), light,
                  outline=INK, width=OUTLINE)
    # Fur markings down the back of the head.
    c.line([(hx, head_y - head_r * 0.7), (hx, head_y - head_r * 0.2)], dark, 1.4)
    return c.image()


def _inked(picture):
    """The picture sharpened inside an ink rim like the drawn bodies' outline: a soft emoji face
    alone turns to a blur where the shop's card shows the small pet at twice its size."""
    pad = Image.new("RGBA", (picture.width + 4, picture.height + 4), (0, 0, 0, 0))
    pad.alpha_composite(picture.filter(ImageFilter.UnsharpMask(radius=1, percent=90, threshold=2)), (2, 2))
    rim = Image.new("RGBA", pad.size, tuple(INK[:3]) + (255,))
    rim.putalpha(pad.getchannel("A").point(lambda v: 255 if v > 96 else 0).filter(ImageFilter.MaxFilter(3)))
    rim.alpha_composite(pad)
    return rim


def aura(picture, colour=(255, 244, 170)):
    """A soft glow of the picture's outline, for hovered fish."""
    a = picture.getchannel("A").filter(ImageFilter.MaxFilter(7)).filter(ImageFilter.GaussianBlur(3))
    glow = Image.new("RGBA", picture.size, colour + (0,))
    glow.putalpha(a)
    return glow


def face_emoji(char, target, size=96):
    return recolour(emoji(char, size), target)
