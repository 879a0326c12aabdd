-- Written by tools/assets/gen_progress.py (bash tools/assets/make.sh): edit that, not this file.
-- The replay question of the progress board: Yes replays the chosen week; No and a close tell
-- the board to drop the replay before the prompt goes.
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }

local function Decline()
    if SendProgressMessage then
        SendProgressMessage("cancelreplay")
    end
    CloseWindow("no")
end

MakeDialog {
    Window { name = "replayframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "replayback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "replaytitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "replaytitle" },
        Text { name = "replaybody", x = 30, y = 66, w = 360, h = 70, flags = kHAlignCenter + kVAlignCenter, font = body, label = "replaybody" },
        Button { name = "yes", x = 45, y = 150, graphics = graphics, default = true, sound = "audio/sfx/click1.ogg",
            command = function() CloseWindow("yes") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "yes" } },
        Button { name = "no", x = 225, y = 150, graphics = graphics, sound = "audio/sfx/click1.ogg",
            command = Decline,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "no" } },
    },
}
