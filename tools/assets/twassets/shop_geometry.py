# Where things stand in the 1024 x 600 shop picture: the floor cells, the walls, the windows and
# the door, and the places at which the game draws the scenery. Every shop generator draws in
# these coordinates and cuts its pictures out around their anchors.
from .draw import cell_point

SHOP_W, SHOP_H = 1024, 600

# The walls stand on the cell edges x = 0.5 (right wall, the shop front with the door) and
# y = -0.5 (left wall); BACK is the corner where they meet.
BACK = cell_point(0.5, -0.5)
SLOPE = 17.0 / 50.0


def left_wall(u, h):
    """Point u pixels left of the back corner along the left wall, h pixels above the floor."""
    return (BACK[0] - u, BACK[1] + SLOPE * u - h)


def right_wall(u, h):
    return (BACK[0] + u, BACK[1] + SLOPE * u - h)


def iso(x, y, h=0.0):
    px, py = cell_point(x, y)
    return (px, py - h)


# Openings: the left wall's high window (street beyond the back corner), the shop-front window
# and the doorway, as wall-space ranges (u from, u to, h from, h to).
LEFT_WINDOW = (150, 580, 172, 420)
FRONT_WINDOW = (40, 292, 56, 460)
DOORWAY = (311, 400, 0, 166)
DOOR_TRIM = 6   # the opening is this much wider than the door all round


def wall_quad(wall, u0, u1, h0, h1):
    return [wall(u0, h0), wall(u1, h0), wall(u1, h1), wall(u0, h1)]


# Anchors: centre points of the scenes and door pictures, and their sizes.
SCENE = {"centre": (233, 97), "size": (480, 260)}
FRONT_SCENE = {"centre": (740, 93), "size": (568, 300)}
DOOR_FRAME = {"centre": (961, 252), "size": (150, 270)}
DOOR_ANIM = {"centre": (959, 259), "size": (130, 264)}
DOOR_LAYER = {"centre": (965, 187.5), "size": (66, 58)}
FLOOR_HALVES = [((256.4, 300), "01"), ((767.6, 300), "02")]

# Counters: bottom-centre anchors and the cell boxes (x0, x1, y0, y1, height) drawn there.
# The front counter stands on its fixed footprint, cells x 3..6 and y 1..2, where the game places
# it (bottom centre (560.887, 343)); the keeper's cells behind it and the queue's in front stay clear.
FRONT_COUNTER = {"anchor": (560.887, 343), "box": (2.6, 6.4, 0.6, 2.4, 58)}
BACK_COUNTER = {"anchor": (482, 285), "box": (2.2, 5.4, -0.5, -0.05, 70)}
# The left parrot counter is a shallow cabinet at the wall's far end, so that the fish tanks fit
# between it and the front counter (cells x 7..10 of the wall); nothing of it reaches below its
# anchor.
PARROT_COUNTER = {"anchor": (91, 392), "box": (10.45, 11.9, -0.5, -0.25, 72)}
SECOND_PARROT_COUNTER = {"anchor": (1113, 560)}
# The middle parrot counter (the bird cage stands on it) covers its fixed footprint, cells x 7..11
# and y 12..13, from where the game places it (bottom centre (932, 594)). Its front corner lies
# below that line and is cut off there; it carries its own top, as the shared one is the left
# counter's.
MIDDLE_PARROT_COUNTER = {"anchor": (932, 594), "box": (6.55, 11.45, 11.55, 13.45, 44)}
PARROT_TOP_SECOND = {"anchor": (931, 584)}
BIRDCAGE_SHADOW = {"anchor": (925, 601)}


def centred_box(spec):
    cx, cy = spec["centre"]
    w, h = spec["size"]
    return (round(cx - w / 2), round(cy - h / 2), round(cx - w / 2) + w, round(cy - h / 2) + h)
