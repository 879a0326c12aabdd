-- Written by tools/assets/gen_progress.py (bash tools/assets/make.sh): edit that, not this file.
-- A week the board could not save: Try Again saves it again, Play On Unsaved goes on to the next
-- week saving nothing more of this story; a close leaves the board, whose continue tries again.
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }

local function Answer(message)
    if SendProgressMessage then
        SendProgressMessage(message)
    end
    CloseWindow(nil)
end

MakeDialog {
    Window { name = "savefailedframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "savefailedback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "savefailedtitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = gDialogTable.title or "savefailed" },
        Text { name = "savefailedbody", x = 30, y = 62, w = 360, h = 92, flags = kHAlignCenter + kVAlignCenter, font = body,
            label = gDialogTable.body or "" },
        Button { name = "tryagain", x = 45, y = 158, graphics = graphics, default = true, sound = "audio/sfx/click1.ogg",
            command = function() Answer("trysaveagain") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "trysaveagain" } },
        Button { name = "playon", x = 225, y = 158, graphics = graphics, sound = "audio/sfx/click1.ogg",
            command = function() Answer("playonunsaved") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "playonunsaved" } },
    },
}
