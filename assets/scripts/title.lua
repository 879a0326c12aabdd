-- Written by tools/assets/gen_menus.py (bash tools/assets/make.sh): edit that, not this file.
-- The title screen: the shop front behind the main menu, which draws the logo, the buttons and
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
