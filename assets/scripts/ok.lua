-- A message box: DisplayDialog { 'scripts/ok.lua', title='...', body='...' } shows the string-table
-- texts of the two labels and an OK button that closes it (the shopping screen's refusals).
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }

MakeDialog {
    Window { name = "okframe", x = 190, y = 185, w = 420, h = 230,
        Bitmap { name = "okback", x = 0, y = 0, image = "screens/dialog_small" },
        Text { name = "oktitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title,
            label = gDialogTable.title or "" },
        Text { name = "okbody", x = 30, y = 66, w = 360, h = 70, flags = kHAlignCenter + kVAlignCenter, font = body,
            label = gDialogTable.body or "" },
        Button { name = "ok", x = 135, y = 150, default = true, sound = "audio/sfx/click1.ogg",
            graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "ok" } },
    },
}
