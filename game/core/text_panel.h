// The interim main's text panel: a few lines showing what the text layer can do, drawn each frame
// until the game's screens exist.
#pragma once

class TTextBlock;

class TTextPanel {
public:
    TTextPanel();
    ~TTextPanel();
    TTextPanel(const TTextPanel&) = delete;
    TTextPanel& operator=(const TTextPanel&) = delete;
    // Inside a frame: draws the panel below the statistics overlay's corner.
    void Draw();

private:
    TTextBlock* mBlock = nullptr;
};

// One frame of the interim main, at most one every 16 ms: a black screen with the panel.
void DrawInterimFrame(TTextPanel& panel, unsigned now, unsigned* lastFrame);
