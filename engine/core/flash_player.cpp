// The Flash movie host, which on this platform has no player: every movie fails to start.
#include "engine/core/flash_player.h"

#include "engine/core/application.h"
#include "engine/core/platform_shell.h"

namespace {

bool DrawnCursorShown() {
    TApplication* application = TApplication::Get();
    return !application || application->GetShell()->IsDrawnCursorShown();
}

void ShowDrawnCursor(bool shown) {
    if (TApplication* application = TApplication::Get())
        application->ShowDrawnCursor(shown);
}

}  // namespace

TFlashPlayer::TFlashPlayer(const char* movie) : mMovie(movie ? movie : ""), mSavedDrawnCursor(DrawnCursorShown()) {}

TFlashPlayer::~TFlashPlayer() { Stop(); }

bool TFlashPlayer::Play(bool, bool, bool) {
    const bool wasShown = DrawnCursorShown();
    ShowDrawnCursor(false);
    // No movie player on this platform: nothing starts, the cursor is as it was.
    ShowDrawnCursor(wasShown);
    return false;
}

void TFlashPlayer::Stop() {
    mPlaying = false;
    ShowDrawnCursor(mSavedDrawnCursor);
}
