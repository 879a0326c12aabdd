// The heads-up display over the shop: two boards that slide in while the day runs, the clock
// and weekday, the week, today's takings counting up in a balloon, the day's goal and expert
// goal with rings and stars (or five walk-out tokens in challenge mode), and the pause button.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/restore_task.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "game/core/game_mode.h"
#include "game/core/popup_text.h"

#include <memory>

class ShopWorld;
class TTexture;

class HudBlock {
public:
    // Loads the pictures and text blocks of the mode (the left board differs in challenge mode).
    void Build(bool challenge);
    // One tick: the board and goal slides, weekday, week, cash counter, walk-outs, goal texts.
    void Update(const ShopWorld& world);
    void Draw(const ShopWorld& world);
    // How far down the screen the boards reach over the columns left..right (0 where neither
    // board is, or while they are slid away): what must stay visible is kept below it.
    float BottomOver(float left, float right) const;
    // The pause button's rectangle, fixed on the screen.
    bool IsOnPauseButton(const TPoint& point) const { return mPauseRect.Contains(point); }
    const TRect& GetPauseRect() const { return mPauseRect; }

    // Weekday 0 (Mon) .. 5 (Sat) of the shift's time left; a shift of no length shows Mon.
    static int WeekdayIndex(float timeLeft, float shiftLength);
    static const char* WeekdayName(int index);
    // The clock hand's turn in radians; up (0) for a shift of no length.
    static float ClockHandAngle(float timeLeft, float shiftLength);
    // Rings (0..3) of the way to the goal and stars (0..2) of the way on to the expert goal; a
    // goal of 0 or less has no rings, an expert goal not above the goal no stars.
    static int GoalRings(int earnings, int goal);
    static int ExpertStars(int earnings, int goal, int expertGoal);
    // Sets the block to the largest font size, down from 24, at which the goal's amount stands
    // inside the goal's circle; answers that size.
    static int FitGoalText(TTextBlock& block, const TString& text);
    static constexpr int kGoalTextX = 673, kGoalTextY = 47;

    int GetDisplayedCash() const { return mDisplayedCash; }
    int GetWeekday() const { return mWeekday; }
    float GetWalkOutValue() const { return mWalkOutValue; }
    float GetSlide() const { return mSlide; }
    float GetGoalSwitch() const { return mGoalSwitch; }
    const TString& GetCashText() const { return mCashText; }
    const TString& GetTargetText() const { return mTargetText; }
    const TString& GetTargetLabel() const { return mTargetLabel; }

private:
    enum Picture {
        kLeftBoard,
        kRightBoard,
        kClosed,
        kClock,
        kClockHand,
        kShiny,
        kCashBalloon,
        kGoal,
        kExpert,
        kRing1,
        kRing2,
        kRing3,
        kStar1,
        kStar2,
        kPauseUp,
        kPauseDown,
        kPauseHilite,
        kPictureCount
    };
    enum Text {
        kWeekdayText,
        kWeekText,
        kTimeLabel,
        kCash24,
        kCash18,
        kCashLabel,
        kTarget,
        kTargetLabelText,
        kTextCount
    };

    void Place(Text text, int x, int y, const TString& content);
    void DrawPicture(Picture picture, const TVec2& at, const TVec2& offset, float scale = 1.0f, float angle = 0.0f);
    void DrawText(Text text, const TVec2& offset);
    void UpdateCash(int earnings, bool refresh);
    void UpdateGoalText(const ShopWorld& world, bool met);

    std::shared_ptr<TTexture> mPictures[kPictureCount];
    TextBlockPtr mTexts[kTextCount];
    TRect mRects[kTextCount];
    int mDisplayedCash = 0;
    int mCashOutline = -1;
    TString mCashText;
    int mWeekday = -1;
    int mShownWeek = -1;
    float mWalkOutValue = float(kChallengeWalkOutLimit);
    TRect mPauseRect;
    float mSlide = 0;       // the boards' slide timer, 0 hidden .. 1 shown
    float mGoalSwitch = 0;  // 0 goal shown .. 1 expert shown
    int mShownGoalMet = -1;
    int mShownTarget = -1;
    TString mTargetText;
    TString mTargetLabel;
};

// Renders the world's text textures again once the display device is back.
using FRDTextureRefresh = TRestoreTask;
