-- The play screen: the play window over the whole screen, and the button that skips a tutorial
-- (the play window moves it on screen while a tutorial runs). gLoadSaved is 'yes' to continue a
-- saved game; anything else starts a new one.
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }

MakeDialog {
    GameWindow { name = "game", x = 0, y = 0, w = 800, h = 600, loadsaved = gLoadSaved or "no",
        Button { name = "skiptutorial", x = 650, y = 650, sound = "audio/sfx/click1.ogg",
            graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
            command = function() SkipTutorial() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "skiptutorial" } },
    },
}
