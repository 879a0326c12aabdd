-- The pause dialog, opened with DoModal('scripts/pause.lua') when the player steps away. Continue
-- closes it; a second pause asked for while one shows closes at once, leaving the first.
if gPauseDepth and GetWindowDepth() > gPauseDepth then
    CloseWindow()
    return
end
gPauseDepth = GetWindowDepth()

local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }

-- Over a game the player may also leave it: the play window saves and returns to the main menu
-- (a challenge's day ends first). The game's music holds still while the dialog shows.
local inGame = SendGameMessage ~= nil
if inGame and PauseMusic then
    PauseMusic()
end
local menuButton = inGame and Button { name = "quittomenu", x = 220, y = 150, sound = "audio/sfx/click1.ogg",
    graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
    command = function()
        gPauseDepth = nil
        CloseWindow()
        SendGameMessage("quit")
    end,
    Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "quittomenu" } } or nil

MakeDialog {
    Window { name = "pauseframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "pauseback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "paused", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "paused" },
        Text { name = "pausebody", x = 30, y = 66, w = 360, h = 70, flags = kHAlignCenter + kVAlignCenter, font = body, label = "pausebody" },
        Button { name = "resume", x = inGame and 50 or 135, y = 150, default = true, sound = "audio/sfx/click1.ogg",
            graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
            command = function()
                gPauseDepth = nil
                CloseWindow()
                if inGame and ResumeMusic then
                    ResumeMusic()
                end
            end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "resume" } },
        menuButton,
    },
}
