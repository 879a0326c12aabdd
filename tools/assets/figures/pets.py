# Frame lists of the pets: walks in four facings, the kittens' meow and jumps, the puppies' bark,
# the birds' and rabbits' idle loops, and the fish with their glows. Side views face left (the game
# mirrors them for the other diagonals).
import functools
import math
from dataclasses import dataclass

from twassets.draw import emoji

from . import beasts

WALK_FRAMES = 10
CALL_FRAMES = 9      # meow and bark: played 0..8 and back
JUMP_FRAMES = 11     # crouch 0..5, flight 5..10


@dataclass(frozen=True)
class Beast:
    kind: str            # cat, dog, hamster, hedgehog
    side: str            # emoji of the side view
    face: str            # emoji of the face for the front view ("" draws one)
    colour: tuple        # fur colour, None keeps the emoji's own
    size: tuple          # frame size, one for every facing
    feet: float = 0.875  # share of the frame height where the paws rest
    call_face: str = ""  # face while meowing or barking
    drawn: tuple = None  # fur of the drawn views when the emoji keeps its own colours

    @property
    def feet_row(self):
        return self.size[1] * self.feet

    @functools.lru_cache(maxsize=None)
    def side_picture(self):
        pic = emoji(self.side, 128)
        if self.kind == "hamster":
            # The mouse emoji without its long tail, repainted all over: a hamster.
            box = pic.getbbox()
            pic = pic.crop((box[0], box[1], box[0] + int((box[2] - box[0]) * 0.74), box[3]))
            pic = beasts.recolour(pic, self.colour, greys=True)
        else:
            pic = beasts.recolour(pic, self.colour)
        return beasts.fit(pic, self.size[0] * 0.86, self.feet_row * 0.86)

    def tall(self):
        if self.kind == "hamster":   # the drawn round body stands in for every view
            # Nearly the frame's height: the shop's card shows it at twice its size, where a
            # smaller drawing comes out a blur.
            return self.feet_row * 0.95
        return self.side_picture().height

    @functools.lru_cache(maxsize=None)
    def fur(self):
        return self.colour or self.drawn or beasts.main_colour(emoji(self.side, 96))

    def ears(self):
        return {"cat": "cat", "dog": "floppy", "hamster": "round", "hedgehog": "none"}[self.kind]


CAT, BLACK_CAT, DOG, MOUSE, HEDGEHOG = "\U0001F408", "\U0001F408\u200d\u2b1b", "\U0001F415", "\U0001F401", "\U0001F994"
CAT_FACE, CAT_GRIN, DOG_FACE, HAMSTER_FACE = "\U0001F431", "\U0001F63A", "\U0001F436", "\U0001F439"
KITTEN, PUPPY, HAMSTER, HEDGE = (96, 80), (104, 88), (64, 56), (72, 60)
# The shop's card draws a hamster twice its size about the frame's centre: paws any lower would
# stand on the card's price bar.
HAMSTER_FEET = 0.84

# Each kind's fur, far enough from its siblings' to tell them apart at a glance; the card titles
# (gen_screens.py, gen_menus.py) name these colours. The blue kitten, puppy and hedgehog are also
# the store pets, so the store kitten wears the blue kitten's grey.
GREY_KITTEN = (160, 168, 192)
KITTENS = {
    "kw": Beast("cat", CAT, CAT_FACE, (246, 240, 228), KITTEN, call_face=CAT_GRIN),
    "kb": Beast("cat", BLACK_CAT, CAT_FACE, (70, 70, 78), KITTEN, call_face=CAT_GRIN),
    "kt": Beast("cat", CAT, CAT_FACE, GREY_KITTEN, KITTEN, call_face=CAT_GRIN),
}
STORE_KITTEN = Beast("cat", CAT, CAT_FACE, GREY_KITTEN, KITTEN, call_face=CAT_GRIN)
PUPPIES = {
    "pup_b": Beast("dog", DOG, DOG_FACE, (150, 92, 50), PUPPY),
    "pup_l": Beast("dog", DOG, DOG_FACE, (250, 248, 244), PUPPY),
    "pup_s": Beast("dog", DOG, DOG_FACE, (228, 184, 110), PUPPY),
}
HAMSTERS = {
    "hamo": Beast("hamster", MOUSE, HAMSTER_FACE, (240, 172, 80), HAMSTER, feet=HAMSTER_FEET),
    "hamb": Beast("hamster", MOUSE, HAMSTER_FACE, (118, 78, 54), HAMSTER, feet=HAMSTER_FEET),
    "hamblue": Beast("hamster", MOUSE, HAMSTER_FACE, (128, 160, 226), HAMSTER, feet=HAMSTER_FEET),
}
HEDGEHOGS = {
    "hh": Beast("hedgehog", HEDGEHOG, "", (200, 136, 72), HEDGE),
    "hhb": Beast("hedgehog", HEDGEHOG, "", (72, 68, 72), HEDGE),
    "hhp": Beast("hedgehog", HEDGEHOG, "", (236, 190, 196), HEDGE),
}


def walk(beast, facing, frames=WALK_FRAMES):
    """The side emoji stepping (ll), or the drawn views (lf, ul, ub; hamsters are round balls from the
    front in ll too)."""
    out = []
    if facing == "ll" and beast.kind != "hamster":
        base = beast.side_picture()
        for i in range(frames):
            p = 2 * math.pi * i / frames
            moved = beasts.leg_swing(base, p, amount=5.0 if beast.kind != "hedgehog" else 3.0)
            out.append(beasts.place(beast.size, moved, beast.feet_row, sy=1.0 - 0.02 * abs(math.sin(p))))
        return out
    face = beasts.recolour(emoji(beast.face, 96), beast.colour) if beast.face else None
    view = "lf" if facing == "ll" else facing
    for i in range(frames):
        p = 2 * math.pi * i / frames
        out.append(beasts.drawn_body(beast.size, beast.feet_row, beast.fur(), beast.kind, view, beast.tall(), phase=p,
                                     face=face, ears=beast.ears(), head_lift=abs(math.sin(p)) * 1.0))
    return out


def call(beast, facing, frames=CALL_FRAMES):
    """Meow or bark: the head rises and the body stretches up to the last frame."""
    out = []
    face_pics = None
    if beast.face:
        face_pics = (beasts.recolour(emoji(beast.face, 96), beast.colour),
                     beasts.recolour(emoji(beast.call_face or beast.face, 96), beast.colour))
    for k in range(frames):
        t = k / (frames - 1)
        if facing == "ll":
            out.append(beasts.place(beast.size, beast.side_picture(), beast.feet_row, sx=1.0 - 0.04 * t,
                                    sy=1.0 + 0.07 * t, angle=9.0 * t))
        else:
            face = None
            if face_pics:
                face = face_pics[1] if t >= 0.5 else face_pics[0]
            out.append(beasts.drawn_body(beast.size, beast.feet_row, beast.fur(), beast.kind, facing, beast.tall(),
                                         head_lift=5.0 * t, face=face, ears=beast.ears()))
    return out


def jump(beast, down):
    """Crouch over frames 0..5, then the stretched leap turning nose-up (or nose-down) to frame 10."""
    base = beast.side_picture()
    out = []
    for k in range(JUMP_FRAMES):
        if k <= 5:
            c = k / 5
            out.append(beasts.place(beast.size, base, beast.feet_row, sx=1.0 + 0.08 * c, sy=1.0 - 0.2 * c))
        else:
            f = (k - 5) / 5
            angle = (-14.0 if down else 14.0) * math.sin(math.pi * 0.5 * f)
            out.append(beasts.place(beast.size, base, beast.feet_row - 2, sx=0.94, sy=1.08, angle=angle))
    return out


# -- birds, rabbits, fish ------------------------------------------------------------------------------
PARROT, RABBIT, FISH = "\U0001F99C", "\U0001F407", "\U0001F41F"
BIRDS = {"r": (222, 60, 52), "y": (250, 210, 60), "b": (70, 130, 230), "m": "rainbow"}
RABBITS = {"wht": None, "brn": (164, 112, 72), "blk": (64, 60, 66)}
FISH_COLOURS = {"red": (230, 70, 60), "yellow": (250, 206, 60), "green": (80, 190, 90), "blue": None,
                "rainbow": "rainbow"}
BIRD_SIZE, RABBIT_SIZE, FISH_SIZE = (88, 96), (96, 88), (75, 65)
IDLE_FRAMES = 8


def idle(char, colour, size, hop):
    """A whole-body loop that starts and ends at rest: a bob and tilt (birds) or a hop (rabbits)."""
    if char == RABBIT:
        pic = beasts.recolour(emoji(char, 128), colour, greys=True)
    elif colour == "rainbow":
        pic = beasts.rainbow(emoji(char, 128))
    else:   # the bird's green body and wings
        pic = beasts.recolour(emoji(char, 128), colour, hue=0.3, hue_range=0.14)
    if char == RABBIT:
        # Close about the frame's centre: the shop's card draws it 1.6 times as large about that
        # centre, between the card's title and its price bar.
        pic = beasts.fit(pic, size[0] * 0.6, size[1] * 0.5)
        feet = size[1] * 0.76
    else:
        pic = beasts.fit(pic, size[0] * 0.9, size[1] * 0.82)
        feet = size[1] * 0.92
    out = []
    for k in range(IDLE_FRAMES):
        s = math.sin(math.pi * k / IDLE_FRAMES)
        if hop:
            out.append(beasts.place(size, pic, feet, dy=-5.0 * s, sx=1.0 - 0.04 * s, sy=1.0 + 0.05 * s))
        else:
            out.append(beasts.place(size, pic, feet, sy=1.0 - 0.05 * s, angle=8.0 * math.sin(2 * math.pi * k / IDLE_FRAMES)))
    return out


def fish(colour):
    pic = emoji(FISH, 128)
    pic = beasts.rainbow(pic) if colour == "rainbow" else beasts.recolour(pic, colour)
    pic = beasts.fit(pic, FISH_SIZE[0] - 6, FISH_SIZE[1] - 6)
    frame = beasts.place(FISH_SIZE, pic, FISH_SIZE[1] - (FISH_SIZE[1] - pic.height) / 2)
    return frame, beasts.aura(frame)
