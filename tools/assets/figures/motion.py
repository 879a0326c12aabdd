# Frame lists: the walk cycle, walking with things in the hands, the impatient loops and the
# shopkeeper's standing poses, each as Poses drawn by the figure's Doll.
import math

from .doll import Doll, Pose

FACINGS = ["ll", "lf", "ul", "ub"]
WALK_FRAMES = 10
STAND_FRAME = 6       # a standing customer shows this frame of the ll walk: the legs pass each other there
KEEPER_SCALE = 0.85   # the game draws the keeper at 85 %


def doll_of(figure):
    return Doll(figure.look, figure.size[0], figure.size[1], figure.feet_row)


def walk_pose(i, frames=WALK_FRAMES, height=145.0, arms=True):
    """Frame i of a stride; frame STAND_FRAME has the feet side by side and the far heel barely up."""
    p = math.pi / 2 + 2 * math.pi * (i - STAND_FRAME) / frames
    stride = 0.085 * height
    lift = 0.035 * height
    near = (stride * math.cos(p), lift * max(0.0, -math.sin(p)) ** 1.5)
    far = (-stride * math.cos(p), lift * max(0.0, math.sin(p)) ** 1.5 * (0.45 if abs(i - STAND_FRAME) < 1 else 1))
    swing = 0.07 * height
    hands = ((-swing * math.cos(p), 0.0), (swing * math.cos(p), 0.0)) if arms else ((0.0, 0.0), (0.0, 0.0))
    bob = -0.012 * height * (math.sin(p) ** 2)
    return Pose(bob=bob, legs=(near, far), arms=hands)


def walk(figure, facing, frames=WALK_FRAMES):
    d = doll_of(figure)
    return [d.draw(facing, walk_pose(i, frames, figure.look.height)) for i in range(frames)]


# Hand offsets in screen pixels from the keeper's sprite position (the frame centre, the figure drawn
# at 85 %), where the game draws what is carried: first hand, then second, per facing.
ONE_HAND = {"ll": (19, 8), "lf": (30, 9), "ul": (-24, 9), "ub": (-29, -1)}
TWO_HANDS = {"ll": ((21, 14), (-31, -2)), "lf": ((37, 11), (-37, 10)), "ul": ((-30, 7), (26, -9)),
             "ub": ((-36, -4), (37, -5))}


def hand_point(figure, offset):
    """Frame pixel of a hand offset: from the frame centre, unscaled (it lands about hip high)."""
    w, h = figure.size
    return (w / 2 + offset[0] / KEEPER_SCALE, h / 2 + offset[1] / KEEPER_SCALE)


def keeper_carry(figure, facing, hands, frames=WALK_FRAMES):
    d = doll_of(figure)
    if hands == 1:
        carry = (hand_point(figure, ONE_HAND[facing]), None)
    else:
        carry = tuple(hand_point(figure, o) for o in TWO_HANDS[facing])
    out = []
    for i in range(frames):
        pose = walk_pose(i, frames, figure.look.height)
        # A carried load swings a little with the stride.
        dy = 1.2 * math.sin(2 * math.pi * i / frames * 2)
        moved = tuple(None if h is None else (h[0], h[1] + dy) for h in carry)
        out.append(d.draw(facing, pose, carry=moved))
    return out


def box_carry(figure, facing, frames=WALK_FRAMES):
    """Walking with the bought pet's box held in front in both hands."""
    d = doll_of(figure)
    H = figure.look.height
    w = figure.size[0]
    waist = figure.feet_row - 0.5 * H
    # Forward is screen-left in both facings the game uses for the box.
    near = (w / 2 - 0.05 * H, waist + 0.02 * H)
    far = (w / 2 - 0.17 * H, waist - 0.02 * H)
    out = []
    for i in range(frames):
        pose = walk_pose(i, frames, H, arms=False)
        dy = pose.bob
        out.append(d.draw(facing, pose, carry=((near[0], near[1] + dy), (far[0], far[1] + dy))))
    return out


# The impatient loops are played up to their last frame and back: frame 0 is the calm standing pose.
IMPATIENT_STYLE = {
    "dad": ("cross", "cross", "frown"),
    "fc": ("hip", "hip", "flat"),
    "bs": ("hip", "hip", "flat"),
    "dude": ("swing", "swing", "flat"),
    "bman": ("watch", "swing", "frown"),
}


def impatient(figure, kind, frames):
    d = doll_of(figure)
    H = figure.look.height
    near_mode, far_mode, mouth = IMPATIENT_STYLE[kind]
    out = []
    for k in range(frames):
        t = k / (frames - 1)
        stand = walk_pose(STAND_FRAME, WALK_FRAMES, H, arms=False)
        pose = Pose(bob=stand.bob, legs=stand.legs, arms=((0.0, -2.0 * t), (0.0, 0.0)),
                    arm_mode=(near_mode, far_mode), mouth="smile" if k == 0 else mouth,
                    lean=0.02 * H * math.sin(math.pi * t),
                    tap=0.045 * H * abs(math.sin(2 * math.pi * t)),
                    eyes="half" if k == frames - 1 else "open")
        if kind == "dude":   # hands out, shrugging
            pose.arm_mode = ("up", "up")
            pose.arms = ((0.0, -0.14 * H + 0.04 * H * t), (0.0, -0.14 * H + 0.04 * H * t))
        out.append(d.draw("ll", pose))
    return out


def keeper_stills(figure):
    """The 18 standing pictures, facing the viewer, in the walk's frame."""
    d = doll_of(figure)
    H = figure.look.height
    out = {}
    for i, lean in enumerate([0.0, 1.2, 2.0, 1.2]):
        out["akimbo%d" % i] = d.draw("lf", Pose(arm_mode=("hip", "hip"), lean=lean, bob=-0.3 * i % 2))
    for i, lean in enumerate([-1.5, 0.0, 1.5]):
        out["idle%d" % i] = d.draw("lf", Pose(arms=((lean, 0.0), (-lean, 0.0)), lean=lean))
    out["blink0"] = d.draw("lf", Pose(arm_mode=("hip", "hip"), eyes="half"))
    out["blink1"] = d.draw("lf", Pose(arm_mode=("hip", "hip"), eyes="closed"))
    for i, (eyes, mouth, drop) in enumerate([("open", "o", 0.0), ("half", "o", 2.0), ("closed", "open", 3.0),
                                             ("happy", "smile", 1.0)]):
        out["phew%d" % i] = d.draw("lf", Pose(arm_mode=("brow", "swing"), arms=((0.0, drop), (0.0, 0.0)), eyes=eyes,
                                              mouth=mouth, bob=drop * 0.5))
    for i, (up, bob) in enumerate([(None, 0.04), (-0.16, 0.02), (-0.06, 0.0), (0.0, -0.01), (0.03, -0.015)]):
        if up is None:
            pose = Pose(bob=bob * H, eyes="happy", mouth="open")
        else:
            pose = Pose(arm_mode=("up", "up"), arms=((0.0, up * H), (0.0, up * H)), bob=bob * H, eyes="happy",
                        mouth="open")
        out["armjump%d" % i] = d.draw("lf", pose)
    return out
