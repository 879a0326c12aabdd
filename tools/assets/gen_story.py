# The story's 52 weeks: events/eventsNN.dat staged from the tables in story/, and the week texts
# (dayNNtitle, dayNNstart) that gen_strings.py merges into strings.xml. Customers come only from
# these files, so each week is filled until its customers' list prices reach its goal; the
# generator prints that sum against the goals. Fixed seeds: the same tables give the same files.
import os
import random
import re

from twassets.text import write_text

HERE = os.path.dirname(os.path.abspath(__file__))
STORY = os.path.join(HERE, "story")

# Shift length (s), day goal and expert goal of weeks 1..52, as the game holds them
# (game/core/shop_world_day.cpp): each event file's first line states them, and a test of the
# game holds that line to its own.
SHIFT = [45] + [90] * 2 + [120] * 2 + [150] * 2 + [180] * 13 + [210] + [220] * 5 + [210] * 4 + [240] * 10 + \
    [270] * 10 + [300] * 2
GOAL = [60, 100, 160, 180, 200, 250, 300, 350, 400, 500, 600, 850, 900, 1000, 1050, 1150, 1200, 1300, 1400, 1500,
        1750, 1800, 1850, 1900, 2000, 2050, 2100, 2200, 2300, 1500, 2400, 2450, 2600, 2800, 3000, 3200, 3400, 3600,
        3800, 4000, 4050, 3900, 4150, 4300, 4500, 4300, 4500, 4600, 4600, 4800, 5000, 5500]
EXPERT = [80, 200, 250, 280, 320, 400, 500, 650, 750, 700, 800, 1200, 1300, 1300, 1500, 1300, 1450, 1700, 1800,
          1800, 2000, 2100, 2150, 2300, 2400, 2500, 2600, 2700, 2800, 3000, 3300, 3400, 3600, 3800, 4100, 4300,
          4400, 4500, 4600, 4700, 4800, 4100, 5100, 5300, 5400, 5500, 5600, 5800, 5850, 5900, 5900, 6000]

# Customer types that walk in by week (the western and the agent only when a week names them).
TYPE_WEEK = {"man": 1, "woman": 1, "girl": 7, "businessman": 11, "granny": 20, "dude": 37}
# Extras by the week their station or stock exists: bowls 5, the vet 6 (bought), gravel 20, accessories 23.
BOWL_WEEK, VET_WEEK, GRAVEL_WEEK, ACC_WEEK = 5, 8, 20, 23

PEN_WISHES = {"puppy": 5, "kitten": 5}  # wishes a day at most
MIN_GAP = 3.0        # seconds between two arrivals at most busy
FIRST_AT = 2.0       # the first customer comes this long after opening
LAST_BEFORE = 12.0   # and the last this long before closing
# List-price takings against the day goal: early weeks need a margin for slow service, later
# ones earn a third and more on top from quick-service and combo bonuses (7 and 5..20 x week/7+1).
TARGET_EARLY, TARGET_LATE = 1.3, 1.0
EXPERT_TARGET = 0.75  # and against the expert goal, which the bonuses top up


def read_table(name):
    rows = []
    with open(os.path.join(STORY, name), encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                rows.append([cell.strip() for cell in line.split("|")])
    return rows


def read_kinds():
    """story/kinds.txt: what one pet of a kind sells for, and the week its wish may first come up."""
    price, first_week = {}, {}
    for species, colour, list_price, week in read_table("kinds.txt"):
        price.setdefault(species, {})[colour] = int(list_price)
        first_week[(species, colour)] = int(week)
    return price, first_week


PRICE, KIND_WEEK = read_kinds()


def week_texts():
    texts = {}
    for week, title, news in read_table("texts.txt"):
        texts[int(week)] = (title, news)
    if sorted(texts) != list(range(1, 53)):
        raise ValueError("story/texts.txt must give weeks 1..52 once each")
    return texts


def visible_length(text):
    return len(re.sub(r"<[^>]*>", "", text))


def week_strings():
    """The (label, text) rows of the week titles and news for strings.xml."""
    rows = []
    for week, (title, news) in sorted(week_texts().items()):
        if visible_length(news) > 240:
            raise ValueError("day%02dstart: %d visible characters, 240 show" % (week, visible_length(news)))
        rows.append(("day%02dtitle" % week, title))
        rows.append(("day%02dstart" % week, news))
    return rows


def sale_value(species, colour, bowl, gravel, vet, acc):
    value = PRICE[species][colour]
    if vet:
        value *= 1.25
    if bowl:
        value = PRICE[species][colour] * (1.75 if vet else 1.5) + 10
    return value + (5 if acc else 0)


class Week:
    def __init__(self, week, focus, events):
        self.week = week
        self.rng = random.Random(5200 + week)
        self.focus = [(species, colour) for part in focus.split(";") if part.strip()
                      for species, colours in [part.strip().split(":")] for colour in colours.split(",")]
        for kind in self.focus:
            if KIND_WEEK[kind] > week:
                raise ValueError("week %d: %s %s before its week" % (week, kind[1], kind[0]))
        self.events = events.split()
        self.kinds = sorted(k for k, w in KIND_WEEK.items() if w <= week)
        self.types = [t for t, w in TYPE_WEEK.items() if w <= week]
        self.wished = {}

    def pick_kind(self):
        # Puppies and kittens come from the pens' few adopted pets: a handful of wishes a day.
        kinds = [k for k in self.kinds if self.wished.get(k[0], 0) < PEN_WISHES.get(k[0], 999)]
        weights = [(4 if kind in self.focus else 1) * max(1.0, PRICE[kind[0]][kind[1]] / 40.0) if self.week >= 25
                   else (4 if kind in self.focus else 1) for kind in kinds]
        kind = self.rng.choices(kinds, weights)[0]
        self.wished[kind[0]] = self.wished.get(kind[0], 0) + 1
        return kind

    def customer(self, type_word=None, kind=None):
        species, colour = kind or self.pick_kind()
        w = self.week
        bowl = species == "fish" and w >= BOWL_WEEK and self.rng.random() < 0.35
        gravel = bowl and w >= GRAVEL_WEEK and self.rng.random() < 0.5
        vet = species != "fish" and w >= VET_WEEK and self.rng.random() < 0.25
        acc = w >= ACC_WEEK and species in ("puppy", "kitten", "hamster", "fish") and self.rng.random() < 0.3
        if type_word is None:
            type_word = "random" if self.rng.random() < 0.4 else self.rng.choice(self.types)
        words = [type_word, colour, "any", species, "acc" if acc else "no", "bowl" if bowl else "no",
                 "gravel" if gravel else "no", "vet" if vet else "no"]
        return "spawnspecificcustomer " + " ".join(words), sale_value(species, colour, bowl, gravel, vet, acc)

    def build(self):
        w, shift = self.week, SHIFT[self.week - 1]
        crowd, loading, timed, specials = 100, [], [], []
        for event in self.events:
            name, _, arg = event.partition("@")
            if event.startswith("crowd:"):
                crowd = int(event.split(":")[1])
            elif event.startswith("gift:"):
                _, count, colour, species = event.split(":")
                loading.append("! addpet %s %s %s" % (count, colour, species))
            elif event.startswith("escapes:"):
                _, base, spread = event.split(":")
                loading.append("! setescapetimer %s %s" % (base, spread))
            elif name in ("rival", "celebrity"):
                at = shift - float(arg) * shift
                timed.append((at, "spawnantagonist" if name == "rival" else "spawncelebrity"))
            elif name in ("western", "agent"):
                specials.append((shift - float(arg) * shift, name))
            else:
                raise ValueError("week %d: unknown event %r" % (w, event))
        # A quiet week has fewer customers, never so few that the day goal is out of reach.
        share = TARGET_EARLY if w < 12 else TARGET_LATE
        target = max(GOAL[w - 1] * share * crowd / 100.0, GOAL[w - 1] * (1.1 if w < 12 else 0.95),
                     EXPERT[w - 1] * EXPERT_TARGET * crowd / 100.0)
        takings, customers = 0.0, []
        for at, type_word in specials:
            line, value = self.customer(type_word, self.rng.choice(self.focus))
            timed.append((at, line))
            takings += value
        while takings < target:
            line, value = self.customer()
            customers.append(line)
            takings += value
        room = int((shift - FIRST_AT - LAST_BEFORE) / MIN_GAP) + 1
        if len(customers) > room:
            raise ValueError("week %d: %d customers do not fit %d s" % (w, len(customers), shift))
        step = (shift - FIRST_AT - LAST_BEFORE) / max(1, len(customers) - 1)
        for i, line in enumerate(customers):
            jitter = self.rng.uniform(-0.25, 0.25) * step if 0 < i < len(customers) - 1 else 0.0
            timed.append((round(shift - FIRST_AT - i * step + jitter, 1), line))
        timed.sort(key=lambda e: -e[0])
        lines = ["# Week %d: %d s, goal %d, expert %d, list-price takings %d from %d customers"
                 % (w, shift, GOAL[w - 1], EXPERT[w - 1], takings, len(customers) + len(specials))]
        lines += loading
        lines += ["%.1f %s" % (max(at, 1.0), command) for at, command in timed]
        return "\n".join(lines) + "\n", takings, len(customers) + len(specials)


def main():
    import gen_tutorials  # the six tutorials come from the same story tables
    gen_tutorials.main()
    texts = week_texts()
    week_strings()
    rows = read_table("weeks.txt")
    if [int(r[0]) for r in rows] != list(range(1, 53)):
        raise ValueError("story/weeks.txt must give weeks 1..52 in order")
    os.makedirs(os.path.join(HERE, "..", "..", "assets", "events"), exist_ok=True)
    print("  week  shift  customers  list takings  goal  expert")
    for row in rows:
        week = int(row[0])
        text, takings, count = Week(week, row[1], row[2] if len(row) > 2 else "").build()
        write_text("events/events%02d.dat" % week, text, ascii_only=True)
        print("  %4d  %5d  %9d  %12d  %4d  %6d  %s" % (week, SHIFT[week - 1], count, takings, GOAL[week - 1],
                                                       EXPERT[week - 1], texts[week][0]))


if __name__ == "__main__":
    main()
