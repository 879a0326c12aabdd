-- Written by tools/assets/gen_screens.py (bash tools/assets/make.sh): edit that, not this file.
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
