# The shop between weeks: its background, the card the game lays under each card a page shows, the
# price bars the game tints per page, the nine tabs in three states, the cards' buy and sell
# buttons, the script scripts/shopping.lua and the cards' texts (strings via gen_strings.py).
from twassets.draw import Canvas, PALETTE, emoji, rgba, shade
from twassets.png import save_png
from twassets.text import write_text

INK = rgba(PALETTE["ink"])
WHITE = rgba(PALETTE["white"])
WALL_TOP = (255, 244, 222)
WALL_BOTTOM = (246, 222, 186)
CARD = (255, 253, 246, 255)
CARD_RIM = rgba((196, 160, 112))
SHADOW = rgba(PALETTE["shadow"], 70)

CARD_W, CARD_H = 155, 195
# The drawn card reaches past the card's area (whose left edge the description starts on) so that
# its texts and buttons keep a margin; it is centred on the area.
CARD_MARGIN_X, CARD_MARGIN_Y = 8, 3
TAB_W, TAB_H = 90, 58
# Page order; each tab's word, colour and picture.
TABS = [("fishtab", "Fish", (240, 150, 40), "\U0001F41F"), ("rabbittab", "Rabbits", (226, 70, 70), "\U0001F430"),
        ("puppytab", "Puppies", (150, 80, 220), "\U0001F436"), ("kittentab", "Kittens", (60, 100, 226), "\U0001F431"),
        ("birdtab", "Birds", (40, 160, 226), "\U0001F99C"), ("hedgehogtab", "Hedgehogs", (140, 180, 40), "\U0001F994"),
        ("hamstertab", "Hamsters", (40, 150, 70), "\U0001F439"), ("accessorytab", "Extras", (230, 190, 30), "\U0001F9B4"),
        ("upgradestab", "Upgrades", (160, 90, 50), "\u2B50")]
# A tab is drawn centred at y 74, so its picture's row 0 is screen row 45. The game draws a new
# page's blinking NEW! flag centred 8 pixels left of the tab's centre at y 74 (rows 17 to 41 of the
# tab): the tab's word sits below that band and its picture to the right of it.
TAB_TOP = 74 - TAB_H // 2
NEW_BAND = (17, 41)
SHELF = (20, 100, 780, 107)


def card_origin(k):
    """The top-left corner of grid slot k (two rows of four)."""
    return 40 + 182 * (k % 4), 110 + 205 * (k // 4)


def background():
    c = Canvas(800, 600)
    c.gradient_rect((0, 0, 800, 600), rgba(WALL_TOP), rgba(WALL_BOTTOM))
    # A shelf board under the tabs, the catalogue's spine.
    c.rect(SHELF, rgba((170, 120, 70)), radius=4)
    c.text((400, 24), "Furrowdale Pet Supply", 26, rgba((150, 90, 40)))
    # The cash panel at (155, 555) and room for "continue" at (600, 520).
    c.rect((40, 528, 300, 582), rgba((255, 250, 236)), radius=14, outline=CARD_RIM, width=2)
    c.text((80, 555), "Cash", 18, rgba((150, 90, 40)))
    return c.image()


def card():
    """One card with its shadow, centred on the card's area (the game draws it at the area's centre)."""
    w, h = CARD_W + 2 * CARD_MARGIN_X + 4, CARD_H + 2 * CARD_MARGIN_Y + 4
    c = Canvas(w, h, origin=(-CARD_MARGIN_X - 2, -CARD_MARGIN_Y - 2))
    box = (-CARD_MARGIN_X, -CARD_MARGIN_Y, CARD_W + CARD_MARGIN_X, CARD_H + CARD_MARGIN_Y)
    c.rect((box[0] + 2, box[1] + 3, box[2] + 2, box[3] + 2), SHADOW, radius=10)
    c.rect(box, CARD, radius=10, outline=CARD_RIM, width=2)
    return c.image()


def price_bars():
    # Light grey so the page tint shows as its own colour; the game shows each under its card only.
    c = Canvas(800, 600)
    for k in range(8):
        x, y = card_origin(k)
        c.rect((x + 4, y + 99, x + CARD_W - 4, y + 121), rgba((236, 236, 236)), radius=8)
    return c.image()


def tab(word, colour, char, state):
    # Opaque only on the tab's shape: clicks test its pixels. The page shown has the tallest, brightest
    # tab with a white rim; the others are darker and lower.
    c = Canvas(TAB_W, TAB_H)
    fill = {"off": shade(colour, 0.7), "on": colour, "over": shade(colour, 1.25)}[state]
    top = 3 if state == "on" else 9
    bottom = SHELF[1] + 2 - TAB_TOP
    c.rect((2, top, TAB_W - 2, bottom + 12), rgba(fill), radius=12, outline=rgba(shade(colour, 0.45)), width=2)
    if state == "on":
        c.rect((5, top + 3, TAB_W - 5, bottom + 12), None, radius=10, outline=rgba(PALETTE["white"], 230), width=2)
    size = 15 if len(word) <= 8 else 13
    # Low enough to clear the NEW! band, high enough that the shelf hides no descender ("Upgrades").
    c.text((TAB_W // 2, NEW_BAND[1] + 5), word, size, WHITE if state != "off" else rgba((236, 236, 236)))
    pic = c.image()
    # Below the shelf's top nothing of the tab shows: the shelf is drawn in the background, under it.
    pic.paste((0, 0, 0, 0), (0, bottom, TAB_W, TAB_H))
    # In the tab's top right corner, clear of the tilted NEW! flag, which reaches 66 pixels in.
    icon = emoji(char, 18)
    if state == "off":
        icon.putalpha(icon.getchannel("A").point(lambda v: v * 3 // 4))
    pic.alpha_composite(icon, (TAB_W - 23, top + 2 if state == "on" else top + 1))
    return pic


def small_button(colour, sign, state):
    c = Canvas(30, 25)
    top = {"normal": shade(colour, 1.15), "hilite": shade(colour, 1.4), "depress": shade(colour, 0.8)}[state]
    bottom = shade(colour, 0.85 if state != "depress" else 0.65)
    c.gradient_rect((1, 1, 29, 24), rgba(top), rgba(bottom), radius=7)
    c.rect((1, 1, 29, 24), None, radius=7, outline=rgba(shade(colour, 0.5)), width=1.5)
    dy = 1 if state == "depress" else 0
    c.line([(9, 12.5 + dy), (21, 12.5 + dy)], WHITE, width=3)
    if sign == "+":
        c.line([(15, 6.5 + dy), (15, 18.5 + dy)], WHITE, width=3)
    return c.image()


def pictures():
    save_png("backgrounds/shopping.png", background())
    save_png("backgrounds/shopping_card.png", card())
    save_png("backgrounds/shopping_bars.png", price_bars())
    for name, word, colour, char in TABS:
        for state in ["off", "on", "over"]:
            save_png("tabs/%s_%s.png" % (name, state), tab(word, colour, char, state))
    for name, colour, sign in [("buy", (50, 170, 70), "+"), ("sell", (220, 110, 40), "-")]:
        for state in ["normal", "hilite", "depress"]:
            save_png("buttons/%s_%s.png" % (name, state), small_button(colour, sign, state))


SHOPPING_LUA = """\
-- The shop between weeks. The window places "continue" and "skiptutorial" itself (a hidden
-- button sits below the screen) and passes every message on to this script.
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
-- "skiptutorial" shows at (660, 6), beside the title and above the tabs: at 120 x 37 it stays
-- clear of the cards of every page, of the cash and of the click prompt.
local small = { "fonts/arial.mvec", 16, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }

MakeDialog {
    ShoppingWindow { name = "shopping", x = 0, y = 0, w = 800, h = 600,
        Button { name = "continue", x = 600, y = 520, default = true, sound = "audio/sfx/click1.ogg",
            graphics = graphics, command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "continue" } },
        Button { name = "skiptutorial", x = 100, y = 650, scale = 0.8, sound = "audio/sfx/click1.ogg",
            graphics = graphics, command = function() SkipTutorial() end,
            Text { name = "label", x = 0, y = 0, w = 120, h = 37, flags = kHAlignCenter + kVAlignCenter, font = small, label = "skiptutorial" } },
    },
}
"""

# Card titles fit one kidprint line of 155 pixels at 24 points, the descriptions four lines at 18.
# Each names the colour its kind is drawn in (figures/pets.py); the blue kitten, puppy and
# hedgehog, which are also the store pets, are named in gen_menus.py.
PET_TITLES = [
    ("redfishtitle", "Red Fish"), ("yellowfishtitle", "Yellow Fish"), ("greenfishtitle", "Green Fish"),
    ("bluefishtitle", "Blue Fish"), ("rainbowfishtitle", "Rainbow Fish"),
    ("redbirdtitle", "Red Parrot"), ("yellowbirdtitle", "Yellow Parrot"), ("bluebirdtitle", "Blue Parrot"),
    ("rainbowbirdtitle", "Rainbow Bird"),
    ("redkittentitle", "White Kitten"), ("greenkittentitle", "Black Kitten"),
    ("redpuppytitle", "Brown Puppy"), ("greenpuppytitle", "White Puppy"),
    ("redhamstertitle", "Gold Hamster"), ("greenhamstertitle", "Brown Hamster"), ("bluehamstertitle", "Blue Hamster"),
    ("redrabbittitle", "White Rabbit"), ("greenrabbittitle", "Brown Rabbit"), ("bluerabbittitle", "Black Rabbit"),
    ("redhedgehogtitle", "Tan Hedgehog"), ("greenhedgehogtitle", "Black Hedgehog"),
]
PET_INFOS = [
    ("fishinfo", "Happy swimmers for the tank. Keep them fed!"),
    ("birdinfo", "Chatty parrots that love seed and a clean cage."),
    ("kitteninfo", "Playful kittens. They need food and a litter box."),
    ("puppyinfo", "Bouncy puppies. They need food and walks."),
    ("hamsterinfo", "Tiny and busy. Needs feed and fresh shavings."),
    ("rabbitinfo", "Soft and hoppy. Needs feed and fresh shavings."),
    ("hedgehoginfo", "Prickly but sweet. Needs feed and newspaper."),
    ("yellowinfo", "A sunny colour customers ask for often."),
    ("exoticinfo", "A rare rainbow pet. Worth a lot more!"),
]
SUPPLIES = [
    ("tidytank", "Tank Pump", "Keeps the fish tank clean by itself."),
    ("birdseed", "Bird Seed", "Fills the bird feeders."),
    ("newspaper", "Newspaper", "Lines the bird and hedgehog cages."),
    ("smallanimalfeed", "Animal Feed", "For hamsters and rabbits."),
    ("puppyfood", "Puppy Food", "Fills the puppy bowls."),
    ("catfood", "Cat Food", "Fills the kitten bowls."),
    ("shavings", "Shavings", "Soft bedding for small animals."),
    ("kittylitter", "Kitty Litter", "Keeps the kitten pen clean."),
    ("superfishfood", "Super Food", "Fish grow happier and sell for more."),
    ("bone", "Chew Bone", "A treat to sell with a puppy."),
    ("redcollar", "Red Collar", "A smart collar to sell with a pet."),
    ("blackcollar", "Black Collar", "A smart collar to sell with a pet."),
    ("diver", "Tank Diver", "A little diver for a fish bowl."),
    ("bluecollar", "Blue Collar", "A smart collar to sell with a pet."),
    ("hamsterwheel", "Wheel", "A running wheel for a hamster."),
]
UPGRADES = [
    ("exoticfishtank", "Exotic Tank", "Holds yellow and rainbow fish."),
    ("birdcage", "Bird Cage", "Start selling parrots."),
    ("largebirdcage", "Big Cage", "Holds yellow and rainbow birds."),
    ("hamstercage", "Hamster Cage", "Start selling hamsters."),
    ("puppypen", "Puppy Pen", "Take in puppies for adoption."),
    ("kittypen", "Kitty Pen", "Take in kittens for adoption."),
    ("hedgehogcage", "Hedgehog Pen", "Start selling hedgehogs."),
    ("rabbitcage", "Rabbit Pen", "Start selling rabbits."),
    ("snails", "Snails", "They keep the fish tank clean."),
    ("shoes1", "Fast Shoes", "You walk faster around the shop."),
    ("birdautofeed", "Bird Feeder", "Fills the bird cage by itself."),
    ("puppyautofeed", "Puppy Feeder", "Fills the puppy bowls by itself."),
    ("kittenautofeed", "Kitty Feeder", "Fills the kitten bowls by itself."),
    ("hamsterautofeed", "Ham Feeder", "Feeds the hamsters by itself."),
    ("rabbitautofeed", "Rabbit Feeder", "Feeds the rabbits by itself."),
    ("hedgehogautofeed", "Hog Feeder", "Feeds the hedgehogs by itself."),
    ("cleanbot", "Clean Bot", "A robot that mops up messes."),
    ("ultratank", "Ultra Tank", "A huge tank for more fish."),
    ("fishbreeder", "Fish Breeder", "New fish arrive every day."),
    ("selfcleanlitter", "Auto Litter", "The litter box cleans itself."),
    ("pegboard", "Pegboard", "Sell collars, toys and treats."),
    ("springdecor", "Spring Decor", "Flowers for the spring shop."),
    ("summerdecor", "Summer Decor", "Sunny things for summer."),
    ("falldecor", "Fall Decor", "Leaves and pumpkins for fall."),
    ("winterdecor", "Winter Decor", "Snowy cheer for winter."),
    ("bowlstation", "Water Station", "Fill fish bowls with water."),
    ("slidingdoor", "Sliding Door", "Customers come in faster."),
    ("vetstation", "Vet Station", "Check pets before they go home."),
    ("gravelstation", "Gravel Station", "Add coloured gravel to bowls."),
    ("carpet", "Carpet", "A cosy floor customers like."),
    ("carpet2", "Paw Carpet", "Fewer messes on the floor."),
    ("birdultrafeed", "Bird Ultra", "Feeds the birds all week."),
    ("puppyultrafeed", "Puppy Ultra", "Feeds the puppies all week."),
    ("kittenultrafeed", "Kitty Ultra", "Feeds the kittens all week."),
    ("hamsterultrafeed", "Ham Ultra", "Feeds the hamsters all week."),
    ("rabbitultrafeed", "Rabbit Ultra", "Feeds the rabbits all week."),
    ("hedgehogultrafeed", "Hog Ultra", "Feeds the hedgehogs all week."),
]

STRINGS = PET_TITLES + PET_INFOS
for _name, _title, _info in SUPPLIES + UPGRADES:
    STRINGS += [(_name + "title", _title), (_name + "info", _info)]
STRINGS += [("adoptablebody", "Needs a good home. Adopt and find it a family!")]


def scripts():
    write_text("scripts/shopping.lua", SHOPPING_LUA)


def main():
    pictures()
    scripts()


if __name__ == "__main__":
    main()
