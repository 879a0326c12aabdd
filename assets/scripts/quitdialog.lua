-- The quit prompt's dialog: Yes (also Enter) answers "yes", No answers "no".
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }

MakeDialog {
    Window { name = "quitframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "quitback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "quittitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "quittitle" },
        Text { name = "quitbody", x = 30, y = 66, w = 360, h = 70, flags = kHAlignCenter + kVAlignCenter, font = body, label = "quitbody" },
        Button { name = "yes", x = 45, y = 150, graphics = graphics, default = true, sound = "audio/sfx/click1.ogg",
            command = function() CloseWindow("yes") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "yes" } },
        Button { name = "no", x = 225, y = 150, graphics = graphics, sound = "audio/sfx/click1.ogg",
            command = function() CloseWindow("no") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "no" } },
    },
}
