-- The cross-sell screen: eight game slots (description and button), the site link, two centred
-- texts and the logos. "xsell/xsell.xml" fills it; without that file the main menu never opens it.
local font = { "__DEFAULT", 16, { 0.15, 0.1, 0.05, 1 } }
local title = { "__DEFAULT", 22, { 0.15, 0.1, 0.05, 1 } }
local graphics = { "images/ui/button_idle", "images/ui/button_pressed", "images/ui/button_hover" }

local function Slot(n)
    local y = 110 + (n - 1) * 52
    return Group {
        Text { name = "descrip" .. n, x = 60, y = y, w = 520, h = 48, font = font, label = "#" },
        -- Buttons are placed by their centres; SetupXSell moves them to their corners.
        Button { name = "xsellbutton" .. n, x = 680, y = y + 20, graphics = graphics,
            command = function() LaunchGameLink(n) end,
            Text { name = "label", x = 0, y = 0, w = 160, h = 40, flags = kHAlignCenter + kVAlignCenter, font = font, label = "#Play" } },
    }
end

MakeDialog {
    XSellWindow { name = "xsell", x = 0, y = 0, w = 800, h = 600,
        Bitmap { name = "xsellback", image = "images/ui/background" },
        Text { name = "centertext1", x = 100, y = 20, w = 600, h = 30, flags = kHAlignCenter, font = title, label = "#" },
        Text { name = "centertext2", x = 100, y = 55, w = 600, h = 30, flags = kHAlignCenter, font = font, label = "#" },
        Slot(1), Slot(2), Slot(3), Slot(4), Slot(5), Slot(6), Slot(7), Slot(8),
        Bitmap { name = "sitelogo", x = 110, y = 560, image = "images/ui/picture" },
        Bitmap { name = "quillbrooklogo", x = 690, y = 560, image = "images/ui/picture" },
        Button { name = "gamesite", x = 400, y = 560, graphics = graphics,
            command = function() LaunchGameLink(0) end,
            Text { name = "label", x = 0, y = 0, w = 160, h = 40, flags = kHAlignCenter + kVAlignCenter, font = font, label = "#More games" } },
        Button { name = "close", x = 620, y = 20, close = true, graphics = graphics,
            Text { name = "label", x = 0, y = 0, w = 160, h = 40, flags = kHAlignCenter + kVAlignCenter, font = font, label = "#Back" } },
    },
}
SetupXSell()
