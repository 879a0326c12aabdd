-- The shop between weeks, for now: a continue button that closes it, so the next week starts.
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }

MakeDialog {
    Window { name = "shopping", x = 325, y = 277, w = 150, h = 46,
        Button { name = "continue", x = 0, y = 0, default = true, sound = "audio/sfx/click1.ogg",
            graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = 5, font = label, label = "continue" } },
    },
}
