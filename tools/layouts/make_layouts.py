#!/usr/bin/env python3
"""Writes the shop's floor layouts from the table below:
assets/layouts/obstacle_base.lay (323 numbers, column by column, 1 = obstacle) and
assets/layouts/shop01.lay (18 records: x, y, cell x, cell y of the movable fittings), and
tools/layouts/footprints.txt (each movable fitting's cells, which the floor check reads).
It refuses to write when a cell that must stay free is taken, two fittings that stand together
share a cell, or the walkways fall apart.
Run: python3 tools/layouts/make_layouts.py"""
import os
import sys

W, H = 19, 17
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "assets", "layouts")


def point(x, y):
    return (653.5 - 50 * x + 50 * y, 190.27 + 17 * x + 17 * y)


def in_picture(x, y):
    px, py = point(x, y)
    return 0 <= px <= 1024 and 0 <= py <= 600


# Movable fittings in record order: (name, cells the fitting stands on, use cell).
# Records 2 and 3 are read by the game and not used.
FITTINGS = [
    ("mop", [(0, 1)], (1, 1)),
    ("unused", [], (0, 0)),
    ("unused", [], (0, 0)),
    # The doghouse is drawn before every fitting and figure on the floor, and a click on it is
    # looked at first: it stands in the corner by the door, where nothing stands in front of it
    # and it covers no pet, stack or accessory. The store pet rests on its use cell.
    ("doghouse", [(0, 6)], (1, 6)),
    # The tanks stand on the left wall between the front counter and the left parrot counter: on
    # cell 6 the front counter would stand in front of the tank's right end.
    ("fish tank", [(7, 0), (8, 0)], (7, 1)),
    ("exotic fish tank", [(9, 0), (10, 0)], (9, 1)),
    # The game draws the fish food, the pump, the small pets' supplies and the cat food and litter
    # before every fitting on the floor (the fitting in front of one hides it, and a cage or pen
    # over one takes its clicks): they stand where no fitting stands in front, the fish food and the
    # pump in the corner before the left parrot counter, in the first view beside the tanks they
    # serve, the small food before the pegboard, the kitty litter by the doghouse.
    ("fish food", [(13, 1)], (13, 2)),
    ("vacuum pump", [(12, 2)], (12, 3)),
    # Bird seed and newspaper are drawn after the pens: behind the kitty pen's corners they stand in
    # front of nothing a player clicks. The bird seed is taken from before it: behind it stands
    # the bowl dispenser.
    ("bird seed", [(12, 4)], (12, 5)),
    ("newspaper", [(15, 6)], (14, 6)),
    ("cat food", [(4, 8)], (5, 8)),
    ("kitty litter", [(0, 5)], (1, 5)),
    # The dog food is drawn between the middle parrot counter and its top: it stands on the
    # counter's front end, before the vet station.
    ("dog food", [(11, 12)], (11, 11)),
    # The shavings stand on the rug between the small pets' pens and the bird cages, clear of the
    # birds, the dog food and the pegboard.
    ("shavings", [(6, 9)], (6, 8)),
    ("small food", [(4, 6)], (5, 6)),
    # The ultra tank replaces both fish tanks, so it stands where they do.
    ("ultra fish tank", [(7, 0), (8, 0), (9, 0), (10, 0)], (8, 1)),
    ("fish bowls", [], (8, 5)),
    # The rabbit pen is drawn before every fitting on the floor: in the corner before the vet
    # station nothing stands in front of it.
    ("rabbit pen", [(15, 4), (16, 4), (15, 5)], (14, 5)),
]
# Fixed furniture the game never stamps: the left end of the parrot counter, and the two cells
# under the pegboard (the accessory stand) by the door, blocked from the start as before.
FURNITURE = [(12, 0), (0, 2), (0, 3)]

# Cells that must stay free: doors, counter spots, the keeper's start and day spot, the cells
# behind the counter, the cleanbot's home, the bowl cells and the use cells of the fittings with
# fixed places (the world's table of fixed fittings names them). (The floor's drop spots, (9..11, 0) and (10..12, 1), are consulted by nothing.)
MUST_BE_FREE = {(1, 7), (1, 8), (2, 7), (2, 8), (3, 4), (4, 4), (5, 4), (6, 4), (1, 1), (3, 2),
                (3, 0), (4, 0), (5, 0), (3, 1), (4, 1), (5, 1),
                (11, 0), (10, 1), (11, 1), (12, 1), (8, 5), (9, 6),
                (7, 13), (6, 13), (11, 10), (14, 8), (5, 7), (9, 8), (2, 3), (9, 3), (7, 4), (6, 5),
                (7, 9)}
for name, cells, use in FITTINGS:
    if name != "unused":
        MUST_BE_FREE.add(use)

KEEPER_ONLY = {(x, y) for x in (3, 4, 5) for y in (0, 1)}
KEEPER_BARRED = {(1, 7), (1, 8), (3, 4), (4, 4), (5, 4), (6, 4)}
STEPS = [(0, -1), (0, 1), (1, 0), (-1, 0), (-1, -1), (1, 1)]


def component(free, start):
    seen, todo = {start}, [start]
    while todo:
        x, y = todo.pop()
        for dx, dy in STEPS:
            n = (x + dx, y + dy)
            if n in free and n not in seen:
                seen.add(n)
                todo.append(n)
    return seen


# The ultra tank stands instead of both fish tanks, never beside them.
ALTERNATIVES = {frozenset(("ultra fish tank", "fish tank")), frozenset(("ultra fish tank", "exotic fish tank"))}


def shared_cells():
    clashes = []
    placed = [(name, set(cells)) for name, cells, use in FITTINGS if cells]
    for i, (a, ca) in enumerate(placed):
        for b, cb in placed[i + 1:]:
            if ca & cb and frozenset((a, b)) not in ALTERNATIVES:
                clashes.append("%s and %s: %s" % (a, b, sorted(ca & cb)))
    return clashes


def main():
    clashes = shared_cells()
    if clashes:
        sys.exit("fittings share cells: %s" % "; ".join(clashes))
    blocked = {(x, y) for x in range(W) for y in range(H) if not in_picture(x, y)}
    for name, cells, use in FITTINGS:
        blocked.update(cells)
    blocked.update(FURNITURE)
    clash = sorted(MUST_BE_FREE & blocked)
    if clash:
        sys.exit("cells that must stay free are taken: %s" % clash)

    cells = {(x, y) for x in range(W) for y in range(H)}
    # A free cell that a walker could stand on but never reach is furniture in all but name:
    # block it, so that each walker's floor is one piece.
    while True:
        keeper = component((cells - blocked) - KEEPER_BARRED, (3, 2))
        visitors = component((cells - blocked) - KEEPER_ONLY, (1, 7))
        stray = (((cells - blocked) - KEEPER_BARRED) - keeper) | (((cells - blocked) - KEEPER_ONLY) - visitors)
        if not stray:
            break
        clash = sorted(stray & MUST_BE_FREE)
        if clash:
            sys.exit("cells that must stay free cannot be reached: %s" % clash)
        blocked |= stray
    missing = sorted((MUST_BE_FREE - KEEPER_BARRED) - keeper)
    if missing:
        sys.exit("the keeper cannot reach %s" % missing)
    unreached = sorted(KEEPER_BARRED - visitors)
    if unreached:
        sys.exit("visitors cannot reach %s" % unreached)

    values = ["1" if (x, y) in blocked else "0" for x in range(W) for y in range(H)]
    os.makedirs(ROOT, exist_ok=True)
    with open(os.path.join(ROOT, "obstacle_base.lay"), "w", newline="\n") as out:
        for x in range(W):
            out.write(" ".join(values[x * H:(x + 1) * H]) + "\n")

    with open(os.path.join(ROOT, "shop01.lay"), "w", newline="\n") as out:
        for name, cells, use in FITTINGS:
            spot = cells or [use]
            px = sum(point(*c)[0] for c in spot) / len(spot)
            py = sum(point(*c)[1] for c in spot) / len(spot) + 17
            if name == "unused":
                px, py = 0.0, 0.0
            out.write("%.1f %.1f %d %d\n" % (px, py, use[0], use[1]))
    with open(os.path.join(HERE, "footprints.txt"), "w", newline="\n") as out:
        out.write("# Written by make_layouts.py: each movable fitting's floor cells, for the floor check.\n")
        for name, cells, use in FITTINGS:
            if cells:
                out.write("%s\t%s\n" % (name, " ".join("%d,%d" % c for c in cells)))
    print("%d obstacles, %d cells for the keeper, %d for visitors" % (len(blocked), len(keeper), len(visitors)))


if __name__ == "__main__":
    main()
