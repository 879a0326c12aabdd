# The menus' data: the title screen's button backgrounds, paw print and background, the store
# pet chooser's board, the comics' panels and the help pages, and the scripts that show them
# (title, options, store pet choice, the five comics, help).
from PIL import ImageChops
from twassets.draw import Canvas, PALETTE, SEASONS, rgba, shade, emoji
from twassets.help_pages import HELP_PAGES, help_picture_names, help_text_labels
from twassets.png import save_png
from twassets.text import write_text
import gen_ui

INK = rgba(PALETTE["ink"])
CREAM = rgba(PALETTE["cream"])
WOOD = rgba(PALETTE["wood"])
WOOD_DARK = rgba(PALETTE["wood_dark"])
TEAL_DARK = rgba(PALETTE["teal_dark"])
BERRY = rgba(PALETTE["berry"])
GOLD = rgba(PALETTE["gold"])

# The menu's buttons are centred on these points (button 2, change player, sits top right).
BUTTON_CENTRES = [(102, 221), (102, 276), (704, 46), (116, 383), (102, 331), (130, 436), (150, 488), (169, 543)]
BUTTON_SIZE = (180, 46)

# Comics: name, season look, and per panel the pictures on it (emoji, x, y, size) and a caption.
COMICS = {
    "intro": ("summer", [
        ([("\U0001F3E0", 250, 150, 220), ("\U0001F9D1", 480, 210, 150)],
         "Furrowdale's old pet shop has a new keeper: you!"),
        ([("\U0001F415", 170, 210, 130), ("\U0001F408", 330, 220, 120), ("\U0001F439", 480, 250, 90)],
         "The pets are waiting for someone to look after them."),
        ([("\U0001F9D1", 120, 200, 150), ("\U0001F4B0", 300, 230, 110), ("\U0001F4C5", 450, 200, 120)],
         "Meet each week's goal and the shop will thrive."),
        ([("\U0001F31F", 330, 180, 180)],
         "Good luck, and have fun!"),
    ]),
    "summer": ("summer", [
        ([("\u2600\ufe0f", 300, 120, 200)], "Summer is here, and the street is busy."),
        ([("\U0001F420", 200, 220, 120), ("\U0001F99C", 420, 200, 130)], "Everyone wants a fish or a bird for the holidays."),
        ([("\U0001F366", 330, 190, 150)], "Keep the water bowls full in the heat!"),
    ]),
    "fall": ("fall", [
        ([("\U0001F342", 300, 140, 190)], "The leaves turn and school starts again."),
        ([("\U0001F407", 200, 220, 120), ("\U0001F994", 420, 220, 120)], "Children ask for rabbits and hedgehogs."),
        ([("\U0001F9F9", 330, 190, 150)], "Muddy paws mean more mopping. Keep the floor clean!"),
    ]),
    "winter": ("winter", [
        ([("\u2744\ufe0f", 300, 140, 190)], "Snow falls over Furrowdale."),
        ([("\U0001F381", 200, 220, 120), ("\U0001F408", 420, 220, 120)], "A kitten makes the best present."),
        ([("\U0001F9E3", 330, 190, 150)], "Keep the shop warm and the customers happy."),
    ]),
    "finale": ("spring", [
        ([("\U0001F3C6", 300, 130, 200)], "A whole year behind the counter!"),
        ([("\U0001F415", 150, 230, 110), ("\U0001F408", 290, 230, 110), ("\U0001F407", 430, 230, 110)],
         "Every pet found a happy home."),
        ([("\U0001F389", 300, 160, 180)], "Thank you for minding the shop. The end!"),
    ]),
}
PANEL_SIZE = (640, 420)

STRINGS = [
    ("storepuppyname", "Biscuit"),
    ("storekittenname", "Pepper"),
    ("storehedgehogname", "Bramble"),
    ("chooseyourpet", "Choose your shop pet!"),
    ("challengemode", "Challenge Mode"),
    ("easy", "Easy"),
    ("medium", "Medium"),
    ("hard", "Hard"),
    # The chooser's pictures: a sandy puppy, a grey kitten and a pink hedgehog.
    ("bluepuppytitle", "Sandy Puppy"),
    ("bluekittentitle", "Grey Kitten"),
    ("bluehedgehogtitle", "Pink Hedgehog"),
    ("comicclick", "~ click to continue ~"),
    ("helptitle", "How to Play"),
    ("next", "Next"),
    ("back", "Back"),
    ("close", "Close"),
    ("credits", "Credits"),
]
for _name, (_season, _panels) in COMICS.items():
    for _i, (_pictures, _caption) in enumerate(_panels):
        STRINGS.append(("comic%s%d" % (_name, _i + 1), _caption))
for _label, (_icon, _text) in zip(help_text_labels(), HELP_PAGES):
    STRINGS.append((_label, _text))


# -- pictures ------------------------------------------------------------------------------------

def menu_buttons():
    w, h = BUTTON_SIZE
    save_png("title/normal.png", gen_ui.pill_button(w, h, shade(PALETTE["teal"], 1.25), PALETTE["teal_dark"], INK))
    save_png("title/highlight.png", gen_ui.pill_button(w, h, shade(PALETTE["teal"], 1.45), PALETTE["teal"], INK,
                                                       glow=True))
    save_png("title/pressed.png", gen_ui.pill_button(w, h, PALETTE["teal_dark"], shade(PALETTE["teal_dark"], 0.8), INK,
                                                     pressed=True))


def menu_background():
    """The shop front with a notice board that frames the seven buttons on the left and a plate
    for the player button top right; the logo slides onto the sky above the board."""
    pic = gen_ui.menu_background()
    w, h = BUTTON_SIZE
    left = min(x for x, y in BUTTON_CENTRES if x < 400) - w // 2 - 12
    right = max(x for x, y in BUTTON_CENTRES if x < 400) + w // 2 + 12
    top = min(y for x, y in BUTTON_CENTRES if x < 400) - h // 2 - 14
    bottom = max(y for x, y in BUTTON_CENTRES if x < 400) + h // 2 + 12
    board = Canvas(800, 600)
    board.rect((left + 6, top + 8, right + 6, bottom + 8), rgba(PALETTE["shadow"], 80), radius=24)
    board.gradient_rect((left, top, right, bottom), shade(PALETTE["wood_light"], 1.05), PALETTE["wood"], radius=22)
    board.rect((left, top, right, bottom), None, radius=22, outline=WOOD_DARK, width=4)
    board.rect((left + 10, top + 10, right - 10, bottom - 10), None, radius=16, outline=rgba(PALETTE["cream"], 120),
               width=2)
    for x in (left + 18, right - 18):
        board.ellipse((x - 5, top + 6, x + 5, top + 16), rgba(PALETTE["ink"], 200))
    # The plate behind the player button, and the band under it where the welcome text sits.
    px, py = BUTTON_CENTRES[2]
    board.rect((px - w // 2 - 10, py - h // 2 - 9, 796, py + h // 2 + 42), rgba(PALETTE["cream"], 225), radius=16,
               outline=WOOD_DARK, width=3)
    pic.alpha_composite(board.image())
    return pic


def slider_rail():
    """The volume sliders' groove, drawn across its own length: the slider stretches it along the
    rail and turns it for a horizontal slider."""
    c = Canvas(14, 32)
    c.rect((1, 0, 13, 32), rgba(PALETTE["wood_dark"]))
    c.rect((4, 0, 10, 32), rgba(shade(PALETTE["wood_dark"], 0.6)))
    return c.image()


def adopt_board():
    """The store pet chooser: a board with three frames where the pets stand (window coordinates
    of the chooser, which is placed at (35, 100))."""
    w, h = 730, 330
    c = Canvas(w, h, blend=True)   # the frames are tinted glass over the board
    c.rect((8, 10, w - 2, h - 2), rgba(PALETTE["shadow"], 90), radius=26)
    c.gradient_rect((2, 2, w - 8, h - 8), shade(PALETTE["cream"], 1.06), shade(PALETTE["cream"], 0.9), radius=24)
    c.rect((2, 2, w - 8, h - 8), None, radius=24, outline=WOOD_DARK, width=5)
    for left in (165, 315, 465):
        c.rect((left - 18, 92, left + 118, 280), rgba(PALETTE["teal_light"], 110), radius=18,
               outline=rgba(PALETTE["teal_dark"]), width=3)
        c.ellipse((left + 10, 196, left + 90, 226), rgba(PALETTE["shadow"], 60))
    return c.image()


def comic_panel(season, pictures):
    look = SEASONS[season]
    w, h = PANEL_SIZE
    frame, radius = 6, 20
    c = Canvas(w, h, blend=True)
    c.gradient_rect((0, 0, w, h), look["sky"][0], look["sky"][1])
    c.rect((0, h * 2 // 3, w, h), rgba(look["ground"]))
    for x in range(-30, w + 60, 90):
        c.ellipse((x, h * 2 // 3 - 40, x + 100, h * 2 // 3 + 30), rgba(shade(look["tree"], 0.95)))
    pic = c.image()
    for char, x, y, size in pictures:
        if x < frame or y < frame or x + size > w - frame or y + size > h - frame:
            raise ValueError("comic picture %r at (%d, %d) size %d leaves the panel's frame" % (char, x, y, size))
        pic.alpha_composite(emoji(char, size), (x, y))
    # The scene is cut to the frame's rounded corners; the frame is drawn over its edge.
    mask = Canvas(w, h)
    mask.rect((0, 0, w, h), (255, 255, 255, 255), radius=radius)
    pic.putalpha(ImageChops.multiply(pic.getchannel("A"), mask.image().getchannel("A")))
    rim = Canvas(w, h)
    rim.rect((0, 0, w, h), None, radius=radius, outline=INK, width=frame)
    pic.alpha_composite(rim.image())
    return pic


def help_picture(char):
    c = Canvas(160, 160)
    c.ellipse((6, 6, 154, 154), rgba(PALETTE["teal_light"], 160), outline=TEAL_DARK, width=4)
    pic = c.image()
    pic.alpha_composite(emoji(char, 100), (30, 30))
    return pic


# -- scripts -------------------------------------------------------------------------------------

TITLE = """-- The title screen: the shop front behind the main menu, which draws the logo, the buttons and
-- the paw prints itself; the welcome line and the "moregames" window are the menu's own.
-- The welcome line keeps to the plate under the player button; the menu shrinks a long one.
local welcome = { "fonts/arial.mvec", 20, { 0.41, 0.25, 0.57, 1 } }

MakeDialog {
    Bitmap { name = "background", x = 0, y = 0, image = "title/background" },
    MainMenu { name = "mainmenu", x = 0, y = 0, w = 800, h = 600,
        Text { name = "welcome", x = 612, y = 70, w = 178, h = 38, flags = kHAlignCenter + kVAlignCenter,
            font = welcome, label = "#" },
        Window { name = "moregames", x = 79, y = 520, w = 180, h = 46 },
    },
}
"""

OPTIONS = """-- The options dialog: full screen, mute and smooth scrolling toggles and the two volume
-- sliders. OK stores the volumes; closing without it puts the stored ones back.
local title = { "fonts/arial.mvec", 26, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local toggle = { "screens/toggle_off", "screens/toggle_on", "screens/toggle_off", "screens/toggle_on" }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local click = "audio/sfx/click1.ogg"

-- The click has switched the toggle already; a display that did not switch puts it back.
function OptionsFullScreenClicked()
    if not ToggleFullScreen() then
        SetButtonToggleState("fullscreen", not GetButtonToggleState("fullscreen"))
    end
end

MakeDialog {
    OptionsWindow { name = "options", x = 170, y = 130, w = 460, h = 340,
        Bitmap { name = "optionsback", x = 0, y = 0, image = "screens/dialog_large" },
        Text { name = "optionstitle", x = 20, y = 8, w = 420, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "optionstitle" },
        Button { name = "fullscreen", type = kToggle, x = 50, y = 70, graphics = toggle, sound = click,
            command = function() OptionsFullScreenClicked() end },
        Text { name = "fullscreenlabel", x = 100, y = 72, w = 300, h = 32, flags = kVAlignCenter, font = body,
            label = "fullscreen" },
        Button { name = "mutebox", type = kToggle, x = 50, y = 112, graphics = toggle, sound = click,
            command = function() ToggleSoundMute() end },
        Text { name = "mutelabel", x = 100, y = 114, w = 300, h = 32, flags = kVAlignCenter, font = body,
            label = "mute" },
        Button { name = "scrollbox", type = kToggle, x = 50, y = 154, graphics = toggle, sound = click,
            command = function() ToggleSmoothScroll() end },
        Text { name = "scrolllabel", x = 100, y = 156, w = 300, h = 32, flags = kVAlignCenter, font = body,
            label = "smoothscroll" },
        Text { name = "sfxlabel", x = 50, y = 198, w = 150, h = 28, flags = kVAlignCenter, font = body,
            label = "sfxvolume" },
        Slider { name = "sfxlevelslider", x = 205, y = 200, w = 220, h = 32, railmid = "screens/slider_rail",
            sliderimage = "screens/slider_thumb" },
        Text { name = "musiclabel", x = 50, y = 236, w = 150, h = 28, flags = kVAlignCenter, font = body,
            label = "musicvolume" },
        Slider { name = "musiclevelslider", x = 205, y = 238, w = 220, h = 32, railmid = "screens/slider_rail",
            sliderimage = "screens/slider_thumb" },
        Button { name = "ok", x = 60, y = 282, graphics = graphics, default = true, sound = click,
            command = function()
                if SaveVolumes then
                    SaveVolumes()
                end
                CloseWindow()
            end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "ok" } },
        Button { name = "cancel", x = 250, y = 282, graphics = graphics, sound = click,
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "cancel" } },
    },
}
"""

CHOOSEPET = """-- The store pet (story) or difficulty (challenge) chooser: a modal named 'adoptmenu' that the
-- chooser pops itself once a panel is clicked.
MakeDialog {
    name = "adoptmenu",
    Bitmap { name = "adoptboard", x = 35, y = 100, image = "screens/adopt_board" },
    AdoptWindow { name = "adopt", x = 35, y = 100, w = 730, h = 330 },
}
"""

COMIC = """-- A comic of %(count)d panels: each click on the comic shows the next one; the last click closes it.
local panels = { %(panels)s }
local captions = { %(captions)s }
local caption = { "fonts/kidprint.mvec", 28, { 0.23, 0.16, 0.15, 1 } }
local prompt = { "fonts/arial.mvec", 18, { 0.5, 0.4, 0.35, 1 } }
local shown = 1

function AdvanceScreen()
    shown = shown + 1
    if shown > table.getn(panels) then
        AdvanceScreen = nil
%(ending)s
        return
    end
    SetBitmap("comicpanel", panels[shown])
    SetLabel("comiccaption", GetString(captions[shown]))
end

MakeDialog {
    Window { name = "comicframe", x = 0, y = 0, w = 800, h = 600,
        Bitmap { name = "comicback", x = 0, y = 0, image = "comics/comic_back" },
        Bitmap { name = "comicpanel", x = 80, y = 30, image = panels[1] },
        Text { name = "comiccaption", x = 60, y = 462, w = 680, h = 80, flags = kHAlignCenter + kVAlignCenter, font = caption,
            label = captions[1] },
        Text { name = "comicprompt", x = 200, y = 548, w = 400, h = 30, flags = kHAlignCenter + kVAlignCenter, font = prompt,
            label = "comicclick" },
        TComicWindow { name = "comic", x = 0, y = 0, w = 800, h = 600 },
    },
}
"""

# What the last click does: a comic closes, except the finale, whose place the credits take (their
# Close then ends the story's last screen).
COMIC_ENDINGS = {
    None: "        CloseWindow()",
    "finale": "        -- The story is over: the credits roll in the comic's place.\n"
              "        SwapToModal(\"scripts/credits.lua\")",
}

HELP = """-- How to play: pages of pictures and text with Back and Next, a Credits button and Close. Back
-- shows only past the first page and Next only before the last: there they would do nothing.
local title = { "fonts/arial.mvec", 26, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local click = "audio/sfx/click1.ogg"
local pictures = { %(pictures)s }
local texts = { %(texts)s }
local page = 1

local function ShowPageButtons()
    EnableWindow("helpback", page > 1)
    EnableWindow("helpnext", page < table.getn(texts))
end

local function ShowHelpPage(n)
    if n < 1 or n > table.getn(texts) then
        return
    end
    page = n
    SetBitmap("helppicture", pictures[page])
    SetLabel("helptext", GetString(texts[page]))
    ShowPageButtons()
end

MakeDialog {
    Window { name = "helpframe", x = 120, y = 90, w = 560, h = 420,
        Bitmap { name = "helpboard", x = 0, y = 0, image = "screens/help_board" },
        Text { name = "helptitle", x = 20, y = 10, w = 520, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "helptitle" },
        Bitmap { name = "helppicture", x = 30, y = 90, image = pictures[1] },
        Text { name = "helptext", x = 205, y = 80, w = 320, h = 190, flags = kVAlignCenter, font = body,
            label = texts[1] },
        Button { name = "helpback", x = 20, y = 290, graphics = graphics, sound = click,
            command = function() ShowHelpPage(page - 1) end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "back" } },
        Button { name = "helpnext", x = 390, y = 290, graphics = graphics, sound = click,
            command = function() ShowHelpPage(page + 1) end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "next" } },
        Button { name = "helpcredits", x = 20, y = 350, graphics = graphics, sound = click,
            command = function() DoModal("scripts/credits.lua") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "credits" } },
        Button { name = "helpclose", x = 390, y = 350, graphics = graphics, default = true, sound = click,
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "close" } },
    },
}
ShowPageButtons()
"""


def lua_list(items):
    return ", ".join('"%s"' % item for item in items)


def comic_back():
    c = Canvas(800, 600)
    c.gradient_rect((0, 0, 800, 600), shade(PALETTE["cream"], 1.04), shade(PALETTE["wood_light"], 0.95))
    return c.image()


def help_board():
    return gen_ui.dialog(560, 420)


def main():
    menu_buttons()
    save_png("title/pawprint.png", gen_ui.pawprint())
    save_png("title/background.png", menu_background())
    save_png("screens/adopt_board.png", adopt_board())
    save_png("screens/slider_rail.png", slider_rail())
    save_png("screens/help_board.png", help_board())
    save_png("comics/comic_back.png", comic_back())
    for name, (char, text) in zip(help_picture_names(), HELP_PAGES):
        save_png(name + ".png", help_picture(char))
    for name, (season, panels) in COMICS.items():
        for i, (pictures, caption) in enumerate(panels):
            save_png("comics/comic_%s%d.png" % (name, i + 1), comic_panel(season, pictures))
        write_text("scripts/comic_%s.lua" % name, COMIC % {
            "count": len(panels),
            "panels": lua_list("comics/comic_%s%d" % (name, i + 1) for i in range(len(panels))),
            "captions": lua_list("comic%s%d" % (name, i + 1) for i in range(len(panels))),
            "ending": COMIC_ENDINGS.get(name, COMIC_ENDINGS[None])})
    write_text("scripts/title.lua", TITLE)
    write_text("scripts/options.lua", OPTIONS)
    write_text("scripts/choosepet.lua", CHOOSEPET)
    write_text("scripts/help.lua", HELP % {
        "pictures": lua_list(help_picture_names()),
        "texts": lua_list(help_text_labels())})


if __name__ == "__main__":
    main()
