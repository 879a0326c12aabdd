// The calendar: loading, refreshing from the world, the drawing-in animation and hit tests.
#include "game/core/calendar.h"
#include "game/core/effect_pool.h"

#include "engine/graphics/texture.h"
#include "engine/script/script.h"
#include "engine/sound/sound.h"
#include "engine/ui/window.h"
#include "game/core/game_font.h"
#include "game/core/goal_chime.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"
#include "game/core/step_length.h"

namespace {

constexpr int kColumns = 13;
constexpr int kScribbleCooldown = 35;
constexpr float kAnimationStep = 0.05f;
// A week's best is written where its laid-out width leaves its ink a blank column inside each
// border of its 36 px cell: in the board's face at 20 when it fits there, else in the narrow face
// at 20 (four digits at 20 ran into the next week's), else in the bold narrow face at the largest
// size down from 20 that fits. Five digits in the thin narrow face had one-pixel strokes that
// their outline ate; in any face each glyph's outline covers the right-hand side of the one
// before it, and with five in a cell that side is all a 0 or an 8 has there, a 0 reading as a C
// and an 8 as an E. So five digits are written in black on the board, without an outline.
constexpr int kNumberSize = 20, kSmallestNumberSize = 10;
constexpr int kNumberWidth = 30;
constexpr const char* kNumberFaces[] = {nullptr, "fonts/kidprint_narrow.mvec", "fonts/kidprint_bold_narrow.mvec"};
constexpr const char* kSmallNumberFace = kNumberFaces[2];
const TVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

int FrameCount(int state) {
    switch (state) {
    case kCellFailed:
        return 5;
    case kCellPassed:
        return 3;
    case kCellExpert:
        return 6;
    case kCellCurrent:
        return 4;
    default:
        return 0;
    }
}

// The part of the animation value a state's frames run over.
float FrameFraction(int state, float a) {
    switch (state) {
    case kCellPassed:
    case kCellCurrent:
        return a * 0.5f;
    case kCellExpert:
        return a / 3.0f;
    default:
        return a;
    }
}

}  // namespace

int CalendarFrameIndex(int state, float a) {
    const int count = FrameCount(state);
    if (count == 0)
        return -1;
    // At a = 0 the count itself comes out: one past the last frame.
    const int frame = count - int(float(count) * FrameFraction(state, a));
    return frame < 0 ? 0 : frame > count - 1 ? count - 1 : frame;
}

CalendarCell::CalendarCell()
    : mNumberText(TTextBlock::Create(TString(), 200, 100, 0, TString(kGameFont), kNumberSize, kWhite)) {}

void CalendarCell::SetNumber(int n) {
    mNumber = n;
    SetLabel(TString::Format("%d", n));
}

void CalendarCell::SetLabel(const TString& text) {
    if (!mNumberText)
        return;
    TRect size;
    for (const char* font : kNumberFaces) {
        const TString face = font ? TString::Format(" face='%s'", font) : TString();
        const char* markup = font == kSmallNumberFace
                                 ? "<font%s color='#000000'>%s</font>"
                                 : "<font%s color='#ffffff'><outline width=1 color='#000000'>%s</outline></font>";
        mNumberText->SetText(TString::Format(markup, face.CStr(), text.CStr()));
        for (int fontSize = kNumberSize;; --fontSize) {
            mNumberText->SetFontSize(fontSize);
            mNumberText->Measure(&size, 1.0f);
            if (size.Width() <= kNumberWidth || font != kSmallNumberFace || fontSize == kSmallestNumberSize)
                break;
        }
        if (size.Width() <= kNumberWidth)
            break;
    }
    const int x = int(mPosition.x), y = int(mPosition.y);
    // The measured box starts past the block's left edge by the outline: its middle is centred.
    mNumberRect = TRect(x - (size.left + size.right) / 2, y - size.Height() / 2 + 2, 800, 600);
}

void CalendarCell::SetState(int kind) {
    mState = kind;
    switch (kind) {
    case kCellIdle:
        mAnimation = 0.0f;
        break;
    case kCellFailed:
        mAnimation = 1.0f;
        break;
    case kCellPassed:
    case kCellCurrent:
        mAnimation = 2.0f;
        break;
    case kCellExpert:
        mAnimation = 3.0f;
        break;
    default:
        break;
    }
}

void CalendarCell::Draw() const {
    if (!mVisible)
        return;
    if (mMark)
        mMark->DrawAt(mPosition.x, mPosition.y, 1.0f, mScale, 0.0f, 0);
    if (mNumberShown && mNumberText)
        mNumberText->Draw(mNumberRect, 1.0f, 0.0f, 1.0f);
}

TCalendar::TCalendar() = default;

TCalendar::~TCalendar() = default;

const std::shared_ptr<TTexture>& TCalendar::GetFrame(int state, int index) const {
    static const std::shared_ptr<TTexture> kNone;
    if (index < 0 || index >= FrameCount(state))
        return kNone;
    switch (state) {
    case kCellFailed:
        return mFailed[index];
    case kCellPassed:
        return mCheckmark[index];
    case kCellExpert:
        return mStar[index];
    case kCellCurrent:
        return mCircle[index];
    default:
        return kNone;
    }
}

void TCalendar::Load(ShopWorld& world) {
    mWorld = &world;
    TAssetMap& assets = world.GetAssets();
    for (int i = 0; i < 3; ++i)
        mCheckmark[i] = assets.GetTexture(TString::Format("calendar/checkmark%d", i));
    for (int i = 0; i < 4; ++i)
        mCircle[i] = assets.GetTexture(TString::Format("calendar/circle%d", i));
    for (int i = 0; i < 6; ++i)
        mStar[i] = assets.GetTexture(TString::Format("calendar/star%d", i));
    // Every failed frame is the finished cross.
    for (auto& frame : mFailed)
        frame = assets.GetTexture(TString("calendar/failed4"));

    mOrigin = TVec2(97.0f, 87.0f);
    mStep = TVec2(455.0f / 12.0f, 215.0f / 3.0f);
    for (int i = 0; i < kWeekCount; ++i)
        mCells[size_t(i)].mPosition = TVec2(mOrigin.x + float(i % kColumns) * mStep.x,
                                            mOrigin.y + float(i / kColumns) * mStep.y);
    Refresh();
    mCursor = -1;

    for (int i = 0; i < kWeekCount; ++i) {
        const int c = i % kColumns, r = i / kColumns;
        mCellRects[size_t(i)] = TRect(78 + 38 * c, 51 + 72 * r, 116 + 38 * c, 123 + 72 * r);
    }
    for (int r = 0; r < 4; ++r)
        mSeasonRects[r] = TRect(78, 51 + 72 * r, 116 + 38 * (kColumns - 1), 123 + 72 * r);
    mHovered = -1;
    mHighlight = TTexture::Get(TString("calendar/calendarhighlight.png"));

    for (int i = 0; i < 3; ++i)
        mPenSounds[i] = TSound::Get(TString::Format("audio/sfx/pen_scribble%d.ogg", i + 1), true, kEffectsGroup);
    mChime = TSound::Get(TString(kGoalChime), true, kEffectsGroup);

    mScribbleCooldown = 0;
    mSparkles.Prepare();
}

void TCalendar::Refresh() {
    if (!mWorld)
        return;
    const int week = mWorld->GetWeek();
    const int reached = mWorld->mWeekReached;
    ProgressRecord& progress = mWorld->GetProgress();
    for (int i = 0; i < kWeekCount; ++i) {
        CalendarCell& cell = mCells[size_t(i)];
        const int best = progress.BestEarnings(i + 1);
        if (i + 1 == week) {
            cell.SetNumber(best);
            cell.mAnimation = 2.0f;
            cell.mState = kCellCurrent;
            cell.mVisible = true;
            cell.mNumberShown = false;
            cell.mSettled = false;
        } else if (i >= reached) {
            cell.mVisible = false;
            cell.mNumberShown = false;
        } else if (mWorld->mResultUnknown[size_t(i)]) {
            // A cross would say the week failed; its result is only not known.
            cell.SetLabel("?");
            cell.mNumber = best;
            cell.mState = kCellIdle;
            cell.mMark = nullptr;
            cell.mVisible = true;
            cell.mSettled = cell.mNumberShown = true;
        } else {
            // The story tables by week: the mode's own goals would judge a challenge's weeks.
            const auto earned = unsigned(best);
            const int kind = earned >= unsigned(ShopWorld::ExpertGoalOfWeek(i + 1)) ? kCellExpert
                             : earned >= unsigned(ShopWorld::DayGoalOfWeek(i + 1)) ? kCellPassed
                                                                                   : kCellFailed;
            const bool grew = best > cell.mNumber;
            cell.SetNumber(best);
            cell.SetState(kind);
            cell.mVisible = true;
            cell.mSettled = cell.mNumberShown = !grew;
        }
    }
    mCursor = 0;
}

bool TCalendar::Update() {
    if (mScribbleCooldown > 0)
        --mScribbleCooldown;
    while (!mSparkles.IsRunning() && mCursor >= 0 && mCells[size_t(mCursor)].mState == kCellIdle)
        if (++mCursor == kWeekCount)
            mCursor = -1;
    if (mCursor >= 0)
        AnimateCell(mCursor);
    if (mSparkles.Update())
        RequestRedraw();
    return true;
}

void TCalendar::AnimateCell(int index) {
    CalendarCell& cell = mCells[size_t(index)];
    if (cell.mState == kCellIdle)
        return;
    RequestRedraw();
    if (cell.mSettled)
        cell.mAnimation = 0.0f;
    else if (cell.mAnimation > 0.0f)
        cell.mAnimation -= kAnimationStep;
    const float a = cell.mAnimation;
    cell.mFrame = CalendarFrameIndex(cell.mState, a);
    cell.mMark = GetFrame(cell.mState, cell.mFrame);
    if (cell.mState != kCellFailed && FrameFraction(cell.mState, a) > 0.25f)
        PlayScribble();
    if (a > 0.0f)
        return;
    const bool reachedGoal = cell.mState == kCellPassed || cell.mState == kCellExpert;
    if (!cell.mSettled && reachedGoal) {
        StartSparkles(cell);
        ++mChimes;
        if (mChime)
            mChime->Play(false);
    }
    cell.mNumberShown = reachedGoal;
    cell.mState = kCellIdle;
}

void TCalendar::StartSparkles(const CalendarCell& cell) {
    mSparkles.Start(TVec3(cell.mPosition.x, cell.mPosition.y, 0.0f));
}

void TCalendar::PlayScribble() {
    if (mScribbleCooldown > 0)
        return;
    mScribbleCooldown = kScribbleCooldown;
    ++mScribbles;
    if (const std::shared_ptr<TSound>& pen = mPenSounds[mPenRandom.Next() % 3])
        pen->Play(false);
}

void TCalendar::Draw() {
    for (const CalendarCell& cell : mCells)
        cell.Draw();
    if (mHovered >= 0 && mHovered < kWeekCount && mHighlight) {
        const TVec2& at = mCells[size_t(mHovered)].mPosition;
        mHighlight->DrawAt(at.x, at.y - 5.0f, 1.0f, 1.0f, 0.0f, 0);
    }
    mSparkles.Draw();
}

int TCalendar::HitTest(const TPoint& point) {
    mHovered = -1;
    for (int r = 0; r < 4 && mHovered < 0; ++r) {
        if (!mSeasonRects[r].Contains(point))
            continue;
        for (int c = 0; c < kColumns; ++c)
            if (mCellRects[size_t(r * kColumns + c)].Contains(point)) {
                mHovered = r * kColumns + c;
                break;
            }
        break;
    }
    if (mWorld && mHovered > mWorld->mWeekReached)
        mHovered = -1;
    return mHovered;
}
