# Everyone who walks the shop floor: a Look each, the frame they are drawn in and where their feet go
# (a share of the frame height; the game lifts and scales each kind of figure so that this row meets
# the floor).
from dataclasses import dataclass

from .doll import Look

SKIN = {"light": (246, 210, 178), "fair": (240, 196, 160), "tan": (214, 160, 118), "brown": (160, 106, 70),
        "deep": (112, 72, 48)}


@dataclass
class Figure:
    key: str
    look: Look
    size: tuple = (100, 180)
    feet: float = 0.9       # share of the frame height where the soles rest

    @property
    def feet_row(self):
        """The drawing's sole line in frame pixels (the last row when the feet sit on the bottom edge)."""
        return min(self.size[1] * self.feet, self.size[1] - 0.5)


KEEPER = Figure("keeper", Look(height=145, skin=SKIN["light"], hair=(214, 110, 50), hair_style="ponytail",
                                top=(128, 78, 168), sleeves="short", bottom=(70, 60, 96), shoes=(90, 56, 40),
                                props=("apron",), apron=(250, 240, 214)))

CUSTOMERS = {
    "dad": Figure("dad", Look(height=142, build=1.12, skin=SKIN["fair"], hair=(96, 62, 36), hair_style="short",
                              top=(72, 150, 96), sleeves="short", bottom=(64, 88, 140), props=("moustache",))),
    "fc": Figure("fc", Look(height=136, build=0.92, skin=SKIN["tan"], hair=(150, 64, 40), hair_style="long",
                            top=(220, 84, 84), bottom=(60, 90, 150), skirt=0.55, shoes=(150, 40, 50),
                            lips=(180, 50, 60))),
    "bman": Figure("bman", Look(height=144, build=1.02, skin=SKIN["fair"], hair=(50, 40, 34), hair_style="short",
                                top=(98, 104, 118), bottom=(84, 90, 104), shoes=(40, 34, 32),
                                props=("lapels", "tie"), tie=(200, 50, 60))),
    "g": Figure("g", Look(height=106, build=0.9, head=1.22, skin=SKIN["light"], hair=(232, 176, 80),
                          hair_style="pigtails", top=(246, 136, 176), sleeves="short", bottom=(246, 136, 176),
                          skirt=0.5, shoes=(200, 60, 90)), size=(84, 140), feet=1.0),
    "bs": Figure("bs", Look(height=146, build=1.1, skin=SKIN["tan"], hair=(120, 80, 50), hair_style="short",
                            top=(186, 60, 52), bottom=(70, 96, 150), shoes=(110, 66, 36),
                            props=("cowboy_hat", "belt", "moustache"), hat=(164, 108, 58))),
    "gran": Figure("gran", Look(height=130, build=0.96, skin=SKIN["light"], hair=(214, 214, 222), hair_style="bun",
                                top=(170, 140, 196), bottom=(110, 90, 130), skirt=0.85, shoes=(90, 60, 70),
                                props=("glasses",))),
    "bm": Figure("bm", Look(height=146, build=1.04, skin=SKIN["brown"], hair=(30, 26, 24), hair_style="short",
                            top=(44, 46, 56), bottom=(40, 42, 50), shoes=(20, 20, 24),
                            props=("lapels", "tie", "sunglasses", "fedora"), tie=(20, 20, 26), hat=(52, 54, 64))),
    "dude": Figure("dude", Look(height=144, build=1.0, skin=SKIN["deep"], hair=(30, 24, 20), hair_style="short",
                                top=(250, 200, 70), sleeves="short", bottom=(150, 132, 96), shoes=(230, 230, 236),
                                props=("cap", "necklace"), hat=(230, 100, 50))),
}

RIVAL = Figure("rival", Look(height=148, build=0.9, skin=SKIN["light"], hair=(34, 30, 40), hair_style="bob",
                             top=(92, 40, 110), bottom=(34, 30, 40), skirt=0.72, shoes=(20, 16, 20),
                             props=("sunglasses",), lips=(190, 30, 50)))
CELEBRITY = Figure("celebrity", Look(height=146, build=0.92, skin=SKIN["tan"], hair=(250, 216, 110),
                                     hair_style="long", top=(240, 96, 170), sleeves="short", bottom=(250, 200, 80),
                                     skirt=0.6, shoes=(250, 200, 80), props=("sunglasses", "necklace", "star"),
                                     lips=(210, 40, 90)))

# Folder and file prefix of each customer type's walk, its box-carrying set and impatient loop.
CUSTOMER_FILES = {
    "dad": ("dad", "dad", "dad_carry", "dad_carry", "dad_idle/dad_idle"),
    "fc": ("female_customer", "fc", "fc_carry", "fc_carry", "fc_idle/fc_idle"),
    "bman": ("businessman", "bman", "bman_carry", "bman_carry", "bman_impatient/bman_imp"),
    "g": ("girl", "g", "g_carry", "g_carry", None),
    "bs": ("western", "bs", "western_carry", "bs_carry", "western_idle/bs_idle"),
    "gran": ("granny", "gran", "gran_carry", "gran_carry", None),
    "bm": ("secret_agent", "bm", "sa_carry", "bm_carry", None),
    "dude": ("dude", "dude", "dude_carry", "dude_carry", "dude_impatient/dude_impatient"),
}
