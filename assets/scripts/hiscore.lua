-- Written by tools/assets/gen_screens_other.py (bash tools/assets/make.sh): edit that, not this file.
-- The high-score screen: the scores saved on this computer or the server's tables, ten rows a
-- page, where the player ranks, and the way to send the saved score. The window fills the rows and
-- shows each state's texts; UpdateButtons shows the buttons that can act in the state it is in.
local heading = { "fonts/arial.mvec", 18, { 1, 1, 1, 1 } }
local title = { "fonts/arial.mvec", 30, { 1, 1, 1, 1 } }
local panel = { "fonts/arial.mvec", 22, { 0.11, 0.38, 0.41, 1 } }
local body = { "fonts/arial.mvec", 18, { 0.24, 0.16, 0.1, 1 } }
local good = { "fonts/arial.mvec", 20, { 0.1, 0.45, 0.22, 1 } }
local bad = { "fonts/arial.mvec", 18, { 0.7, 0.2, 0.25, 1 } }
local row = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local click = "audio/sfx/click1.ogg"
local kRows = 10

-- The buttons that can act in the screen's state.
function UpdateButtons()
    local state = GetState()
    local localOnly = IsEnabled(kHiscoreLocalOnly)
    EnableWindow("gamemodeleft", state == kHiscoreLocal or state == kHiscoreServer)
    EnableWindow("gamemoderight", state == kHiscoreLocal or state == kHiscoreServer)
    EnableWindow("categoryleft", state == kHiscoreServer)
    EnableWindow("categoryright", state == kHiscoreServer)
    EnableWindow("view", state == kHiscoreLocal and not localOnly)
    EnableWindow("viewlocal", state ~= kHiscoreLocal)
    EnableWindow("submit", not localOnly and ScoreAvailable())
    EnableWindow("privacy", not localOnly)
end

-- The submit dialog's two faces: the fields (false), or the sending note (true).
function SwitchModes(sending)
    EnableWindow("submitentry", not sending)
    EnableWindow("submitconnect", sending)
    EnableWindow("submiterror", false)
    EnableWindow("submiterrorok", false)
end

local function Arrow(name, direction, x, y)
    return Button { name = name, x = x, y = y, sound = click,
        graphics = { "screens/arrow_" .. direction .. "_normal", "screens/arrow_" .. direction .. "_pressed",
            "screens/arrow_" .. direction .. "_hilite" } }
end

local function PillButton(name, x, y, text, command)
    return Button { name = name, x = x, y = y, graphics = graphics, sound = click, command = command,
        Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = text } }
end

-- Ten rows: rank, the account's paw, name and score; the window fills and shows them.
local rows = {}
for i = 1, kRows do
    local y = 76 + 32 * (i - 1)
    table.insert(rows, Text { name = tostring(i), x = 8, y = y, w = 52, h = 30,
        flags = kHAlignRight + kVAlignCenter, font = row, label = "#" })
    table.insert(rows, Bitmap { name = "p1_" .. i, x = 66, y = y + 4, image = "screens/hiscore_marker" })
    table.insert(rows, Text { name = "name" .. i, x = 94, y = y, w = 200, h = 30, flags = kVAlignCenter, font = row,
        label = "#" })
    table.insert(rows, Text { name = "score" .. i, x = 296, y = y, w = 104, h = 30,
        flags = kHAlignRight + kVAlignCenter, font = row, label = "#" })
end

MakeDialog {
    HiscoreWindow { name = "hiscores", x = 0, y = 0, w = 800, h = 600,
        Bitmap { name = "hiscoreback", x = 0, y = 0, image = "screens/hiscore_back" },
        Text { name = "hiscoreheading", x = 200, y = 6, w = 400, h = 28, flags = kHAlignCenter + kVAlignCenter, font = heading,
            label = "scoresmain" },
        Text { name = "gamemode", x = 200, y = 32, w = 400, h = 50, flags = kHAlignCenter + kVAlignCenter, font = title, label = "gamemode1" },
        Arrow("gamemodeleft", "left", 150, 39),
        Arrow("gamemoderight", "right", 614, 39),
        Window { name = "leftpanel", x = 40, y = 100, w = 420, h = 430,
            Bitmap { name = "leftpanelback", x = 0, y = 0, image = "screens/hiscore_panel" },
            Text { name = "local", x = 20, y = 8, w = 380, h = 30, flags = kHAlignCenter + kVAlignCenter, font = panel, label = "hiscorelocal" },
            Text { name = "global", x = 20, y = 8, w = 380, h = 30, flags = kHAlignCenter + kVAlignCenter, font = panel,
                label = "hiscoreglobal" },
            Text { name = "topplayers", x = 20, y = 40, w = 380, h = 28, flags = kHAlignCenter + kVAlignCenter, font = body,
                label = "hiscoretopplayers" },
            Text { name = "category", x = 70, y = 40, w = 280, h = 28, flags = kHAlignCenter + kVAlignCenter, font = body, label = "#" },
            Arrow("categoryleft", "left", 30, 36),
            Arrow("categoryright", "right", 354, 36),
            Group(rows),
            Text { name = "noscores", x = 40, y = 150, w = 340, h = 120, flags = kHAlignCenter + kVAlignCenter, font = panel, label = "hiscorenone" },
            Arrow("scrollup", "up", 160, 394),
            Arrow("scrolldown", "down", 224, 394),
        },
        Window { name = "rightpanel", x = 480, y = 100, w = 280, h = 340,
            Bitmap { name = "rightpanelback", x = 0, y = 0, image = "screens/hiscore_side" },
            Text { name = "info", x = 20, y = 20, w = 240, h = 200, flags = kHAlignCenter + kVAlignCenter, font = body, label = "hiscoreinfo" },
            Text { name = "unread", x = 20, y = 20, w = 240, h = 200, flags = kHAlignCenter + kVAlignCenter, font = bad, label = "#" },
            Text { name = "eligible", x = 20, y = 236, w = 222, h = 70, flags = kHAlignCenter + kVAlignCenter, font = good,
                label = "hiscoreeligible" },
            Text { name = "eligibleasterisk", x = 240, y = 236, w = 24, h = 30, flags = kHAlignCenter + kVAlignCenter, font = good, label = "#*" },
        },
        Window { name = "rightpanelsmall", x = 480, y = 100, w = 280, h = 250,
            Bitmap { name = "rightpanelsmallback", x = 0, y = 0, image = "screens/hiscore_side_small" },
            Text { name = "server", x = 20, y = 20, w = 240, h = 100, flags = kHAlignCenter + kVAlignCenter, font = body, label = "hiscoreserver" },
            Text { name = "error", x = 20, y = 20, w = 240, h = 200, flags = kHAlignCenter + kVAlignCenter, font = bad, label = "#" },
            Text { name = "congratulations", x = 20, y = 20, w = 240, h = 100, flags = kHAlignCenter + kVAlignCenter, font = good,
                label = "hiscorecongratulations" },
            Text { name = "dnq", x = 20, y = 20, w = 240, h = 100, flags = kHAlignCenter + kVAlignCenter, font = body, label = "hiscorednq" },
            Text { name = "yourrank", x = 20, y = 130, w = 240, h = 90, flags = kHAlignCenter + kVAlignCenter, font = panel, label = "#" },
            Text { name = "yourrankglobalinfo", x = 20, y = 130, w = 240, h = 90, flags = kHAlignCenter + kVAlignCenter, font = body,
                label = "hiscoreglobalinfo" },
            Text { name = "rankvalue", x = 20, y = 200, w = 240, h = 30, flags = kHAlignCenter + kVAlignCenter, font = panel, label = "#" },
        },
        PillButton("back", 30, 540, "back", function() SwapToModal("scripts/title.lua") end),
        Button { name = "view", x = 250, y = 540, graphics = graphics, sound = click,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "hiscoreview" } },
        Button { name = "viewlocal", x = 250, y = 540, graphics = graphics, sound = click,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "hiscoreviewlocal" } },
        Button { name = "submit", x = 440, y = 540, graphics = graphics, sound = click,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "hiscoresubmit" } },
        PillButton("privacy", 620, 540, "hiscoreprivacy", function() LaunchPrivacyPolicy() end),
    },
}
