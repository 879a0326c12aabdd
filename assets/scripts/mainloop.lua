-- The game's main script, run once at start-up. It defines the functions the screens' buttons
-- call and returns the main function, which keeps the first screen open for as long as the
-- game runs: leaving to the main menu pops every screen, and the loop opens it again.

-- Asks whether to leave the game; yes quits. A close request while the prompt shows asks
-- nothing more.
function RunQuitPrompt()
    if gQuitPromptOpen then
        return
    end
    gQuitPromptOpen = true
    local answer = DoModal("scripts/quitdialog.lua")
    gQuitPromptOpen = nil
    if answer == "yes" then
        PostMessage(CreateNamedMessage(kQuitNow, "quit"))
    end
end

return function()
    while true do
        DoMainWindow("scripts/title.lua")
    end
end
