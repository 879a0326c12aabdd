-- Written by tools/assets/gen_menus.py (bash tools/assets/make.sh): edit that, not this file.
-- The options dialog: full screen, mute and smooth scrolling toggles and the two volume
-- sliders. OK stores the volumes; closing without it puts the stored ones back.
local title = { "fonts/arial.mvec", 26, { 1, 1, 1, 1 } }
local body = { "fonts/arial.mvec", 20, { 0.24, 0.16, 0.1, 1 } }
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }
local toggle = { "screens/toggle_off", "screens/toggle_on", "screens/toggle_off", "screens/toggle_on" }
local graphics = { "screens/button_normal", "screens/button_pressed", "screens/button_hilite" }
local click = "audio/sfx/click1.ogg"

-- The click has switched the toggle already; a display that did not switch puts it back.
function OptionsFullScreenClicked()
    if not ToggleFullScreen() then
        SetButtonToggleState("fullscreen", not GetButtonToggleState("fullscreen"))
    end
end

MakeDialog {
    OptionsWindow { name = "options", x = 170, y = 130, w = 460, h = 340,
        Bitmap { name = "optionsback", x = 0, y = 0, image = "screens/dialog_large" },
        Text { name = "optionstitle", x = 20, y = 8, w = 420, h = 44, flags = kHAlignCenter + kVAlignCenter, font = title, label = "optionstitle" },
        Button { name = "fullscreen", type = kToggle, x = 50, y = 70, graphics = toggle, sound = click,
            command = function() OptionsFullScreenClicked() end },
        Text { name = "fullscreenlabel", x = 100, y = 72, w = 300, h = 32, flags = kVAlignCenter, font = body,
            label = "fullscreen" },
        Button { name = "mutebox", type = kToggle, x = 50, y = 112, graphics = toggle, sound = click,
            command = function() ToggleSoundMute() end },
        Text { name = "mutelabel", x = 100, y = 114, w = 300, h = 32, flags = kVAlignCenter, font = body,
            label = "mute" },
        Button { name = "scrollbox", type = kToggle, x = 50, y = 154, graphics = toggle, sound = click,
            command = function() ToggleSmoothScroll() end },
        Text { name = "scrolllabel", x = 100, y = 156, w = 300, h = 32, flags = kVAlignCenter, font = body,
            label = "smoothscroll" },
        Text { name = "sfxlabel", x = 50, y = 198, w = 150, h = 28, flags = kVAlignCenter, font = body,
            label = "sfxvolume" },
        Slider { name = "sfxlevelslider", x = 205, y = 200, w = 220, h = 32, railmid = "screens/slider_rail",
            sliderimage = "screens/slider_thumb" },
        Text { name = "musiclabel", x = 50, y = 236, w = 150, h = 28, flags = kVAlignCenter, font = body,
            label = "musicvolume" },
        Slider { name = "musiclevelslider", x = 205, y = 238, w = 220, h = 32, railmid = "screens/slider_rail",
            sliderimage = "screens/slider_thumb" },
        Button { name = "ok", x = 60, y = 282, graphics = graphics, default = true, sound = click,
            command = function()
                if SaveVolumes then
                    SaveVolumes()
                end
                CloseWindow()
            end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "ok" } },
        Button { name = "cancel", x = 250, y = 282, graphics = graphics, sound = click,
            command = function() CloseWindow() end,
            Text { name = "label", x = 0, y = 0, w = 150, h = 46, flags = kHAlignCenter + kVAlignCenter, font = label, label = "cancel" } },
    },
}
