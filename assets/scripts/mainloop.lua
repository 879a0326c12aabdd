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

-- Opens the play screen over the menu until the game leaves it.
local function RunPlayScreen(loadSaved)
    gLoadSaved = loadSaved
    DoModal("scripts/play.lua")
    gLoadSaved = nil
end

-- A story game: the saved one when the player has one, else a new one. A story is played by a
-- player: with none the player list opens first, and closing it without one starts nothing.
function RunStoryMode()
    SetCurrentGameMode(kGameModeStory)
    if GetNumUsers() == 0 then
        DoModal("scripts/chooseplayer.lua")
        if GetNumUsers() == 0 then
            return
        end
    end
    -- A story that would not be saved is said before it starts.
    local warning = StoryWarning and StoryWarning()
    if warning then
        DisplayDialog { 'scripts/ok.lua', title = 'storynotsaved', body = warning }
    end
    local saved = SaveExists and SaveExists() and "yes" or "no"
    RunPlayScreen(saved)
end

-- Tells the player what became of their saved data (a save that failed, files that could not be
-- read). The main loop calls it for each notice in turn, never while one shows.
function ShowNotice(title, body)
    gNoticeOpen = true
    DisplayDialog { 'scripts/ok.lua', title = title, body = body }
    gNoticeOpen = nil
end

-- A dialog whose script is missing or damaged could not be shown. The board between weeks is
-- told to the player: without it the story cannot go on, and play ends on the title screen.
function DialogNotShown(script)
    if script == "scripts/progress.lua" then
        -- "#": the text as it stands, not a label.
        local body = "#" .. GetString("boarddamagedbody", "assets/" .. script)
        DisplayDialog { 'scripts/ok.lua', title = 'filedamaged', body = body }
    end
end

-- A challenge: the shop reads the mode when it is built, so a challenge mode is set first; the
-- difficulty panels then set the level.
function RunChallengeMode()
    SetCurrentGameMode(kGameModeChallengeEasy)
    RunPlayScreen("no")
end

return function()
    while true do
        DoMainWindow("scripts/title.lua")
    end
end
