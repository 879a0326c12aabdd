// The 52-week calendar of story mode: a cell per week (13 columns by 4 season rows) marked failed,
// passed, expert or current, with the week's best earnings under passed and expert marks, or a
// "?" for a week whose result is not known. A
// refresh draws the marks in again one cell at a time, with pen sounds and a sparkle for a week
// whose best grew to a goal. The shop world owns it; the progress screen ticks, draws and
// hit-tests it on its start-of-week page.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/vec.h"
#include "game/core/popup_text.h"
#include "game/core/sparkle_burst.h"
#include "game/core/story_weeks.h"
#include "platform/random/crt_random.h"

#include <array>
#include <memory>

class ShopWorld;
class TSound;
class TTexture;

// Cell states.
constexpr int kCellIdle = 0;
constexpr int kCellFailed = 1;
constexpr int kCellPassed = 2;
constexpr int kCellExpert = 3;
constexpr int kCellCurrent = 4;

// The mark frame a state shows at animation value a: counts down to the last frame as a reaches
// 0, always inside the state's frames. -1 for the idle state.
int CalendarFrameIndex(int state, float a);

struct CalendarCell {
    CalendarCell();
    void SetNumber(int n);
    // The text shown where the number stands, centred on the cell and kept inside it: in the
    // board's face at its size where that fits, else in the narrow face at the largest size that does.
    void SetLabel(const TString& text);
    void SetState(int kind);
    void Draw() const;

    int mNumber = 0;
    TextBlockPtr mNumberText;
    TRect mNumberRect;
    bool mVisible = false;
    bool mNumberShown = false;
    bool mSettled = true;
    int mState = kCellIdle;
    float mAnimation = 0.0f;
    std::shared_ptr<TTexture> mMark;
    int mFrame = -1;  // the index of the mark among its state's frames
    TVec2 mPosition;
    float mScale = 1.0f;
};

class TCalendar {
public:
    TCalendar();
    virtual ~TCalendar();
    TCalendar(const TCalendar&) = delete;
    TCalendar& operator=(const TCalendar&) = delete;

    // Pictures, sounds and places from the world, then the cells as the world stands; nothing
    // animates until the next refresh.
    void Load(ShopWorld& world);
    // Every cell again from the world's week, the week reached and the best earnings; the
    // drawing-in starts at the next update.
    void Refresh();
    // One 20 ms step of the drawing-in and the sparkles; true to keep running.
    virtual bool Update();
    virtual void Draw();
    // The cell under a point of the progress board, -1 for none or a week not yet reachable.
    int HitTest(const TPoint& point);

    const CalendarCell& GetCell(int index) const { return mCells[size_t(index)]; }
    int GetCursor() const { return mCursor; }
    int GetHovered() const { return mHovered; }
    bool AreSparklesActive() const { return mSparkles.IsRunning(); }
    const TRect& GetCellRect(int index) const { return mCellRects[size_t(index)]; }
    // The frame pictures of a state, in order (tests compare the shown mark against them).
    const std::shared_ptr<TTexture>& GetFrame(int state, int index) const;
    int GetScribbleCount() const { return mScribbles; }
    int GetChimeCount() const { return mChimes; }

private:
    void AnimateCell(int index);
    void PlayScribble();
    void StartSparkles(const CalendarCell& cell);

    ShopWorld* mWorld = nullptr;
    std::shared_ptr<TTexture> mCircle[4];
    std::shared_ptr<TTexture> mStar[6];
    std::shared_ptr<TTexture> mCheckmark[3];
    std::shared_ptr<TTexture> mFailed[5];
    std::shared_ptr<TSound> mPenSounds[3];
    std::shared_ptr<TSound> mChime;
    int mScribbleCooldown = 0;
    std::shared_ptr<TTexture> mHighlight;
    TVec2 mOrigin;
    TVec2 mStep;
    SparkleBurst mSparkles;
    std::array<CalendarCell, kWeekCount> mCells;
    std::array<TRect, kWeekCount> mCellRects;
    TRect mSeasonRects[4];
    int mCursor = -1;
    int mHovered = -1;
    // The pen sound is picked from a sequence of its own: the world's replays stay exact.
    tw::platform::RandGenerator mPenRandom;
    int mScribbles = 0;  // pen sounds started, and chimes played (for the tests)
    int mChimes = 0;
};
