-- The demonstration dialog: two close buttons whose names become the dialog's answer.
local font = { "__DEFAULT", 18, { 0.15, 0.1, 0.05, 1 } }
local light = { "__DEFAULT", 18, { 1, 1, 1, 1 } }
local graphics = { "images/ui/button_idle", "images/ui/button_pressed", "images/ui/button_hover" }

MakeDialog {
    Window { name = "dialogframe", x = 220, y = 190, w = 360, h = 220,
        Bitmap { name = "dialogback", image = "images/ui/dialog", alpha = true },
        Text { name = "question", x = 20, y = 30, w = 320, h = 60, flags = kHAlignCenter, font = font,
            label = "#Do you like the window system?" },
        Button { name = "yes", x = 20, y = 150, close = true, graphics = graphics,
            Text { name = "label", x = 0, y = 0, w = 160, h = 40, label = "#Yes", flags = kHAlignCenter + kVAlignCenter, font = light } },
        Button { name = "no", x = 180, y = 150, close = true, graphics = graphics,
            Text { name = "label", x = 0, y = 0, w = 160, h = 40, label = "#No", flags = kHAlignCenter + kVAlignCenter, font = light } },
    },
}
