-- The demonstration screen of the window system: built as its own modal window, then driven by
-- the messages its controls send until Quit is pressed.
return function()
    local id = PushModal("demo")
    ReadFile("scripts/demo_screen.lua")
    DoFitToChildren()
    SetFocus("playername")
    local changes = 0
    while true do
        local m = WaitForMessage()
        if m then
            if m.type == 9 then
                changes = changes + 1
                SetLabel("sliderinfo", "Slider moved (" .. changes .. " changes)")
            elseif m.type == 10 then
                SetLabel("sliderinfo", "Slider released after " .. changes .. " changes")
            elseif m.type == 11 then
                SetLabel("sliderinfo", "Pressed the rail before the thumb")
            elseif m.type == 12 then
                SetLabel("sliderinfo", "Pressed the rail after the thumb")
            elseif m.type == kButtonPress then
                SetLabel("lastbutton", "Last button: " .. m.name)
                if m.name == "toggle" then
                    -- The press message comes after the toggle changed.
                    SetLabel("status", "Sound is " .. (GetButtonToggleState("toggle") and "on" or "off"))
                end
            elseif m.type == kDefaultAction then
                SetLabel("status", "Enter with nothing to press")
            elseif m.type == 7 then
                SetLabel("typed", "Name: " .. GetLabel("playername"))
            end
        end
    end
end
