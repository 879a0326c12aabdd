// Plays a Flash movie over the game where a player exists. Linux has none: Play reports false
// with the drawn cursor as it was, and scripts carry on without the movie.
#pragma once
#include "engine/core/string.h"

class TFlashPlayer {
public:
    explicit TFlashPlayer(const char* movie);
    ~TFlashPlayer();
    TFlashPlayer(const TFlashPlayer&) = delete;
    TFlashPlayer& operator=(const TFlashPlayer&) = delete;

    bool Play(bool loop, bool textVariables, bool interactive);
    bool IsPlaying() const { return mPlaying; }
    void Stop();

private:
    TString mMovie;
    bool mSavedDrawnCursor = true;
    bool mPlaying = false;
};
