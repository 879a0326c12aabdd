// The HUD: its pictures and texts, their per-tick update and their drawing.
#include "game/core/hud_block.h"

#include "engine/graphics/texture.h"
#include "game/core/game_font.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Shows the shop's state as two boards that slide in from the sides, with texts that are laid out
// only when their content changes. Build loads the pictures and resets the remembered values, so
// it must come before Update and Draw. Update moves the animation on by one step and refreshes the
// texts; Draw places everything from mSlide and mGoalSwitch, which run from 0 to 1 in about twenty
// steps of this size.
constexpr float kSlideStep = 0.05f;
constexpr float kSlideDuration = 1.0f;
const TVec4 kHudColour(0.2f, 0.2f, 1.0f, 1.0f);

// Indexed by Picture, so the order must match that enum. The ring and star pictures must stay in
// rising order, since Draw reaches them by adding a count to kRing1 or kStar1.
const char* const kPictureNames[] = {"gui/guiboard_left.png", "gui/guiboard_right.png", "images/closed.png",
                                     "gui/clock.png",         "gui/clockhand.png",      "particles/shiny.png",
                                     "gui/cashballoon.png",   "gui/goal.png",           "gui/expert.png",
                                     "gui/goal_1_ring.png",   "gui/goal_2_rings.png",   "gui/goal_3_rings.png",
                                     "gui/expert_1_star.png", "gui/expert_2_stars.png", "gui/pause_up.png",
                                     "gui/pause_down.png",    "gui/pause_hilite.png"};
// Indexed by Text, as mTexts and mRects are. The cash amount has two entries, one for each size
// Draw can choose.
const int kTextSizes[] = {16, 20, 18, 24, 18, 18, 24, 18};
// The goal's circle holds an amount this wide across the rows its text takes ("$5500" at 24
// would stand on the rim); smaller sizes are tried down to the smallest.
constexpr int kGoalTextWidth = 42;
constexpr int kLargestGoalSize = 24, kSmallestGoalSize = 12;

// The position between start and end after `elapsed` of a slide of `duration`, clamped.
TVec2 LerpPosition(const TVec2& start, const TVec2& end, float elapsed, float duration) {
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    return TVec2(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t);
}

// Steps from the current value, so a slide that is reversed half-way turns back without a jump.
float StepToward(float value, bool up) {
    return std::clamp(value + (up ? kSlideStep : -kSlideStep), 0.0f, kSlideDuration);
}

// Centres of the elements in the 800x600 frame.
const TVec2 kLeftBoardAt(91.0f, 53.5f), kClockAt(144.5f, 39.0f), kClosedAt(90.0f, 35.0f), kPauseAt(39.0f, 51.0f),
    kPauseDownAt(41.0f, 53.0f), kRightBoardAt(709.0f, 53.5f), kBalloonAt(746.0f, 44.0f), kGoalIconAt(674.0f, 44.0f);

}  // namespace

int HudBlock::WeekdayIndex(float timeLeft, float shiftLength) {
    // Written as a negated comparison so that a NaN length is caught as well as zero or a negative
    // one.
    if (!(shiftLength > 0.0f))
        return 0;
    const float sixths = 6.0f * timeLeft / shiftLength;
    if (!(sixths > -6.0f))  // past the end: the last day
        return 5;
    // Counts the sixths of the shift still left. With a shift of 600, 600 left gives 0 (Mon), 450
    // left is 4.5 sixths and gives 1 (Tues), and 0 left gives 5 (Sat). The cap at 6 comes before
    // the cast, so a huge time left cannot overflow the int.
    return std::max(0, 5 - int(std::min(sixths, 6.0f)));
}

const char* HudBlock::WeekdayName(int index) {
    static const char* const names[] = {"Mon", "Tues", "Wed", "Thur", "Fri"};
    return index >= 0 && index < 5 ? names[index] : "Sat";
}

// One full turn over the shift, in radians: with 450 of 600 left the hand has made a quarter turn.
float HudBlock::ClockHandAngle(float timeLeft, float shiftLength) {
    if (!(shiftLength > 0.0f))
        return 0.0f;
    return (shiftLength - timeLeft) / shiftLength * 2.0f * std::numbers::pi_v<float>;
}

// Quarters of the goal have to be passed, not just reached: for a goal of 400, earnings of 100
// show no ring, 101 one, 201 two and 301 three.
int HudBlock::GoalRings(int earnings, int goal) {
    if (goal <= 0)
        return 0;
    const float progress = float(earnings) / float(goal);
    return progress > 0.75f ? 3 : progress > 0.5f ? 2 : progress > 0.25f ? 1 : 0;
}

// Leaves the block set to the size it returns. At the smallest size the text is accepted even if
// it is still too wide, which ends the loop.
int HudBlock::FitGoalText(TTextBlock& block, const TString& text) {
    block.SetText(text);
    int size = kLargestGoalSize;
    for (;; --size) {
        block.SetFontSize(size);
        TRect measured;
        block.Measure(&measured, 1.0f);
        if (measured.Width() <= kGoalTextWidth || size == kSmallestGoalSize)
            return size;
    }
}

// Measures only the stretch between the two goals. With goals of 400 and 600, earnings of 500 give
// no star, 501 to 600 one, and 601 two; below the first goal the progress is negative and gives
// none.
int HudBlock::ExpertStars(int earnings, int goal, int expertGoal) {
    if (expertGoal <= goal)
        return 0;
    const float progress = float(earnings - goal) / float(expertGoal - goal);
    return progress > 1.0f ? 2 : progress > 0.5f ? 1 : 0;
}

void HudBlock::Build(bool challenge) {
    for (int i = 0; i < kPictureCount; ++i) {
        const char* name = i == kLeftBoard && challenge ? "gui/guiboard_left_c.png" : kPictureNames[i];
        mPictures[i] = TTexture::Get(TString(name));
    }
    for (int i = 0; i < kTextCount; ++i)
        mTexts[i].reset(TTextBlock::Create(TString(), 200, 200, 0, TString(kGameFont), kTextSizes[i], kHudColour));
    // No weekday or goal flag is ever -1, so the first Update finds a difference and lays those
    // texts out.
    mWeekday = -1;
    mShownWeek = -1;
    mShownGoalMet = -1;
    mShownTarget = -1;
    mCashOutline = -1;
    mDisplayedCash = 0;
    mWalkOutValue = float(kChallengeWalkOutLimit);
    Place(kTimeLabel, 143, 71, LabelText("time"));
    Place(kCashLabel, 746, 84, LabelText("cash"));
    UpdateCash(0, true);

    // A missing picture counts as 0 by 0, which leaves an empty button rectangle.
    const int w = mPictures[kPauseUp] ? mPictures[kPauseUp]->GetWidth() : 0;
    const int h = mPictures[kPauseUp] ? mPictures[kPauseUp]->GetHeight() : 0;
    const int left = int(kPauseAt.x) - w / 2, top = int(kPauseAt.y) - h / 2;
    mPauseRect = TRect(left, top, left + w, top + h);
}

// The lowest edge, in frame pixels, of the boards that overlap the span from left to right at
// their current slide; 0 when neither does. The hidden offsets must match those in Draw, or the
// answer parts from what is on screen.
float HudBlock::BottomOver(float left, float right) const {
    float bottom = 0.0f;
    const struct {
        Picture picture;
        TVec2 at, hidden;
    } boards[] = {{kLeftBoard, kLeftBoardAt, TVec2(-400.0f, 0.0f)}, {kRightBoard, kRightBoardAt, TVec2(400.0f, 0.0f)}};
    for (const auto& board : boards) {
        const std::shared_ptr<TTexture>& picture = mPictures[board.picture];
        if (!picture)
            continue;
        const TVec2 at = board.at + LerpPosition(board.hidden, TVec2(0.0f, 0.0f), mSlide, kSlideDuration);
        const float halfWidth = float(picture->GetWidth()) * 0.5f, halfHeight = float(picture->GetHeight()) * 0.5f;
        // Strict comparisons: a board that merely touches the span does not count.
        if (at.x - halfWidth < right && at.x + halfWidth > left)
            bottom = std::max(bottom, at.y + halfHeight);
    }
    return bottom;
}

void HudBlock::Place(Text text, int x, int y, const TString& content) {
    if (mTexts[text])
        PlaceTextRect(*mTexts[text], mRects[text], x, y, content, PlaceAlign::kCentre, PlaceAlign::kCentre);
}

void HudBlock::UpdateCash(int earnings, bool refresh) {
    // Taken before the step below, so the outline still shows on the tick that reaches the amount
    // and goes on the next one.
    const int gap = std::abs(mDisplayedCash - earnings);
    const int outline = gap == 0 ? 0 : gap < 10 ? 1 : gap < 100 ? 2 : gap < 1000 ? 3 : gap < 10000 ? 4 : 5;
    const int before = mDisplayedCash;
    if (mDisplayedCash < earnings) {
        // The largest step that does not overshoot. From 0 to 12345 it takes one step of 10000, 23
        // of 100 and 45 of 1.
        mDisplayedCash += mDisplayedCash + 10000 <= earnings ? 10000 : mDisplayedCash + 100 <= earnings ? 100 : 1;
    } else if (mDisplayedCash > earnings) {
        mDisplayedCash -= mDisplayedCash - 10000 >= earnings ? 10000 : mDisplayedCash - 100 >= earnings ? 100 : 1;
    }
    // Laid out again only when what it shows changed: an idle HUD costs no text layout.
    if (!refresh && before == mDisplayedCash && outline == mCashOutline)
        return;
    mCashOutline = outline;
    mCashText = TString::Format("$%d", mDisplayedCash);
    if (outline > 0)
        mCashText = TString::Format("<outline color='00ff00' size=%d>%s</outline>", outline, mCashText.CStr());
    // Both sizes are laid out, so Draw can switch between them without any layout of its own.
    Place(kCash24, 745, 51, mCashText);
    Place(kCash18, 745, 51, mCashText);
}

void HudBlock::UpdateGoalText(const ShopWorld& world, bool met) {
    const int target = met ? world.GetExpertGoal() : world.GetDayGoal();
    if (int(met) == mShownGoalMet && target == mShownTarget)
        return;
    mShownGoalMet = met;
    mShownTarget = target;
    mTargetText = TString::Format("$%d", target);
    mTargetLabel = LabelText(met ? "expert" : "goal");
    // The size is settled before Place, so the text is placed at the size it will be drawn in.
    if (mTexts[kTarget])
        FitGoalText(*mTexts[kTarget], mTargetText);
    Place(kTarget, kGoalTextX, kGoalTextY, mTargetText);
    Place(kTargetLabelText, kGoalTextX, 84, mTargetLabel);
}

void HudBlock::Update(const ShopWorld& world) {
    mSlide = StepToward(mSlide, world.IsHudShown());
    const bool met = world.IsGoalMet();
    mGoalSwitch = StepToward(mGoalSwitch, met);

    const int week = world.GetWeek();
    if (week > 0) {
        const int weekday = WeekdayIndex(world.mShiftTimeLeft, world.mShiftLength);
        if (weekday != mWeekday) {
            mWeekday = weekday;
            Place(kWeekdayText, 90, 86, TString(WeekdayName(weekday)));
        }
    }
    if (week != mShownWeek) {
        mShownWeek = week;
        Place(kWeekText, 89, 71, TString::Format("Week %d", week));
    }
    UpdateCash(world.GetDayEarnings(), world.mCashTextDirty);

    if (IsChallengeModeActive()) {
        // The shown value trails the real count: a lost token shrinks away over about 34 ticks,
        // and one regained grows back twice as fast. The max and min stop it exactly on the
        // target.
        const float target = float(kChallengeWalkOutLimit - world.GetWalkOuts());
        if (mWalkOutValue > target)
            mWalkOutValue = std::max(target, mWalkOutValue - 0.03f);
        else if (mWalkOutValue < target)
            mWalkOutValue = std::min(target, mWalkOutValue + 0.06f);
    }
    UpdateGoalText(world, met);
}

void HudBlock::DrawPicture(Picture picture, const TVec2& at, const TVec2& offset, float scale, float angle) {
    if (mPictures[picture])
        mPictures[picture]->DrawAt(at.x + offset.x, at.y + offset.y, 1.0f, scale, angle, 0);
}

void HudBlock::DrawText(Text text, const TVec2& offset) {
    if (!mTexts[text])
        return;
    const TRect& r = mRects[text];
    // Offsets are cut to whole pixels because text is drawn into an integer rectangle; pictures
    // keep the fraction.
    const int dx = int(offset.x), dy = int(offset.y);
    mTexts[text]->Draw(TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy), 1.0f, 0.0f, 1.0f);
}

void HudBlock::Draw(const ShopWorld& world) {
    const bool challenge = IsChallengeModeActive();
    const TVec2 left = LerpPosition(TVec2(-400.0f, 0.0f), TVec2(0.0f, 0.0f), mSlide, kSlideDuration);
    const TVec2 right = LerpPosition(TVec2(400.0f, 0.0f), TVec2(0.0f, 0.0f), mSlide, kSlideDuration);
    // As mGoalSwitch rises, the goal group leaves upwards by 100 pixels while the expert group
    // comes down into its place.
    const TVec2 goalGroup = right + LerpPosition(TVec2(0.0f, 0.0f), TVec2(0.0f, -100.0f), mGoalSwitch, kSlideDuration);
    const TVec2 expertGroup =
        right + LerpPosition(TVec2(0.0f, -100.0f), TVec2(0.0f, 0.0f), mGoalSwitch, kSlideDuration);

    DrawPicture(kLeftBoard, kLeftBoardAt, left);
    DrawPicture(kRightBoard, kRightBoardAt, right);
    if (!challenge) {
        DrawText(kWeekdayText, left);
        DrawText(kWeekText, left);
        DrawPicture(kClock, kClockAt, left);
        DrawPicture(kClockHand, kClockAt, left, 1.0f, ClockHandAngle(world.mShiftTimeLeft, world.mShiftLength));
        if (world.mShiftTimeLeft <= 0.0f)
            DrawPicture(kClosed, kClosedAt, left, 0.75f);
        DrawText(kTimeLabel, left);
    }

    const TPoint& mouse = world.mMousePosition;
    if (!IsOnPauseButton(mouse))
        DrawPicture(kPauseUp, kPauseAt, left);
    else if (world.mMouseButtonDown)
        DrawPicture(kPauseDown, kPauseDownAt, left);
    else
        DrawPicture(kPauseHilite, kPauseAt, left);

    DrawPicture(kCashBalloon, kBalloonAt, right);
    // Five digits need the smaller text.
    DrawText(mDisplayedCash < 10000 ? kCash24 : kCash18, right);
    DrawText(kCashLabel, right);

    if (challenge) {
        const std::shared_ptr<TTexture>& token = mPictures[kShiny];
        if (!token)
            return;
        const float a = float(token->GetWidth() / 2), b = float(token->GetHeight() / 2 + 2);
        // A zigzag from right to left, so the leftmost token is the first to go.
        const TVec2 spots[kChallengeWalkOutLimit] = {TVec2(674 + 2 * a, 53 - b), TVec2(674 + a, 53 + b),
                                                     TVec2(674, 53 - b), TVec2(674 - a, 53 + b),
                                                     TVec2(674 - 2 * a, 53 - b)};
        for (int i = 0; i < kChallengeWalkOutLimit; ++i) {
            // The excess is the token's scale: at 3.4 tokens 0 to 2 are full size, token 3 is
            // drawn at 0.4 and token 4 not at all.
            const float excess = mWalkOutValue - float(i);
            if (excess > 0.0f)
                token->DrawAt(spots[i].x, spots[i].y, 1.0f, std::min(excess, 1.0f), 0.0f, 0);
        }
        return;
    }

    const bool met = world.IsGoalMet();
    const int earnings = world.GetDayEarnings(), goal = world.GetDayGoal(), expert = world.GetExpertGoal();
    // While the switch is under way both groups are drawn, one leaving as the other arrives.
    if (!met || mGoalSwitch < kSlideDuration) {
        DrawPicture(kGoal, kGoalIconAt, goalGroup);
        const int rings = GoalRings(earnings, goal);
        if (rings > 0)
            DrawPicture(Picture(kRing1 + rings - 1), kGoalIconAt, goalGroup);
    }
    if (met || mGoalSwitch > 0.0f) {
        DrawPicture(kExpert, kGoalIconAt, expertGroup);
        const int stars = ExpertStars(earnings, goal, expert);
        if (stars > 0)
            DrawPicture(Picture(kStar1 + stars - 1), kGoalIconAt, expertGroup);
    }
    // There is one amount and one label for both groups, so they ride with the group whose goal
    // UpdateGoalText last wrote.
    const TVec2& target = met ? expertGroup : goalGroup;
    DrawText(kTarget, target);
    DrawText(kTargetLabelText, target);
}

