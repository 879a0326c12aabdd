# Drawing helpers shared by the picture generators: the game's palette, soft-shaded vector
# shapes drawn at 4x and scaled down (anti-aliasing), emoji pictures, and the floor geometry.
from contextlib import contextmanager

from PIL import Image, ImageDraw, ImageFilter, ImageFont
import numpy as np

SS = 4   # supersampling factor of the shape helpers

# One palette for the game: warm wood, cream walls, teal trim, and a sky per season.
PALETTE = {
    "ink": (58, 42, 38), "cream": (250, 240, 214), "wood": (186, 124, 74), "wood_dark": (128, 80, 46),
    "wood_light": (222, 170, 112), "teal": (46, 150, 150), "teal_dark": (28, 98, 104), "teal_light": (126, 206, 196),
    "berry": (206, 70, 92), "gold": (246, 196, 70), "white": (255, 255, 255), "shadow": (40, 28, 24),
}
SEASONS = {
    "spring": {"sky": ((150, 210, 240), (226, 244, 250)), "ground": (136, 196, 96), "tree": (244, 170, 196),
               "trunk": (120, 84, 60), "accent": (250, 214, 90)},
    "summer": {"sky": ((84, 170, 236), (196, 232, 250)), "ground": (96, 176, 70), "tree": (54, 142, 64),
               "trunk": (110, 76, 52), "accent": (250, 120, 80)},
    "fall": {"sky": ((232, 168, 120), (250, 222, 176)), "ground": (170, 140, 70), "tree": (222, 118, 44),
             "trunk": (104, 70, 48), "accent": (196, 64, 40)},
    "winter": {"sky": ((150, 172, 206), (226, 234, 244)), "ground": (236, 242, 250), "tree": (90, 124, 110),
               "trunk": (96, 80, 72), "accent": (250, 250, 255)},
}

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
UI_FONT = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def shade(colour, factor):
    """Lighter above 1, darker below."""
    if factor >= 1:
        return tuple(int(c + (255 - c) * (factor - 1)) for c in colour[:3])
    return tuple(int(c * factor) for c in colour[:3])


class Canvas:
    """A picture drawn at SS times its size; `image()` gives the smoothed result."""

    def __init__(self, w, h, background=(0, 0, 0, 0), origin=(0, 0), ss=SS, blend=False):
        """origin: the point of the drawing's coordinates that lands on the picture's top-left.
        blend: translucent shapes blend over what lies beneath instead of replacing it (an opaque
        picture then stays opaque)."""
        self.w, self.h, self.ss = w, h, ss
        self.ox, self.oy = origin
        self.big = Image.new("RGBA", (w * ss, h * ss), background)
        self.draw = ImageDraw.Draw(self.big)
        self.blend = blend

    @contextmanager
    def _layer(self, *colours):
        """The drawer for one shape: the picture itself, or with blending and a translucent colour a
        clear layer composited over the picture afterwards."""
        if not self.blend or all(c is None or len(c) < 4 or c[3] == 255 for c in colours):
            yield self.draw
            return
        layer = Image.new("RGBA", self.big.size, (0, 0, 0, 0))
        yield ImageDraw.Draw(layer)
        self.big.alpha_composite(layer)

    def _s(self, values):
        return [(v - (self.ox if i % 2 == 0 else self.oy)) * self.ss for i, v in enumerate(values)]

    def _p(self, points):
        return [((x - self.ox) * self.ss, (y - self.oy) * self.ss) for x, y in points]

    def rect(self, box, fill, radius=0, outline=None, width=0):
        with self._layer(fill, outline) as draw:
            draw.rounded_rectangle(self._s(box), radius=int(radius * self.ss), fill=fill, outline=outline,
                                   width=int(width * self.ss))

    def ellipse(self, box, fill, outline=None, width=0):
        with self._layer(fill, outline) as draw:
            draw.ellipse(self._s(box), fill=fill, outline=outline, width=int(width * self.ss))

    def polygon(self, points, fill, outline=None, width=0):
        pts = self._p(points)
        if fill is not None:
            with self._layer(fill) as draw:
                draw.polygon(pts, fill=fill)
        if outline and width:
            with self._layer(outline) as draw:
                draw.line(pts + [pts[0]], fill=outline, width=max(1, int(width * self.ss)), joint="curve")

    def line(self, points, fill, width=1):
        with self._layer(fill) as draw:
            draw.line(self._p(points), fill=fill, width=max(1, int(width * self.ss)), joint="curve")

    def gradient_rect(self, box, top, bottom, radius=0):
        """A vertical gradient clipped to a rounded rectangle."""
        x0, y0, x1, y1 = [int(v) for v in self._s(box)]
        h = max(1, y1 - y0)
        t = np.linspace(0.0, 1.0, h)[:, None]
        col = (np.array(top[:3])[None, :] * (1 - t) + np.array(bottom[:3])[None, :] * t).astype(np.uint8)
        strip = np.repeat(col[:, None, :], max(1, x1 - x0), axis=1)
        alpha = np.full(strip.shape[:2] + (1,), 255, np.uint8)
        tile = Image.fromarray(np.concatenate([strip, alpha], axis=2), "RGBA")
        mask = Image.new("L", tile.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, tile.width - 1, tile.height - 1], radius=int(radius * self.ss),
                                               fill=255)
        self.big.paste(tile, (x0, y0), mask)

    def text(self, xy, text, size, fill, anchor="mm", font=UI_FONT):
        f = ImageFont.truetype(font, size * self.ss)
        self.draw.text(tuple(self._p([xy])[0]), text, font=f, fill=fill, anchor=anchor)

    def paste(self, picture, xy):
        big = picture.resize((picture.width * self.ss, picture.height * self.ss), Image.LANCZOS)
        x, y = self._p([xy])[0]
        self.big.alpha_composite(big, (int(x), int(y)))

    def image(self):
        return self.big.resize((self.w, self.h), Image.LANCZOS)


def drop_shadow(picture, offset=(3, 4), blur=4, alpha=90):
    """The picture over a soft shadow of itself, on a canvas of the same size."""
    shadow = Image.new("RGBA", picture.size, rgba(PALETTE["shadow"], 0))
    a = picture.getchannel("A").point(lambda v: v * alpha // 255)
    cut = a.crop((0, 0, picture.width - offset[0], picture.height - offset[1]))
    shadow.paste(Image.new("RGBA", cut.size, rgba(PALETTE["shadow"])), offset, cut)
    shadow = shadow.filter(ImageFilter.GaussianBlur(blur))
    shadow.alpha_composite(picture)
    return shadow


_emoji_font = None


def emoji(char, size):
    """An emoji picture scaled to fit size x size (the font's bitmap strike is 109 px)."""
    global _emoji_font
    if _emoji_font is None:
        _emoji_font = ImageFont.truetype(EMOJI_FONT, 109)
    big = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    ImageDraw.Draw(big).text((80, 80), char, font=_emoji_font, embedded_color=True, anchor="mm")
    box = big.getbbox()
    if box:
        big = big.crop(box)
    scale = size / max(big.size)
    out = big.resize((max(1, round(big.width * scale)), max(1, round(big.height * scale))), Image.LANCZOS)
    square = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    square.alpha_composite(out, ((size - out.width) // 2, (size - out.height) // 2))
    return square


# Floor cells: the screen point of cell (x, y) in the 1024 x 600 shop picture.
CELL_ORIGIN = (653.5, 190.27)
CELL_X = (-50.0, 17.0)
CELL_Y = (50.0, 17.0)


def cell_point(x, y):
    return (CELL_ORIGIN[0] + x * CELL_X[0] + y * CELL_Y[0], CELL_ORIGIN[1] + x * CELL_X[1] + y * CELL_Y[1])
