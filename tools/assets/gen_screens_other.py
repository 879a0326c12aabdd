# The player list's, the high scores' and the credits' data: the player board and
# scripts/chooseplayer.lua (list, add, rename, delete, choose); the high-score screen's background,
# panels, row marker, arrows and submit dialog with scripts/hiscore.lua and scripts/hiscoresubmit.lua;
# the credits' background, scripts/credits.lua and credits.txt, the credits themselves, made from the
# table of the third-party works behind assets/licenses/. The rows, dialogs and entry field are
# gen_ui's.
from PIL import Image
from twassets.draw import Canvas, PALETTE, emoji, rgba, shade
from twassets.png import save_png
from twassets.text import write_text
import gen_ui

BOARD_SIZE = (500, 560)

STRINGS = [
    ("playername", "Player name"),
    ("deleteplayertitle", "Delete player"),
    # High scores: the mode titles, the states' texts and the submit dialog.
    ("gamemode2", "Challenge: Easy"),
    ("gamemode3", "Challenge: Medium"),
    ("gamemode4", "Challenge: Hard"),
    ("yourrank", "Your rank: %1%"),
    ("hiscorelocal", "Best on this computer"),
    ("hiscoreglobal", "Best in the world"),
    ("hiscoretopplayers", "Top players"),
    ("hiscoreinfo", "These are the best shops run on this computer. Press World Scores to see how "
                    "everyone else is doing."),
    ("hiscoreeligible", "You have a new score to send!"),
    ("hiscoreserver", "Talking to the score server..."),
    ("hiscorecongratulations", "Congratulations! Your score made the table!"),
    ("hiscorednq", "Your score went in, but it did not make this table. Keep trying!"),
    ("hiscoreglobalinfo", "Send your best score to see your rank here."),
    ("hiscoreview", "World Scores"),
    ("hiscoreviewlocal", "This Computer"),
    ("hiscoresubmit", "Send Score"),
    ("hiscoreprivacy", "Privacy"),
    ("submittitle", "Send your score"),
    ("submityourscore", "Your score: %1%"),
    ("submitname", "Name to show:"),
    ("submitaccount", "Account:"),
    ("submitpassword", "Password:"),
    ("submitremember", "Remember me"),
    ("submitsend", "Send"),
    ("submitconnecting", "Sending your score..."),
    ("nothingtosubmit", "There is no new score to send. Play a game first!"),
    ("hiscorenone", "No scores yet. Finish a game and yours will be the first!"),
]

CHOOSEPLAYER = r"""-- The player list: ten player rows (one radio group, "button0".."button9"), New, Rename, Delete
-- (asked first) and Play. The rows follow the profile store; the window hands them over through
-- UpdatePlayerChoices and reads back the row that is on. A click turns a row on and it stays on.
local title = { "fonts/arial.mvec", 26, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local row = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local rowgraphics = { "screens/player_normal", "screens/player_selected", "screens/player_hilite",
    "screens/player_selected" }
local click = "audio/sfx/click1.ogg"
local kMaxPlayers = 10

local playerCount = 0
local editing = nil  -- "new" or the index being renamed
local deleting = "delete"  -- the delete panel shown: "delete" or "deletelong"

-- A name shown as typed: "<" opens no tag, "\" hides nothing.
local function EscapeName(name)
    return (string.gsub(name, "([<\\])", "\\%1"))
end

-- The same rule as the menu's ValidateName when it is not there: letters, digits and blanks,
-- at least one letter or digit.
local function NameIsValid(name)
    if ValidateName then
        return ValidateName(name)
    end
    return string.find(name, "^[%w ]+$") ~= nil and string.find(name, "%w") ~= nil
end

local function RowName(i)
    return "button" .. i
end

-- The row that is on, or nil: the window's answer 0 also means none.
local function SelectedRow()
    for i = 0, kMaxPlayers - 1 do
        if GetButtonToggleState(RowName(i)) then
            return i
        end
    end
    return nil
end

local function UpdateButtons()
    local selected = SelectedRow()
    EnableWindow("newplayer", playerCount < kMaxPlayers)
    EnableWindow("renameplayer", selected ~= nil)
    EnableWindow("deleteplayer", selected ~= nil)
    EnableWindow("selectplayer", selected ~= nil)
end

local function ShowList(on)
    EnableWindow("playerlist", on)
    EnableWindow("playeractions", on)
    if on then
        UpdateButtons()
    end
end

function UpdatePlayerChoices(current, count, names)
    playerCount = count
    for i = 0, kMaxPlayers - 1 do
        local name = names[i + 1]
        EnableWindow(RowName(i), name ~= nil)
        SetLabel(RowName(i), EscapeName(name or ""))
        SetButtonToggleState(RowName(i), name ~= nil and i == current)
    end
    UpdateButtons()
end

function PlayerRowClicked(i)
    SetButtonToggleState(RowName(i), true)
    UpdateButtons()
end

-- The players changed: the list shows them, and the menu behind greets the current one.
local function PlayersChanged()
    SetPlayerChoices()
    if SetWelcomeName then
        SetWelcomeName()
    end
end

-- A refused name: the reason under the field, which keeps the typing (a click on OK took it).
local function RefuseName(reason)
    SetLabel("nameproblem", GetString(reason))
    SetFocus("nameentry")
end

local function OpenNamePanel(kind, name)
    editing = kind
    SetLabel("nameproblem", "")
    SetLabel("nameentry", name)
    ShowList(false)
    EnableWindow("namepanel", true)
    SetFocus("nameentry")
end

local function CloseNamePanel()
    editing = nil
    EnableWindow("namepanel", false)
    ShowList(true)
end

function NewPlayerClicked()
    if playerCount < kMaxPlayers then
        OpenNamePanel("new", "")
    end
end

function RenamePlayerClicked()
    local i = SelectedRow()
    if i then
        OpenNamePanel(i, GetSelectedPlayerName())
    end
end

function NameOkClicked()
    local name = GetLabel("nameentry")
    if string.find(name, "^ *$") then
        RefuseName("noname")
        return
    end
    if not NameIsValid(name) then
        RefuseName("badname")
        return
    end
    if editing == "new" then
        if IsNameInUse(name) then
            RefuseName("nameinuse")
            return
        end
        CreateNewUser(name)
    elseif editing ~= nil then
        local i = editing
        if name ~= GetSelectedPlayerName() and IsNameInUse(name) then
            RefuseName("nameinuse")
            return
        end
        SetCurrentUser(i)
        EditUserName(i, name)
        ChangeCurrentUserName(name)
        SetCurrentUser(i)
    end
    CloseNamePanel()
    PlayersChanged()
end

-- The question in the small panel, or in the large one when a long name needs more than its
-- three lines.
function DeletePlayerClicked()
    local i = SelectedRow()
    if not i then
        return
    end
    local question = GetString("deleteplayerbody", EscapeName(GetSelectedPlayerName()))
    deleting = "delete"
    if GetTextHeight and GetTextHeight(question, body, 360) > 70 then
        deleting = "deletelong"
    end
    SetLabel(deleting .. "body", question)
    ShowList(false)
    EnableWindow(deleting .. "panel", true)
end

function DeleteAnswered(yes)
    local i = SelectedRow()
    EnableWindow(deleting .. "panel", false)
    if yes and i then
        DeleteUser(i)
    end
    ShowList(true)
    PlayersChanged()
end

function PlayClicked()
    local i = SelectedRow()
    if i then
        SetCurrentUser(i)
        if SetWelcomeName then
            SetWelcomeName()
        end
        CloseWindow("ok")
    end
end

-- The rows start below the board's inner frame (its top edge at y 66) and end above the actions.
local rows = {}
for i = 0, kMaxPlayers - 1 do
    local index = i
    rows[i + 1] = Button { name = RowName(i), type = kRadio, x = 125, y = 72 + 37 * i, graphics = rowgraphics,
        sound = click, command = function() PlayerRowClicked(index) end,
        Text { name = "label", x = 12, y = 0, w = 226, h = 36, flags = kVAlignCenter + kHAlignCenter, font = row,
            label = "#" } }
end

-- The question whether to delete a player, in the small dialog or the large one, centred on the
-- board; its windows are named after the prefix ("deletepanel", "deletebody", "deleteyes", ...).
local function DeletePanel(prefix, large)
    local w, h, image, bodyW, bodyH = 420, 230, "screens/dialog_small", 360, 70
    if large then
        w, h, image, bodyW, bodyH = 460, 340, "screens/dialog_large", 400, 180
    end
    return Window { name = prefix .. "panel", x = 250 - w / 2, y = 265 - h / 2, w = w, h = h,
        Bitmap { name = prefix .. "back", x = 0, y = 0, image = image },
        Text { name = prefix .. "title", x = 20, y = 8, w = w - 40, h = 44, flags = kHAlignCenter + kVAlignCenter,
            font = title, label = "deleteplayertitle" },
        Text { name = prefix .. "body", x = 30, y = 66, w = bodyW, h = bodyH, flags = kHAlignCenter + kVAlignCenter,
            font = body, label = "#" },
        Button { name = prefix .. "yes", x = w / 2 - 165, y = h - 80, graphics = graphics, sound = click,
            command = function() DeleteAnswered(true) end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "yes" } },
        Button { name = prefix .. "no", x = w / 2 + 15, y = h - 80, graphics = graphics, default = true, sound = click,
            command = function() DeleteAnswered(false) end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "no" } },
    }
end

MakeDialog {
    ChoosePlayerWindow { name = "chooseplayer", x = 150, y = 20, w = 500, h = 560,
        Bitmap { name = "playersback", x = 0, y = 0, image = "screens/players_board" },
        Text { name = "playerstitle", x = 20, y = 8, w = 460, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title,
            label = "playerstitle" },
        Window { name = "playerlist", x = 0, y = 0, w = 500, h = 450, BeginGroup(), unpack(rows) },
        Window { name = "playeractions", x = 0, y = 440, w = 500, h = 120,
            Button { name = "newplayer", x = 20, y = 8, graphics = graphics, sound = click,
                command = function() NewPlayerClicked() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "newplayer" } },
            Button { name = "renameplayer", x = 175, y = 8, graphics = graphics, sound = click,
                command = function() RenamePlayerClicked() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label,
                    label = "renameplayer" } },
            Button { name = "deleteplayer", x = 330, y = 8, graphics = graphics, sound = click,
                command = function() DeletePlayerClicked() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label,
                    label = "deleteplayer" } },
            Button { name = "selectplayer", x = 96, y = 60, graphics = graphics, default = true, sound = click,
                command = function() PlayClicked() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label,
                    label = "selectplayer" } },
            Button { name = "closeplayers", x = 254, y = 60, graphics = graphics, sound = click,
                command = function() CloseWindow() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "cancel" } },
        },
        Window { name = "namepanel", x = 40, y = 150, w = 420, h = 230,
            Bitmap { name = "nameback", x = 0, y = 0, image = "screens/dialog_small" },
            Text { name = "nametitle", x = 20, y = 8, w = 380, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "entername" },
            Bitmap { name = "namefield", x = 80, y = 60, image = "screens/entry_field" },
            TextEdit { name = "nameentry", x = 92, y = 64, w = 236, h = 32, length = 20, font = body,
                flags = kVAlignCenter, label = "#" },
            Text { name = "nameproblem", x = 20, y = 104, w = 380, h = 36, flags = kHAlignCenter + kVAlignCenter, font = body, label = "#" },
            Button { name = "nameok", x = 45, y = 150, graphics = graphics, default = true, sound = click,
                command = function() NameOkClicked() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "ok" } },
            Button { name = "namecancel", x = 225, y = 150, graphics = graphics, sound = click,
                command = function() CloseNamePanel() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "cancel" } },
        },
        DeletePanel("delete", false),
        DeletePanel("deletelong", true),
    },
}
EnableWindow("namepanel", false)
EnableWindow("deletepanel", false)
EnableWindow("deletelongpanel", false)
UpdateButtons()
"""


HISCORE = r"""-- The high-score screen: the scores saved on this computer or the server's tables, ten rows a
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
"""

HISCORESUBMIT = r"""-- The submit dialog, run inside the dialog window the high-score screen opens: a name to show, or
-- an account and its password, Remember, and Send. The presets arrive as globals; SwitchModes
-- (the high-score screen's) turns the fields into the sending note, and the window shows an error
-- with its OK.
local title = { "fonts/arial.mvec", 26, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local bad = { "fonts/arial.mvec", 20, { 0.7, 0.2, 0.25, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local toggle = { "screens/toggle_off", "screens/toggle_on", "screens/toggle_off", "screens/toggle_on" }
local click = "audio/sfx/click1.ogg"

function SubmitScoreClicked()
    SubmitToServer(GetLabel("nameedit"), GetLabel("accountedit"), GetLabel("passedit"),
        GetButtonToggleState("remember"))
end

local function Field(name, y, caption, password)
    return Group {
        Text { name = name .. "label", x = 20, y = y, w = 160, h = 40, flags = kHAlignRight + kVAlignCenter,
            font = body, label = caption },
        Bitmap { name = name .. "field", x = 186, y = y, image = "screens/entry_field" },
        TextEdit { name = name, x = 198, y = y + 4, w = 236, h = 32, length = 24, font = body,
            flags = kVAlignCenter, password = password, label = "#" },
    }
end

MakeDialog {
    Window { name = "submitframe", x = 160, y = 100, w = 480, h = 400,
        Bitmap { name = "submitback", x = 0, y = 0, image = "screens/submit_dialog" },
        Text { name = "submittitle", x = 20, y = 8, w = 440, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "submittitle" },
        Window { name = "submitentry", x = 0, y = 60, w = 480, h = 330,
            Text { name = "submitscore", x = 20, y = 8, w = 440, h = 30, flags = kHAlignCenter + kVAlignCenter, font = body, label = "#" },
            Field("nameedit", 46, "submitname", false),
            Field("accountedit", 96, "submitaccount", false),
            Field("passedit", 146, "submitpassword", true),
            Button { name = "remember", type = kToggle, x = 186, y = 196, graphics = toggle, sound = click },
            Text { name = "rememberlabel", x = 230, y = 196, w = 220, h = 36, flags = kVAlignCenter, font = body,
                label = "submitremember" },
            Button { name = "submittoserver", x = 70, y = 250, graphics = graphics, sound = click, default = true,
                command = function() SubmitScoreClicked() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "submitsend" } },
            Button { name = "submitcancel", x = 260, y = 250, graphics = graphics, sound = click,
                command = function() CloseWindow() end,
                Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "cancel" } },
        },
        Text { name = "submitconnect", x = 30, y = 140, w = 420, h = 80, flags = kHAlignCenter + kVAlignCenter, font = body,
            label = "submitconnecting" },
        Text { name = "submiterror", x = 30, y = 100, w = 420, h = 160, flags = kHAlignCenter + kVAlignCenter, font = bad, label = "#" },
        Button { name = "submiterrorok", x = 165, y = 310, graphics = graphics, sound = click,
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "ok" } },
    },
}
SetLabel("nameedit", gNameEdit or "")
SetLabel("accountedit", gAccountEdit or "")
SetLabel("passedit", gPassEdit or "")
SetButtonToggleState("remember", gRemember == true)
SetLabel("submitscore", GetString("submityourscore", tostring(gEligibleScore or 0)))
SetFocus("nameedit")
"""


ARROW_POINTS = {
    "left": [(24, 9), (24, 27), (10, 18)],
    "right": [(12, 9), (12, 27), (26, 18)],
    "up": [(9, 24), (27, 24), (18, 10)],
    "down": [(9, 12), (27, 12), (18, 26)],
}


def arrow(direction, state):
    """A round 36 x 36 button with a triangle: plain, lit under the pointer, or pushed in."""
    c = Canvas(36, 36)
    dy = 1 if state == "pressed" else 0
    if state != "pressed":
        c.ellipse((3, 4, 35, 36), rgba(PALETTE["shadow"], 80))
    top = shade(PALETTE["teal"], 1.35 if state == "hilite" else 1.15)
    bottom = PALETTE["teal_dark"] if state != "pressed" else shade(PALETTE["teal_dark"], 0.8)
    c.gradient_rect((1, 1 + dy, 33, 33 + dy), top, bottom, radius=16)
    c.ellipse((1, 1 + dy, 33, 33 + dy), None, outline=rgba(PALETTE["ink"]), width=2)
    c.polygon([(x - 1, y - 1 + dy) for x, y in ARROW_POINTS[direction]], rgba(PALETTE["cream"]),
              outline=rgba(PALETTE["ink"]), width=1.2)
    return c.image()


STRIPE = tuple((a * 3 + b) // 4 for a, b in zip(PALETTE["cream"], PALETTE["wood_light"]))


def card(w, h):
    """A cream card with a rounded ink rim over a soft shadow; translucent lines drawn on it blend
    into the card rather than leaving see-through gaps."""
    c = Canvas(w, h, blend=True)
    c.rect((6, 8, w, h), rgba(PALETTE["shadow"], 70), radius=20)
    c.gradient_rect((2, 2, w - 6, h - 6), shade(PALETTE["cream"], 1.05), shade(PALETTE["cream"], 0.93), radius=18)
    c.rect((2, 2, w - 6, h - 6), None, radius=18, outline=rgba(PALETTE["ink"]), width=3)
    return c


def hiscore_panel():
    """The table card: a heading band and ten rows in alternating stripes."""
    c = card(420, 430)
    for i in range(10):
        y = 76 + 32 * i
        if i % 2 == 0:
            c.rect((12, y, 402, y + 30), rgba(STRIPE), radius=8)
    c.line([(20, 70), (394, 70)], rgba(PALETTE["wood"], 150), width=2)
    return c.image()


def hiscore_side(h):
    return card(280, h).image()


def hiscore_marker():
    """The paw beside a name that belongs to an account."""
    c = Canvas(22, 22)
    col = rgba(PALETTE["teal_dark"])
    c.ellipse((6, 10, 16, 20), col)
    for x, y in [(4, 7), (8.5, 3.5), (13.5, 3.5), (18, 7)]:
        c.ellipse((x - 2.5, y - 2.5, x + 2.5, y + 2.5), col)
    return c.image()


def hiscore_back():
    """A teal wall with a wooden title band, two trophies and a scatter of faint paw prints."""
    c = Canvas(800, 600)
    c.gradient_rect((0, 0, 800, 600), shade(PALETTE["teal_light"], 1.2), shade(PALETTE["teal"], 0.95))
    c.gradient_rect((0, 0, 800, 92), shade(PALETTE["wood"], 1.1), PALETTE["wood_dark"])
    c.line([(0, 92), (800, 92)], rgba(PALETTE["ink"]), width=3)
    c.gradient_rect((0, 526, 800, 600), shade(PALETTE["wood"], 1.1), PALETTE["wood_dark"])
    c.line([(0, 526), (800, 526)], rgba(PALETTE["ink"]), width=3)
    pic = c.image()
    paw = gen_ui.pawprint()
    for i, (x, y) in enumerate([(470, 460), (505, 430), (548, 466), (590, 440), (700, 470), (742, 444)]):
        pic.alpha_composite(paw if i % 2 else paw.transpose(Image.FLIP_LEFT_RIGHT), (x, y))
    trophy = emoji("\U0001F3C6", 64)
    pic.alpha_composite(trophy, (40, 14))
    pic.alpha_composite(trophy, (696, 14))
    return pic


def hiscore_art():
    save_png("screens/hiscore_back.png", hiscore_back())
    save_png("screens/hiscore_panel.png", hiscore_panel())
    save_png("screens/hiscore_side.png", hiscore_side(340))
    save_png("screens/hiscore_side_small.png", hiscore_side(250))
    save_png("screens/hiscore_marker.png", hiscore_marker())
    for direction in ARROW_POINTS:
        for state in ["normal", "hilite", "pressed"]:
            save_png("screens/arrow_%s_%s.png" % (direction, state), arrow(direction, state))
    save_png("screens/submit_dialog.png", gen_ui.dialog(480, 400))
    write_text("scripts/hiscore.lua", HISCORE)
    write_text("scripts/hiscoresubmit.lua", HISCORESUBMIT)


# The works the game's data is made from, with the licence each comes under (the texts are in
# assets/licenses/): heading, then (what, whose, licence).
CREDITS = [
    ("Fonts", [
        ("Comic Neue", "Craig Rozynski and others", "SIL Open Font License 1.1"),
        ("DejaVu Sans", "Bitstream, DejaVu", "Bitstream Vera Fonts License"),
    ]),
    ("Emoji", [
        ("Noto Color Emoji", "Google Inc.", "SIL Open Font License 1.1, Apache License 2.0"),
    ]),
    ("Tools", [
        ("eSpeak NG", "eSpeak NG contributors", "GNU General Public License 3 or later"),
    ]),
    ("Data", [
        ("Licence texts", "assets/licenses/", "each under the licence it names"),
    ]),
]


def credits_text():
    lines = ["[Furrowdale]", "", "A pet shop game", "", "[Made with]", ""]
    for heading, works in CREDITS:
        lines.append("[%s]" % heading)
        # One centred line a work: the window centres each of its two columns on its own half, so
        # pairs of different lengths would stand ragged.
        for what, whose, licence in works:
            lines.append("%s (%s)" % (what, whose))
            lines.append("  %s  " % licence)
        lines.append("")
    lines.append("Thank you for playing!")
    text = "\n".join(lines) + "\n"
    text.encode("ascii")
    assert "|" not in "".join(licence for _h, works in CREDITS for _w, _o, licence in works)
    return text


CREDITS_SCRIPT = """-- The credits: credits.txt scrolling in a loop over the credits background, the version, and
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
"""


def credits_back():
    """A cream sheet with a frame around the scrolling text, which fades at its top and bottom
    edges under two wooden bands."""
    c = Canvas(800, 600)
    c.gradient_rect((0, 0, 800, 600), shade(PALETTE["cream"], 1.04), shade(PALETTE["wood_light"], 0.95))
    c.rect((80, 40, 720, 520), rgba(PALETTE["cream"], 235), radius=24, outline=rgba(PALETTE["wood_dark"]), width=4)
    return c.image()


SHEET_FOOT = (249, 239, 213)  # the credits sheet's colour where the band lies


def credits_band():
    """The strip at the foot of the credits, in the sheet's colour, that the lines scroll under and
    the version sits on."""
    c = Canvas(600, 30)  # clear of the frame's rim below it
    c.rect((0, 0, 600, 30), rgba(SHEET_FOOT))
    c.line([(40, 2), (560, 2)], rgba(PALETTE["wood"], 120), width=2)
    return c.image()


def main():
    save_png("screens/players_board.png", gen_ui.dialog(*BOARD_SIZE))
    write_text("scripts/chooseplayer.lua", CHOOSEPLAYER)
    hiscore_art()
    save_png("screens/credits_back.png", credits_back())
    save_png("screens/credits_band.png", credits_band())
    write_text("scripts/credits.lua", CREDITS_SCRIPT)
    write_text("credits.txt", credits_text(), ascii_only=True)


if __name__ == "__main__":
    main()
