-- Written by tools/assets/gen_screens_other.py (bash tools/assets/make.sh): edit that, not this file.
-- The player list: ten player rows (one radio group, "button0".."button9"), New, Rename, Delete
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
