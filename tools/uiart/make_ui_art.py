#!/usr/bin/env python3
"""Draws the demonstration screen's pictures (buttons, check boxes, radio buttons, slider parts,
background, a sample picture and a hit mask) and writes them as PNG files into assets/images/ui.
Run from anywhere: python3 tools/uiart/make_ui_art.py"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "images", "ui")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((int(r), int(g), int(b), int(a)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, path), "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, v))


def rounded_box(width, height, radius, top, bottom, border, glow=None):
    """A rounded rectangle with a vertical gradient, a one-pixel border and soft edges."""
    def pixel(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
        if d > 0.5:
            return (0, 0, 0, 0)
        cover = clamp(int((0.5 - d) * 255))
        t = y / max(1, height - 1)
        colour = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        if d > -1.5:
            colour = border
        elif glow and d > -3.5:
            colour = glow
        return (colour[0], colour[1], colour[2], cover)
    return pixel


def circle(size, fill, border, dot=None):
    def pixel(x, y):
        c = size / 2
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        if d > c - 0.5:
            return (0, 0, 0, 0)
        colour = fill
        if d > c - 2.5:
            colour = border
        elif dot and d < c * 0.45:
            colour = dot
        return (colour[0], colour[1], colour[2], 255)
    return pixel


def check_box(size, fill, border, tick):
    def pixel(x, y):
        if x < 1 or y < 1 or x >= size - 1 or y >= size - 1:
            return (border[0], border[1], border[2], 255)
        if x < 3 or y < 3 or x >= size - 3 or y >= size - 3:
            return (border[0], border[1], border[2], 255)
        if tick:
            # Two strokes of a tick mark.
            u, v = x / size, y / size
            if (abs(v - (0.55 + (u - 0.25))) < 0.09 and 0.22 < u < 0.45) or \
               (abs(v - (0.75 - (u - 0.42) * 1.3)) < 0.09 and 0.4 < u < 0.8):
                return (tick[0], tick[1], tick[2], 255)
        return (fill[0], fill[1], fill[2], 255)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    blue = ((96, 150, 220), (40, 80, 160), (20, 40, 90))
    write_png("button_idle.png", 160, 40, rounded_box(160, 40, 10, blue[0], blue[1], blue[2]))
    write_png("button_pressed.png", 160, 40, rounded_box(160, 40, 10, (30, 60, 130), (70, 120, 200), blue[2]))
    write_png("button_hover.png", 160, 40,
              rounded_box(160, 40, 10, (130, 185, 245), (60, 110, 200), (20, 40, 90), glow=(250, 220, 120)))
    # A round button: its mask keeps the corners outside the hit area.
    write_png("round_idle.png", 48, 48, circle(48, (200, 90, 60), (90, 30, 20)))
    write_png("round_pressed.png", 48, 48, circle(48, (150, 60, 40), (90, 30, 20)))
    write_png("round_hover.png", 48, 48, circle(48, (240, 130, 90), (250, 220, 120)))
    write_png("round_mask.png", 48, 48, circle(48, (255, 255, 255), (255, 255, 255)))

    light, edge, hover_edge, tick = (235, 235, 225), (60, 60, 70), (200, 150, 40), (30, 140, 60)
    write_png("check_off.png", 24, 24, check_box(24, light, edge, None))
    write_png("check_on.png", 24, 24, check_box(24, light, edge, tick))
    write_png("check_off_hover.png", 24, 24, check_box(24, light, hover_edge, None))
    write_png("check_on_hover.png", 24, 24, check_box(24, light, hover_edge, tick))
    write_png("radio_off.png", 24, 24, circle(24, light, edge))
    write_png("radio_on.png", 24, 24, circle(24, light, edge, dot=tick))
    write_png("radio_off_hover.png", 24, 24, circle(24, light, hover_edge))
    write_png("radio_on_hover.png", 24, 24, circle(24, light, hover_edge, dot=tick))

    # Slider: the rail pieces are drawn across a vertical rail; a horizontal slider turns them.
    rail = lambda w, h, cap: (lambda x, y: (90, 90, 110, 255) if 3 <= x < w - 3 else (0, 0, 0, 0))
    write_png("rail_top.png", 16, 8, rail(16, 8, True))
    write_png("rail_mid.png", 16, 16, rail(16, 16, False))
    write_png("rail_bot.png", 16, 8, rail(16, 8, True))
    write_png("thumb.png", 20, 28, rounded_box(20, 28, 5, (230, 230, 240), (170, 170, 190), (50, 50, 60)))
    write_png("thumb_hover.png", 20, 28,
              rounded_box(20, 28, 5, (250, 240, 200), (220, 190, 120), (120, 80, 20)))

    def background(x, y):
        t = y / 599
        stripe = 8 if (x // 40 + y // 40) % 2 == 0 else 0
        return (clamp(40 + 30 * t + stripe), clamp(70 + 40 * t + stripe), clamp(60 + 20 * t + stripe), 255)
    write_png("background.png", 800, 600, background)

    def picture(x, y):
        # A sun over hills.
        if math.hypot(x - 90, y - 40) < 22:
            return (250, 210, 60, 255)
        hill = 90 + 14 * math.sin(x / 18.0)
        if y > hill:
            return (60, 150, 70, 255)
        return (clamp(120 + y), clamp(170 + y // 2), 240, 255)
    write_png("picture.png", 128, 128, picture)
    write_png("dialog.png", 360, 220, rounded_box(360, 220, 14, (250, 245, 225), (225, 215, 185), (90, 70, 40)))


if __name__ == "__main__":
    main()
