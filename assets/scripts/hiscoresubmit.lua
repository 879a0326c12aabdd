-- Written by tools/assets/gen_screens_other.py (bash tools/assets/make.sh): edit that, not this file.
-- The submit dialog, run inside the dialog window the high-score screen opens: a name to show, or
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
