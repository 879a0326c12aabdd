-- The demonstration screen's windows: every kind of control the window system offers.
local font = { "__DEFAULT", 18, { 1, 1, 1, 1 } }
local dark = { "__DEFAULT", 16, { 0.1, 0.1, 0.15, 1 } }
local pushGraphics = { "images/ui/button_idle", "images/ui/button_pressed", "images/ui/button_hover" }
local checkGraphics = { "images/ui/check_off", "images/ui/check_on", "images/ui/check_off_hover", "images/ui/check_on_hover" }
local radioGraphics = { "images/ui/radio_off", "images/ui/radio_on", "images/ui/radio_off_hover", "images/ui/radio_on_hover" }
local pushes = 0

local function PushButton(t)
    t.graphics = pushGraphics
    table.insert(t, Text { name = "label", x = 0, y = 0, w = 160, h = 40, label = t.caption, flags = kHAlignCenter + kVAlignCenter, font = font })
    return Button(t)
end

MakeDialog {
    Bitmap { name = "background", image = "images/ui/background" },
    -- Gold sparkles follow the mouse over the background, beneath the controls.
    Sparkles { name = "sparkles", x = 0, y = 0, w = 800, h = 600 },
    Text { name = "title", x = 40, y = 20, w = 720, h = 40, label = "#Tanglewood window system", font = { "__DEFAULT", 28, { 1, 0.9, 0.5, 1 } } },
    Text { name = "status", x = 40, y = 60, w = 720, h = 24, label = "#Welcome! Every control of the window system is here.", font = font },
    Text { name = "lastbutton", x = 40, y = 84, w = 720, h = 24, label = "#Last button: none", font = font },

    PushButton { name = "push", x = 40, y = 120, caption = "#Push me",
        command = function()
            pushes = pushes + 1
            SetLabel("status", "Pushed " .. pushes .. " times")
        end },
    Text { name = "link", x = 220, y = 128, w = 360, h = 24, font = font,
        label = "#Or follow <a id=\"push\" color=\"ffe080\"><u>this link</u></a> to press it" },

    Button { name = "toggle", type = kToggle, x = 40, y = 180, graphics = checkGraphics },
    Text { name = "togglelabel", x = 72, y = 180, w = 200, h = 24, label = "#Sound on", font = font },

    BeginGroup(),
    Button { name = "small", type = kRadio, x = 40, y = 220, graphics = radioGraphics, on = true },
    Button { name = "medium", type = kRadio, x = 40, y = 250, graphics = radioGraphics },
    Button { name = "large", type = kRadio, x = 40, y = 280, graphics = radioGraphics },
    Text { name = "smalllabel", x = 72, y = 220, w = 150, h = 24, label = "#Small shop", font = font },
    Text { name = "mediumlabel", x = 72, y = 250, w = 150, h = 24, label = "#Medium shop", font = font },
    Text { name = "largelabel", x = 72, y = 280, w = 150, h = 24, label = "#Large shop", font = font },

    Text { name = "namelabel", x = 300, y = 180, w = 120, h = 24, label = "#Name:", font = font },
    Bitmap { name = "namebox", x = 420, y = 176, image = "images/ui/button_idle", alpha = true },
    TextEdit { name = "playername", x = 428, y = 184, w = 150, h = 24, length = 16, font = font },
    Text { name = "passlabel", x = 300, y = 230, w = 120, h = 24, label = "#Password:", font = font },
    Bitmap { name = "passbox", x = 420, y = 226, image = "images/ui/button_idle", alpha = true },
    TextEdit { name = "password", x = 428, y = 234, w = 150, h = 24, length = 12, password = true, font = font },
    Text { name = "typed", x = 300, y = 270, w = 400, h = 24, label = "#Name: ", font = font },

    Bitmap { name = "picture", x = 620, y = 120, image = "images/ui/picture" },

    Slider { name = "volume", x = 300, y = 320, w = 300, h = 28, railtop = "images/ui/rail_top",
        railmid = "images/ui/rail_mid", railbot = "images/ui/rail_bot", sliderimage = "images/ui/thumb",
        sliderrollimage = "images/ui/thumb_hover" },
    Text { name = "sliderinfo", x = 300, y = 352, w = 460, h = 24, label = "#Drag the slider", font = font },

    PushButton { name = "dialog", x = 40, y = 420, caption = "#Ask me",
        command = function()
            local answer = DoModal("scripts/demo_dialog.lua")
            SetLabel("answer", "Dialog answered: " .. tostring(answer))
        end },
    Text { name = "answer", x = 220, y = 428, w = 400, h = 24, label = "#No answer yet", font = font },

    PushButton { name = "ok", x = 40, y = 480, caption = "#OK (Enter)", default = true,
        command = function() SetLabel("status", "The default button answered Enter") end },
    PushButton { name = "quit", x = 600, y = 530, caption = "#Quit",
        command = function() PostMessage(CreateNamedMessage(kQuitNow, "quit")) end },
}
