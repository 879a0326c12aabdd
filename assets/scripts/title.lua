-- The title screen: the shop front with the game's logo and a board with the story, challenge and quit buttons.
local label = { "fonts/arial.mvec", 20, { 1, 1, 1, 1 } }

MakeDialog {
    Bitmap { name = "background", x = 0, y = 0, image = "screens/menu_background" },
    Bitmap { name = "logo", x = 0, y = 11, image = "title/logo" },
    Button { name = "gamemode1", x = 45, y = 343, graphics = { "title/normal", "title/pressed", "title/highlight" },
        sound = "audio/sfx/click1.ogg",
        command = function() RunStoryMode() end,
        Text { name = "label", x = 0, y = 0, w = 210, h = 50, flags = 5, font = label, label = "gamemode1" } },
    Button { name = "challengemain", x = 45, y = 403, graphics = { "title/normal", "title/pressed", "title/highlight" },
        sound = "audio/sfx/click1.ogg",
        command = function() RunChallengeMode(1) end,
        Text { name = "label", x = 0, y = 0, w = 210, h = 50, flags = 5, font = label, label = "challengemain" } },
    Button { name = "quitmain", x = 45, y = 463, graphics = { "title/normal", "title/pressed", "title/highlight" },
        sound = "audio/sfx/click1.ogg",
        command = function() RunQuitPrompt() end,
        Text { name = "label", x = 0, y = 0, w = 210, h = 50, flags = 5, font = label, label = "quitmain" } },
}
