-- A message box: DisplayDialog { 'scripts/ok.lua', title='...', body='...' } shows the string-table
-- texts of the two labels and an OK button that closes it (the shopping screen's refusals). A body
-- too long for the small box's three lines (a long player name in it, say) gets the large box, in
-- smaller letters only when even that is too small: no line of a message is ever left out.
local title = { "fonts/arial.mvec", 24, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }

-- The body as its Text window shows it: "#" leads a text that is no label.
local function BodyText(bodyLabel)
    if bodyLabel == nil or bodyLabel == "" then
        return ""
    end
    if string.sub(bodyLabel, 1, 1) == "#" then
        return string.sub(bodyLabel, 2)
    end
    return GetString(bodyLabel)
end

local box = { x = 190, y = 185, w = 420, h = 230, image = "screens/dialog_small", bodyW = 360, bodyH = 70 }
local text = BodyText(gDialogTable.body)
if GetTextHeight and GetTextHeight(text, body, box.bodyW) > box.bodyH then
    box = { x = 170, y = 130, w = 460, h = 340, image = "screens/dialog_large", bodyW = 400, bodyH = 180 }
    local size = body[2]
    while size > 12 and GetTextHeight(text, { body[1], size }, box.bodyW) > box.bodyH do
        size = size - 2
    end
    body = { body[1], size, body[3] }
end

MakeDialog {
    Window { name = "okframe", x = box.x, y = box.y, w = box.w, h = box.h,
        Bitmap { name = "okback", x = 0, y = 0, image = box.image },
        Text { name = "oktitle", x = 20, y = 8, w = box.w - 40, h = 44, flags = kHAlignCenter + kVAlignCenter,
            font = title, label = gDialogTable.title or "" },
        Text { name = "okbody", x = 30, y = 66, w = box.bodyW, h = box.bodyH, flags = kHAlignCenter + kVAlignCenter,
            font = body, label = gDialogTable.body or "" },
        Button { name = "ok", x = box.w / 2 - 75, y = box.h - 80, default = true, sound = "audio/sfx/click1.ogg",
            graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" },
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "ok" } },
    },
}
