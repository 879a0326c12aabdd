# The empty shop: the street outside in four seasons (the scenes behind the windows and the
# window frame in front of the passers-by), the interior picture in three floor versions with
# the masks that open its windows and doorway, the door frames, the two door animations and the
# door layer, the counters in their layers, and the bird-cage shadow.
import math
import numpy as np
from PIL import Image, ImageFilter
from twassets.anim import write_animation
from twassets.draw import Canvas, PALETTE, SEASONS, rgba, shade, emoji
from twassets.png import save_png
from twassets import shop_geometry as G

SS = 2            # supersampling of the big pictures
OUT_ORIGIN = (-60, -100)   # the outside world is drawn a little larger than the shop picture
OUT_SIZE = (1200, 760)
INK = rgba(PALETTE["ink"])


def lane_y(x, offset=0.0):
    """The passers-by walk on this line; the street runs beside it, away from the shop."""
    return 11 + G.SLOPE * (x - 159) + offset


def street_band(c, off0, off1, colour):
    x0, x1 = OUT_ORIGIN[0] - 10, OUT_ORIGIN[0] + OUT_SIZE[0] + 10
    c.polygon([(x0, lane_y(x0, off0)), (x1, lane_y(x1, off0)), (x1, lane_y(x1, off1)), (x0, lane_y(x0, off1))],
              colour)


def facade(c, xa, xb, base_off, height, colour, roof, rng, season):
    ya, yb = lane_y(xa, base_off), lane_y(xb, base_off)
    c.polygon([(xa, ya), (xb, yb), (xb, yb - height), (xa, ya - height)], rgba(colour), outline=INK, width=1.5)
    # Cornice and a side return, so that the row of houses reads in depth.
    c.polygon([(xa - 3, ya - height), (xb + 3, yb - height), (xb + 3, yb - height - 12), (xa - 3, ya - height - 12)],
              rgba(roof), outline=INK, width=1.2)
    if season == "winter":
        c.polygon([(xa - 3, ya - height - 12), (xb + 3, yb - height - 12), (xb + 3, yb - height - 17),
                   (xa - 3, ya - height - 17)], rgba((250, 252, 255)))
    # Windows in two rows, a door on the ground floor.
    width = xb - xa
    count = max(2, int(width // 34))
    for row, (h0, h1) in enumerate([(height * 0.55, height * 0.85), (height * 0.15, height * 0.45)]):
        for k in range(count):
            wa = xa + width * (k + 0.25) / count
            wb = xa + width * (k + 0.75) / count
            if row == 1 and k == count // 2:
                h0, h1 = 0, height * 0.42
                c.polygon([(wa, lane_y(wa, base_off) - h0), (wb, lane_y(wb, base_off) - h0),
                           (wb, lane_y(wb, base_off) - h1), (wa, lane_y(wa, base_off) - h1)],
                          rgba(shade(colour, 0.55)), outline=INK, width=1)
                continue
            lit = rng.random() < 0.3
            glass = (250, 226, 150) if lit and season in ("fall", "winter") else (176, 214, 232)
            c.polygon([(wa, lane_y(wa, base_off) - h0), (wb, lane_y(wb, base_off) - h0),
                       (wb, lane_y(wb, base_off) - h1), (wa, lane_y(wa, base_off) - h1)],
                      rgba(glass), outline=rgba(shade(colour, 0.5)), width=1.5)


def tree(c, x, base_off, size, season, rng):
    y = lane_y(x, base_off)
    pal = SEASONS[season]
    c.polygon([(x - size * 0.07, y), (x + size * 0.07, y), (x + size * 0.05, y - size * 0.7),
               (x - size * 0.05, y - size * 0.7)], rgba(pal["trunk"]), outline=INK, width=1)
    if season == "winter":
        for a in (-0.9, -0.4, 0.3, 0.8):
            c.line([(x, y - size * 0.55), (x + math.sin(a) * size * 0.4, y - size * 0.55 - math.cos(a) * size * 0.4)],
                   rgba(pal["trunk"]), width=3)
        c.ellipse((x - size * 0.35, y - size * 1.05, x + size * 0.35, y - size * 0.75), rgba((252, 252, 255), 230))
        return
    canopy = pal["tree"]
    for dx, dy, r in [(-0.22, -0.8, 0.3), (0.2, -0.82, 0.3), (0, -1.02, 0.34), (0, -0.72, 0.32)]:
        cx, cy = x + dx * size, y + dy * size
        c.ellipse((cx - r * size, cy - r * size, cx + r * size, cy + r * size), rgba(shade(canopy, 0.92 + 0.1 * dy)),
                  outline=rgba(shade(canopy, 0.6)), width=1)
    dots = pal["accent"] if season in ("spring", "fall") else shade(canopy, 1.3)
    for _ in range(14):
        a, r = rng.uniform(0, 2 * math.pi), rng.uniform(0, size * 0.45)
        cx, cy = x + math.cos(a) * r, y - size * 0.85 + math.sin(a) * r * 0.7
        c.ellipse((cx - 3, cy - 3, cx + 3, cy + 3), rgba(dots))


def outside(season):
    """The street seen from the shop, in shop-picture coordinates."""
    pal = SEASONS[season]
    rng = np.random.default_rng({"spring": 11, "summer": 12, "fall": 13, "winter": 14}[season])
    c = Canvas(OUT_SIZE[0], OUT_SIZE[1], origin=OUT_ORIGIN, ss=SS)
    x0, y0 = OUT_ORIGIN
    c.gradient_rect((x0, y0, x0 + OUT_SIZE[0], y0 + OUT_SIZE[1]), pal["sky"][0], pal["sky"][1])
    for cx, cy, r in [(80, -40, 50), (140, -50, 60), (520, -60, 44), (700, -20, 56), (760, -30, 40), (960, 10, 50)]:
        c.ellipse((cx - r, cy - r * 0.5, cx + r, cy + r * 0.5), rgba((255, 255, 255), 200))
    # Far pavement, then houses along it; trees in front of them.
    street_band(c, -200, -112, shade(pal["ground"], 0.9))
    x = x0 - 20
    houses = [(232, 120, 98), (120, 170, 150), (250, 196, 130), (150, 200, 210), (210, 150, 200), (240, 230, 170)]
    k = 0
    while x < x0 + OUT_SIZE[0]:
        width = int(rng.integers(110, 170))
        height = int(rng.integers(110, 160))
        colour = houses[k % len(houses)]
        facade(c, x, x + width, -120, height, colour, shade(colour, 0.6), rng, season)
        x += width + int(rng.integers(30, 60))
        k += 1
    street_band(c, -120, -92, shade((200, 196, 186), 1.0 if season != "winter" else 1.15))
    for tx in range(x0 + 40, x0 + OUT_SIZE[0], 150):
        tree(c, tx + int(rng.integers(-20, 20)), -100, int(rng.integers(70, 90)), season, rng)
    # The road with its centre line, the near kerb and the pavement the passers-by use.
    street_band(c, -92, -22, (112, 116, 124) if season != "winter" else (150, 156, 166))
    for dx in range(x0, x0 + OUT_SIZE[0], 60):
        c.line([(dx, lane_y(dx, -57)), (dx + 30, lane_y(dx + 30, -57))], rgba((250, 240, 200)), width=3)
    street_band(c, -22, -16, (180, 176, 168))
    paving = (226, 214, 196) if season != "winter" else (244, 246, 252)
    street_band(c, -16, 60, paving)
    # Between the pavement and the shop: a lawn with a flower bed along it.
    lawn = pal["ground"]
    street_band(c, 60, 700, shade(lawn, 0.95))
    street_band(c, 60, 66, shade(paving, 0.8))
    for fx in range(OUT_ORIGIN[0], OUT_ORIGIN[0] + OUT_SIZE[0], 26):
        fy = lane_y(fx, 90 + 12 * math.sin(fx * 0.07))
        if season == "winter":
            c.ellipse((fx - 14, fy - 8, fx + 14, fy + 6), rgba((250, 252, 255)))
            continue
        c.ellipse((fx - 15, fy - 10, fx + 15, fy + 8), rgba(shade(lawn, 0.75)))
        bloom = {"spring": pal["tree"], "summer": pal["accent"], "fall": pal["accent"]}[season]
        for dx, dy in [(-6, -6), (5, -4), (0, 2)]:
            c.ellipse((fx + dx - 3, fy + dy - 3, fx + dx + 3, fy + dy + 3), rgba(bloom))
    for dx in range(x0, x0 + OUT_SIZE[0], 40):
        c.line([(dx, lane_y(dx, -16)), (dx - 60, lane_y(dx - 60, 140))], rgba(shade(paving, 0.9)), width=1.5)
    if season == "winter":
        for _ in range(160):
            sx, sy = rng.uniform(x0, x0 + OUT_SIZE[0]), rng.uniform(y0, y0 + OUT_SIZE[1])
            c.ellipse((sx - 2, sy - 2, sx + 2, sy + 2), rgba((255, 255, 255), 220))
    if season == "fall":
        for _ in range(60):
            sx = rng.uniform(x0, x0 + OUT_SIZE[0])
            sy = lane_y(sx, rng.uniform(-10, 120))
            c.ellipse((sx - 3, sy - 2, sx + 3, sy + 2), rgba(pal["accent"]))
    if season == "spring":
        for _ in range(50):
            sx, sy = rng.uniform(x0, x0 + OUT_SIZE[0]), rng.uniform(y0, 300)
            c.ellipse((sx - 2, sy - 1.5, sx + 2, sy + 1.5), rgba(pal["tree"]))
    return c.image()


def crop_shop(picture, box, origin=OUT_ORIGIN):
    x0, y0, x1, y1 = box
    return picture.crop((x0 - origin[0], y0 - origin[1], x1 - origin[0], y1 - origin[1]))


# -- the interior ----------------------------------------------------------------------------

WALL = (246, 232, 204)
WALL_STRIPE = (236, 218, 186)
WAINSCOT = PALETTE["teal"]
FRAME = PALETTE["wood_dark"]


def wall_region(c, wall, u0, u1, h0, h1, colour):
    c.polygon(G.wall_quad(wall, u0, u1, h0, h1), rgba(colour))


def draw_walls(c):
    top = 700
    # Left wall from the back corner to the picture's left edge, right wall to its right edge.
    wall_region(c, G.left_wall, 0, 720, 0, top, WALL)
    wall_region(c, G.right_wall, 0, 520, 0, top, shade(WALL, 0.94))
    for u in range(20, 720, 28):
        c.line([G.left_wall(u, 70), G.left_wall(u, top)], rgba(WALL_STRIPE), width=5)
    for u in range(20, 520, 28):
        c.line([G.right_wall(u, 70), G.right_wall(u, top)], rgba(shade(WALL_STRIPE, 0.94)), width=5)
    for wall, length, tone in [(G.left_wall, 720, 1.0), (G.right_wall, 520, 0.9)]:
        wall_region(c, wall, 0, length, 0, 64, shade(WAINSCOT, tone))
        for u in range(10, length, 60):
            c.polygon(G.wall_quad(wall, u + 6, u + 52, 12, 54), rgba(shade(WAINSCOT, tone * 1.12)),
                      outline=rgba(shade(WAINSCOT, tone * 0.75)), width=1.5)
        wall_region(c, wall, 0, length, 62, 70, shade(PALETTE["wood"], tone))
        wall_region(c, wall, 0, length, 0, 8, shade(PALETTE["wood_dark"], tone))
    c.line([G.BACK, (G.BACK[0], -10)], rgba(shade(WALL, 0.75)), width=3)


def window_frame(c, wall, opening, panes, colour=FRAME, bar=7):
    """The frame around a window opening and the bars between its panes."""
    u0, u1, h0, h1 = opening
    trim = bar + 3
    for quad in [G.wall_quad(wall, u0 - trim, u1 + trim, h0 - trim, h0 + 1),
                 G.wall_quad(wall, u0 - trim, u1 + trim, h1 - 1, h1 + trim),
                 G.wall_quad(wall, u0 - trim, u0 + 1, h0 - trim, h1 + trim),
                 G.wall_quad(wall, u1 - 1, u1 + trim, h0 - trim, h1 + trim)]:
        c.polygon(quad, rgba(colour), outline=INK, width=1.2)
    for k in range(1, panes):
        u = u0 + (u1 - u0) * k / panes
        c.polygon(G.wall_quad(wall, u - bar / 2, u + bar / 2, h0, h1), rgba(colour), outline=INK, width=1)
    # The sill sticks out a little below.
    c.polygon(G.wall_quad(wall, u0 - trim - 6, u1 + trim + 6, h0 - trim - 6, h0 - trim), rgba(shade(colour, 1.2)),
              outline=INK, width=1.2)


def floor_polygon():
    far = 2000
    return [G.BACK, G.left_wall(far, 0), (G.left_wall(far, 0)[0], far), (G.right_wall(far, 0)[0], far),
            G.right_wall(far, 0)]


def draw_floor(c, version, rng):
    wood = PALETTE["wood_light"]
    c.polygon(floor_polygon(), rgba(wood))
    # Planks run along the shop front, three to a cell; the joints are staggered.
    for k in range(0, 60):
        x = 0.5 + k / 3.0
        tone = 0.9 + 0.12 * rng.random()
        c.polygon([G.iso(x, -0.5), G.iso(x + 1 / 3, -0.5), G.iso(x + 1 / 3, 20), G.iso(x, 20)],
                  rgba(shade(wood, tone)))
        c.line([G.iso(x, -0.5), G.iso(x, 20)], rgba(shade(wood, 0.72)), width=1.2)
        offset = rng.random() * 3
        for y in np.arange(-0.5 + offset, 20, 3.0):
            c.line([G.iso(x, y), G.iso(x + 1 / 3, y)], rgba(shade(wood, 0.75)), width=1.2)
    if version in ("carpet", "paw"):
        x0, x1, y0, y1 = 4.6, 10.4, 4.6, 9.4
        colour = PALETTE["teal"] if version == "carpet" else PALETTE["berry"]
        c.polygon([G.iso(x0 + 0.08, y0 + 0.08), G.iso(x1 + 0.08, y0 + 0.08), G.iso(x1 + 0.08, y1 + 0.08),
                   G.iso(x0 + 0.08, y1 + 0.08)], rgba(PALETTE["shadow"], 60))
        c.polygon([G.iso(x0, y0), G.iso(x1, y0), G.iso(x1, y1), G.iso(x0, y1)], rgba(colour), outline=INK, width=1.5)
        inset = 0.3
        c.polygon([G.iso(x0 + inset, y0 + inset), G.iso(x1 - inset, y0 + inset), G.iso(x1 - inset, y1 - inset),
                   G.iso(x0 + inset, y1 - inset)], rgba(shade(colour, 1.25)),
                  outline=rgba(PALETTE["cream"]), width=3)
        if version == "paw":
            for px in np.arange(x0 + 1.0, x1 - 0.6, 1.2):
                for py in np.arange(y0 + 1.0, y1 - 0.6, 1.1):
                    cx, cy = G.iso(px + (0.3 if int(py * 10) % 2 else 0), py)
                    paw = rgba(PALETTE["cream"], 200)
                    c.ellipse((cx - 9, cy - 4, cx + 9, cy + 6), paw)
                    for dx, dy in [(-10, -7), (-4, -10), (4, -10), (10, -7)]:
                        c.ellipse((cx + dx - 3, cy + dy - 2, cx + dx + 3, cy + dy + 2), paw)
        else:
            for px in np.arange(x0 + 0.9, x1 - 0.5, 0.8):
                c.line([G.iso(px, y0 + inset + 0.2), G.iso(px, y1 - inset - 0.2)], rgba(shade(colour, 1.1)), width=2)
    # Soft shade where the floor meets the walls.
    c.polygon([G.BACK, G.left_wall(720, 0), G.iso(13.9, 0.2), G.iso(0.5, 0.2)], rgba(PALETTE["shadow"], 40))
    c.polygon([G.BACK, G.right_wall(520, 0), G.iso(1.2, 10.4), G.iso(1.2, -0.5)], rgba(PALETTE["shadow"], 30))


def interior(version):
    rng = np.random.default_rng(21)
    c = Canvas(G.SHOP_W, G.SHOP_H, ss=SS)
    draw_walls(c)
    draw_floor(c, version, rng)
    # The shop front: a window in four panes and the doorway's trim.
    window_frame(c, G.right_wall, G.FRONT_WINDOW, 4)
    u0, u1, h0, h1 = G.DOORWAY
    t = G.DOOR_TRIM
    for quad in [G.wall_quad(G.right_wall, u0 - t - 8, u0 - t + 1, 0, h1 + t + 8),
                 G.wall_quad(G.right_wall, u1 + t - 1, u1 + t + 8, 0, h1 + t + 8),
                 G.wall_quad(G.right_wall, u0 - t - 8, u1 + t + 8, h1 + t - 1, h1 + t + 8)]:
        c.polygon(quad, rgba(FRAME), outline=INK, width=1.2)
    c.polygon(G.wall_quad(G.right_wall, u0 - t - 4, u1 + t + 4, h1 + t + 8, h1 + t + 30), rgba(PALETTE["teal_dark"]),
              outline=INK, width=1.2)
    return c.image()


def interior_mask():
    """White where the interior picture is solid; black in the windows and the doorway."""
    c = Canvas(G.SHOP_W, G.SHOP_H, background=(255, 255, 255, 255), ss=SS)
    black = (0, 0, 0, 255)
    c.polygon(G.wall_quad(G.left_wall, *G.LEFT_WINDOW), black)
    u0, u1, h0, h1 = G.FRONT_WINDOW
    bar = 7
    for k in range(4):
        a = u0 + (u1 - u0) * k / 4 + (bar / 2 if k else 0)
        b = u0 + (u1 - u0) * (k + 1) / 4 - (bar / 2 if k < 3 else 0)
        c.polygon(G.wall_quad(G.right_wall, a, b, h0, h1), black)
    u0, u1, h0, h1 = G.DOORWAY
    t = G.DOOR_TRIM
    c.polygon(G.wall_quad(G.right_wall, u0 - t, u1 + t, -8, h1 + t), black)
    return c.image().convert("RGB").convert("RGBA")


def scene_mask(season):
    """The left window's frame and bars, drawn in front of the passers-by."""
    box = G.centred_box(G.SCENE)
    c = Canvas(box[2] - box[0], box[3] - box[1], origin=(box[0], box[1]), ss=SS)
    colour = FRAME if season != "winter" else shade(FRAME, 1.1)
    window_frame(c, G.left_wall, G.LEFT_WINDOW, 4, colour)
    # A glint on the glass.
    u0, u1, h0, h1 = G.LEFT_WINDOW
    for k in range(4):
        a = u0 + (u1 - u0) * k / 4 + 12
        c.polygon([G.left_wall(a, h0 + 30), G.left_wall(a + 16, h0 + 30), G.left_wall(a + 44, h0 + 150),
                   G.left_wall(a + 28, h0 + 150)], rgba((255, 255, 255), 50))
    if season == "winter":
        u0, u1, h0, _ = G.LEFT_WINDOW
        c.polygon(G.wall_quad(G.left_wall, u0, u1, h0, h0 + 8), rgba((252, 252, 255), 230))
    return c.image()


# -- the door -------------------------------------------------------------------------------

def doorway_view(season):
    world = outside(season)
    box = G.centred_box(G.DOOR_FRAME)
    pic = crop_shop(world, box)
    c = Canvas(pic.width, pic.height, origin=(box[0], box[1]), ss=SS)
    u0, u1, h0, h1 = G.DOORWAY
    t = G.DOOR_TRIM
    # Jambs and the threshold, seen inside the opening's margin.
    c.polygon(G.wall_quad(G.right_wall, u0 - t, u0, 0, h1 + t), rgba(shade(FRAME, 1.15)), outline=INK, width=1)
    c.polygon(G.wall_quad(G.right_wall, u1, u1 + t, 0, h1 + t), rgba(shade(FRAME, 0.9)), outline=INK, width=1)
    c.polygon(G.wall_quad(G.right_wall, u0 - t, u1 + t, h1, h1 + t), rgba(FRAME), outline=INK, width=1)
    c.polygon(G.wall_quad(G.right_wall, u0 - t, u1 + t, -8, 2), rgba((150, 150, 150)), outline=INK, width=1)
    pic.alpha_composite(c.image())
    return pic


def door_panel(c, quad_at, glass=False):
    """A door leaf given by quad_at(s, v): the point at s (0 hinge..1 free edge) and v (0 foot..1 head)."""
    leaf = [quad_at(0, 0), quad_at(1, 0), quad_at(1, 1), quad_at(0, 1)]
    if glass:
        c.polygon(leaf, rgba((190, 226, 236), 150), outline=rgba(PALETTE["teal_dark"]), width=3)
        c.polygon([quad_at(0.2, 0.25), quad_at(0.35, 0.25), quad_at(0.6, 0.85), quad_at(0.45, 0.85)],
                  rgba((255, 255, 255), 90))
        c.polygon([quad_at(0.0, 0.45), quad_at(1.0, 0.45), quad_at(1.0, 0.5), quad_at(0.0, 0.5)],
                  rgba(PALETTE["teal_dark"]))
        return
    c.polygon(leaf, rgba(PALETTE["teal"]), outline=INK, width=1.5)
    c.polygon([quad_at(0.15, 0.55), quad_at(0.85, 0.55), quad_at(0.85, 0.9), quad_at(0.15, 0.9)],
              rgba((196, 228, 238)), outline=rgba(PALETTE["teal_dark"]), width=2)
    c.polygon([quad_at(0.15, 0.1), quad_at(0.85, 0.1), quad_at(0.85, 0.45), quad_at(0.15, 0.45)],
              rgba(shade(PALETTE["teal"], 1.15)), outline=rgba(PALETTE["teal_dark"]), width=1.5)
    kx, ky = quad_at(0.86, 0.5)
    c.ellipse((kx - 4, ky - 4, kx + 4, ky + 4), rgba(PALETTE["gold"]), outline=INK, width=1)


def door_frames(glass, count=8):
    box = G.centred_box(G.DOOR_ANIM)
    u0, u1, h0, h1 = G.DOORWAY
    width = u1 - u0
    frames = []
    for i in range(count):
        opening = i / (count - 1)
        c = Canvas(box[2] - box[0], box[3] - box[1], origin=(box[0], box[1]), ss=SS)
        if glass:
            # Two leaves slide apart into the wall.
            shift = opening * width / 2
            for lo, hi, d in [(u0, u0 + width / 2, -shift), (u0 + width / 2, u1, shift)]:
                a, b = lo + d, hi + d

                def at(s, v, a=a, b=b):
                    return G.right_wall(a + (b - a) * s, h0 + (h1 - h0) * v)
                door_panel(c, at, glass=True)
        else:
            # The leaf swings outward about its left edge.
            theta = math.radians(82 * opening)
            hinge = G.right_wall(u0, 0)

            def at(s, v, theta=theta, hinge=hinge):
                along = width * s * math.cos(theta)
                out = width * s * math.sin(theta)
                x = hinge[0] + along + out
                y = hinge[1] + G.SLOPE * along - G.SLOPE * out
                return (x, y - (h1 - h0) * v)
            door_panel(c, at)
        frames.append(c.image())
    return frames


def write_door_animation(name, frames):
    """The frames cut to the box that holds every frame's opaque pixels, four across, so the sheet
    fits a 512 x 512 texture; the registration point stays on the full frame's centre, so the door
    lands where the uncut frames put it."""
    left, top, right, bottom = frames[0].getchannel("A").getbbox()
    for f in frames[1:]:
        l, t, r, b = f.getchannel("A").getbbox()
        left, top, right, bottom = min(left, l), min(top, t), max(right, r), max(bottom, b)
    w, h = frames[0].size
    cut = [f.crop((left, top, right, bottom)) for f in frames]
    regs = [(w // 2 - left, h // 2 - top)] * len(cut)
    write_animation(name, cut, regs=regs, columns=4)


def write_trimmed_animation(name, frames):
    """Each frame cut to its own opaque pixels and the frames stacked in columns 512 high, so the
    sheet fits a 512 x 512 texture; each registration point stays on its full frame's centre."""
    w, h = frames[0].size
    boxes = [f.getchannel("A").getbbox() for f in frames]
    cut = [f.crop(box) for f, box in zip(frames, boxes)]
    regs = [(w // 2 - box[0], h // 2 - box[1]) for box in boxes]
    write_animation(name, cut, regs=regs, stack_height=512)


def door_layer():
    box = G.centred_box(G.DOOR_LAYER)
    w, h = box[2] - box[0], box[3] - box[1]
    c = Canvas(w, h, ss=4)
    c.line([(w / 2, 0), (12, 22)], INK, width=1.5)
    c.line([(w / 2, 0), (w - 12, 22)], INK, width=1.5)
    c.ellipse((w / 2 - 5, 0, w / 2 + 5, 10), rgba(PALETTE["gold"]), outline=INK, width=1)
    c.rect((4, 20, w - 4, h - 6), rgba(PALETTE["cream"]), radius=6, outline=INK, width=2)
    c.text((w / 2, (20 + h - 6) / 2 + 1), "OPEN", 16, rgba(PALETTE["teal_dark"]))
    return c.image()


# -- counters -------------------------------------------------------------------------------

def iso_box(c, box, top, left, right, base=0.0):
    x0, x1, y0, y1, h = box
    # Faces toward the viewer: the one at x1 (lower left) and the one at y1 (lower right).
    c.polygon([G.iso(x1, y0, base), G.iso(x1, y1, base), G.iso(x1, y1, h), G.iso(x1, y0, h)], rgba(left),
              outline=INK, width=1.5)
    c.polygon([G.iso(x0, y1, base), G.iso(x1, y1, base), G.iso(x1, y1, h), G.iso(x0, y1, h)], rgba(right),
              outline=INK, width=1.5)
    c.polygon([G.iso(x0, y0, h), G.iso(x1, y0, h), G.iso(x1, y1, h), G.iso(x0, y1, h)], rgba(top), outline=INK,
              width=1.5)


def counter_body(c, box, trim):
    x0, x1, y0, y1, h = box
    iso_box(c, (x0, x1, y0, y1, h), PALETTE["wood_light"], shade(PALETTE["wood"], 0.85), PALETTE["wood"])
    # Panels on the long front face and a kick board.
    length = x1 - x0
    panels = max(1, int(round(length / 0.9)))
    for k in range(panels):
        a = x0 + length * (k + 0.1) / panels
        b = x0 + length * (k + 0.9) / panels
        c.polygon([G.iso(a, y1, 12), G.iso(b, y1, 12), G.iso(b, y1, h - 12), G.iso(a, y1, h - 12)],
                  rgba(trim), outline=INK, width=1.2)
    c.polygon([G.iso(x0, y1, 0), G.iso(x1, y1, 0), G.iso(x1, y1, 6), G.iso(x0, y1, 6)],
              rgba(PALETTE["wood_dark"]))


def counter_top(c, box, thickness=8):
    x0, x1, y0, y1, h = box
    o = 0.06
    iso_box(c, (x0 - o, x1 + o, y0 - o, y1 + o, h + thickness), shade(PALETTE["wood_light"], 1.1),
            shade(PALETTE["wood_dark"], 1.1), PALETTE["wood_dark"], base=h)
    c.polygon([G.iso(x0 - o, y0 - o, h + thickness), G.iso(x1 + o, y0 - o, h + thickness),
               G.iso(x1 + o, y1 + o, h + thickness), G.iso(x0 - o, y1 + o, h + thickness)],
              rgba(shade(PALETTE["wood_light"], 1.1)), outline=INK, width=1.5)


def cut_at_anchor(picture, anchor, origin, clip=False):
    """The smallest picture around what is drawn whose bottom centre is the anchor; with clip,
    what is drawn below the anchor is cut off."""
    ax, ay = anchor
    if clip:
        below = int(round(ay)) - origin[1]
        picture = picture.copy()
        picture.paste((0, 0, 0, 0), (0, below, picture.width, picture.height))
    bbox = picture.getchannel("A").getbbox()
    left, top, right, bottom = [v for v in bbox]
    left, right = left + origin[0], right + origin[0]
    top, bottom = top + origin[1], bottom + origin[1]
    if bottom > ay + 1:
        raise ValueError("drawing reaches %d below its anchor %s" % (bottom - ay, anchor))
    half = math.ceil(max(ax - left, right - ax)) + 2
    box = (int(round(ax - half)), int(math.floor(top)) - 2, int(round(ax + half)), int(round(ay)))
    return picture.crop((box[0] - origin[0], box[1] - origin[1], box[2] - origin[0], box[3] - origin[1]))


def counters():
    origin = (-200, -100)
    size = (1500, 800)
    made = {}
    for name, spec, draw in [
            ("counters/counter", G.FRONT_COUNTER, lambda c, b: (counter_body(c, b, PALETTE["teal"]), counter_top(c, b))),
            ("counters/back_counter", G.BACK_COUNTER, lambda c, b: counter_body(c, b, PALETTE["teal"])),
            ("counters/back_counter_top", G.BACK_COUNTER, lambda c, b: counter_top(c, b)),
            ("counters/parrot_counter", G.PARROT_COUNTER, lambda c, b: counter_body(c, b, PALETTE["berry"])),
            ("counters/parrot_counter_mid", G.MIDDLE_PARROT_COUNTER,
             lambda c, b: (counter_body(c, b, shade(PALETTE["berry"], 1.2)), counter_top(c, b))),
            ("counters/parrot_countertop", G.PARROT_COUNTER, lambda c, b: counter_top(c, b))]:
        c = Canvas(size[0], size[1], origin=origin, ss=SS)
        draw(c, spec["box"])
        made[name] = cut_at_anchor(c.image(), spec["anchor"], origin, clip=spec is G.MIDDLE_PARROT_COUNTER)
    # Layers of one counter must line up: the top is cut to the body's size.
    for body, top in [("counters/back_counter", "counters/back_counter_top"),
                      ("counters/parrot_counter", "counters/parrot_countertop")]:
        w = max(made[body].width, made[top].width)
        h = max(made[body].height, made[top].height)
        for n in (body, top):
            pic = made[n]
            padded = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            padded.alpha_composite(pic, ((w - pic.width) // 2, h - pic.height))
            made[n] = padded
    for name, pic in made.items():
        save_png(name + ".png", pic)
    return made


def birdcage_shadow():
    c = Canvas(440, 180, origin=(0, 0), ss=SS)
    # The large cage stands on 5 x 2 cells; its shadow is that footprint, softened.
    pts = [(0, 0), (5, 0), (5, 2), (0, 2)]
    scr = [(295 + (-50 * x + 50 * y), 50 + 17 * x + 17 * y) for x, y in pts]
    c.polygon(scr, rgba(PALETTE["shadow"], 110))
    pic = c.image().filter(ImageFilter.GaussianBlur(8))
    left, top, right, bottom = pic.getchannel("A").getbbox()
    cx = (min(scr)[0] + max(scr)[0]) / 2
    half = max(cx - left, right - cx)
    return pic.crop((int(cx - half), top, int(cx + half), bottom))


def main():
    worlds = {}
    for season in G_SEASONS:
        worlds[season] = outside(season)
        save_png("backgrounds/scene_%s.png" % season, crop_shop(worlds[season], G.centred_box(G.SCENE)))
        save_png("backgrounds/front_scene_%s.png" % season, crop_shop(worlds[season], G.centred_box(G.FRONT_SCENE)))
        save_png("backgrounds/scene_%s_mask.png" % season, scene_mask(season))
    save_png("backgrounds/door_multiseason.png", doorway_view("summer"))
    save_png("backgrounds/door_winter.png", doorway_view("winter"))
    save_png("backgrounds/door_layer.png", door_layer())
    write_door_animation("doors/door.anm", door_frames(glass=False))
    glass = door_frames(glass=True)
    write_trimmed_animation("doors/glass_door.anm", glass)
    save_png("doors/glass_door0000.png", glass[0])
    mask = interior_mask()
    for (centre, half), box in zip(G.FLOOR_HALVES, [(0, 0, 512, 600), (512, 0, 1024, 600)]):
        save_png("floors/new_bg_mask_%s.png" % half, mask.crop(box))
    for version in ["bare", "carpet", "paw"]:
        pic = interior(version)
        for (centre, half), box in zip(G.FLOOR_HALVES, [(0, 0, 512, 600), (512, 0, 1024, 600)]):
            save_png("floors/floor_%s_%s.png" % (version, half), pic.crop(box))
    counters()
    save_png("cages/large_birdcage_shadow.png", birdcage_shadow())


G_SEASONS = ["spring", "summer", "fall", "winter"]

if __name__ == "__main__":
    main()
