-- Written by tools/assets/gen_menus.py (bash tools/assets/make.sh): edit that, not this file.
-- A comic of 3 panels: each click on the comic shows the next one; the last click closes it.
local panels = { "comics/comic_summer1", "comics/comic_summer2", "comics/comic_summer3" }
local captions = { "comicsummer1", "comicsummer2", "comicsummer3" }
local caption = { "fonts/kidprint.mvec", 28, { 0.23, 0.16, 0.15, 1 } }
local prompt = { "fonts/arial.mvec", 18, { 0.5, 0.4, 0.35, 1 } }
local shown = 1

function AdvanceScreen()
    shown = shown + 1
    if shown > table.getn(panels) then
        AdvanceScreen = nil
        CloseWindow()
        return
    end
    SetBitmap("comicpanel", panels[shown])
    SetLabel("comiccaption", GetString(captions[shown]))
end

MakeDialog {
    Window { name = "comicframe", x = 0, y = 0, w = 800, h = 600,
        Bitmap { name = "comicback", x = 0, y = 0, image = "comics/comic_back" },
        Bitmap { name = "comicpanel", x = 80, y = 30, image = panels[1] },
        Text { name = "comiccaption", x = 60, y = 462, w = 680, h = 80, flags = kHAlignCenter + kVAlignCenter, font = caption,
            label = captions[1] },
        Text { name = "comicprompt", x = 200, y = 548, w = 400, h = 30, flags = kHAlignCenter + kVAlignCenter, font = prompt,
            label = "comicclick" },
        TComicWindow { name = "comic", x = 0, y = 0, w = 800, h = 600 },
    },
}
