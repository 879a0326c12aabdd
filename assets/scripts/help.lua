-- Written by tools/assets/gen_menus.py (bash tools/assets/make.sh): edit that, not this file.
-- How to play: pages of pictures and text with Back and Next, a Credits button and Close. Back
-- shows only past the first page and Next only before the last: there they would do nothing.
local title = { "fonts/arial.mvec", 26, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local click = "audio/sfx/click1.ogg"
local pictures = { "screens/help1", "screens/help2", "screens/help3", "screens/help4" }
local texts = { "help1", "help2", "help3", "help4" }
local page = 1

local function ShowPageButtons()
    EnableWindow("helpback", page > 1)
    EnableWindow("helpnext", page < table.getn(texts))
end

local function ShowHelpPage(n)
    if n < 1 or n > table.getn(texts) then
        return
    end
    page = n
    SetBitmap("helppicture", pictures[page])
    SetLabel("helptext", GetString(texts[page]))
    ShowPageButtons()
end

MakeDialog {
    Window { name = "helpframe", x = 120, y = 90, w = 560, h = 420,
        Bitmap { name = "helpboard", x = 0, y = 0, image = "screens/help_board" },
        Text { name = "helptitle", x = 20, y = 10, w = 520, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "helptitle" },
        Bitmap { name = "helppicture", x = 30, y = 90, image = pictures[1] },
        Text { name = "helptext", x = 205, y = 80, w = 320, h = 190, flags = kVAlignCenter, font = body,
            label = texts[1] },
        Button { name = "helpback", x = 20, y = 290, graphics = graphics, sound = click,
            command = function() ShowHelpPage(page - 1) end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "back" } },
        Button { name = "helpnext", x = 390, y = 290, graphics = graphics, sound = click,
            command = function() ShowHelpPage(page + 1) end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "next" } },
        Button { name = "helpcredits", x = 20, y = 350, graphics = graphics, sound = click,
            command = function() DoModal("scripts/credits.lua") end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "credits" } },
        Button { name = "helpclose", x = 390, y = 350, graphics = graphics, default = true, sound = click,
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "close" } },
    },
}
ShowPageButtons()
