-- Run when the player closes the game's window: the same prompt as the quit button's, handed
-- to the waiting main script so that it can open its dialog here.
RunQuitPrompt()
