-- Written by tools/assets/gen_screens_other.py (bash tools/assets/make.sh): edit that, not this file.
-- The credits: credits.txt scrolling in a loop over the credits background, the version, and
-- Close. Opened from the help pages and the finale.
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local small = { "fonts/arial.mvec", 16, { 0.24, 0.16, 0.1, 1 } }

MakeDialog {
    Window { name = "creditsframe", x = 0, y = 0, w = 800, h = 600,
        Bitmap { name = "creditsback", x = 0, y = 0, image = "screens/credits_back" },
        CreditsWindow { name = "credits", x = 100, y = 50, w = 600, h = 466, file = "credits.txt",
            time = 40000, intropause = 2000, columngap = 20, columnwidth = 280, font = "fonts/arial.mvec",
            fontsize = 20, fontcolor = { 0.24, 0.16, 0.1, 1 }, headercolor = { 0.1, 0.45, 0.5, 1 },
            -- Inside the window, or it would be cut away: a band the lines scroll under.
            Bitmap { name = "versionband", x = 0, y = 436, image = "screens/credits_band" },
            Text { name = "version", x = 0, y = 437, w = 600, h = 28, flags = kHAlignCenter + kVAlignCenter, font = small, label = "#" } },
        Button { name = "creditsclose", x = 325, y = 535, default = true, sound = "audio/sfx/click1.ogg",
            graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "close" } },
    },
}
