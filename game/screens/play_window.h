// The play window: the window in which a day of the shop is played. It holds the shop world,
// advances it in fixed 0.02 s steps from a 20 ms task, hands it the mouse, draws it, gives the
// scripts the game's Lua functions and watches for the end of the day and of the game.
#pragma once
#include "engine/core/clock.h"
#include "engine/core/string.h"
#include "engine/ui/window.h"
#include "game/core/shop_world.h"

#include <cstdint>

struct lua_State;

class TGame : public TWindow {
public:
    TGame();
    ~TGame() override;

    // The factory of "GameWindow": none while a world already lives (it would take over the
    // world's global and leave it null when it closes).
    static TWindow* Create();
    static TWindowFactory GetFactory() { return &TGame::Create; }

    const char* GetClassName() const override { return "TGame"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    bool OnTick() override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseButton(const TPoint* point, int code) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;
    bool OnMouseLeave() override { return true; }
    bool OnKeyDown(uint8_t key, int modifiers) override;

    // The Lua functions.
    void SendGameMessage(TString message);
    void StopMusic() { mWorld.StopMusic(); }
    void PauseMusic() { mWorld.PauseMusic(); }
    void ResumeMusic() { mWorld.ResumeMusic(); }
    void PlayGameMusic() { mWorld.PlaySeasonMusic(); }
    void SetRetryFlag() { mWorld.mRetry = true; }
    void SkipTutorial();
    void PrepareNextWeek();
    void ShowIntros() { mIntros = true; }
    void ReplayLevel();
    void ForceShoppingClose() { mWorld.mCloseShopping = true; }

    // The day's result dialog, and the score and medals added to the local score list.
    void ShowWeekResult();
    void LogScore();
    // A finished story day's statistics to the usage log, when it records.
    void LogDayMetrics();

    ShopWorld& GetWorld() { return mWorld; }
    bool IsQuitRequested() const { return mQuitRequested; }
    bool GetSkipEnd() const { return mSkipEnd; }
    bool GetIntros() const { return mIntros; }

private:
    void LeaveGame();
    void PlaceSkipTutorialButton(bool shown);
    void SetNormalCursor();
    void PlayEndSound();
    // The shop, once it has a week, paints the whole window: the windows under it are not drawn.
    void UpdateCovering();
    // The usage log follows the world's play state into the tutorial and back.
    void NoteSection(int playStateBefore);

    bool mSkipEnd = true;
    bool mIntros = false;
    bool mTutorial = false;
    bool mQuitRequested = false;
    bool mIntroComic = false;
    ShopWorld mWorld;
    int mTickCount = 0;
    TClock mClock;
    uint32_t mLastClock = 0;
    lua_State* mScript = nullptr;  // where the Lua functions were registered
};
