// The progress screen's two pages: their texts, buttons and drawing, and the end-of-week tally of
// stamps, dollar signs, arrow and sparkles.
#include "game/core/effect_pool.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/script.h"
#include "engine/sound/sound.h"
#include "game/core/game_font.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"
#include "game/core/step_length.h"
#include "game/screens/markup_prefix.h"
#include "game/screens/progress_screen.h"

namespace {

// Builds, animates and draws the start-of-week and end-of-week pages. The Load and Setup methods
// create text blocks, sprites and timings, FillTexts and the Layout methods place the texts, and
// the Draw methods only read the result. The tally is a chain: TallyStep starts a piece by setting
// mActive once the piece before it is done, and RunAnimators advances mElapsed of the active ones.
// Those two fields also decide what DrawEndPage shows, so the tally's progress lives in them and
// in mSparklesStarted.
constexpr int kWeekTextLength = 240;
const TVec4 kInk(0.25f, 0.25f, 1.0f, 1.0f);
const TVec4 kNewsInk(0.12f, 0.2f, 0.9f, 1.0f);
const TVec4 kLabelInk(0.2f, 0.8f, 1.0f, 1.0f);
const TVec4 kColumnInk(0.0f, 0.2f, 1.0f, 1.0f);
const TVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const TVec4 kWarningInk(0.8f, 0.05f, 0.05f, 1.0f);
// The resting label is placed at the button's position minus this offset, and a held button adds
// it to the label's left and top edges. For a button at 100, 100 the label is centred on 104, 95.
const TVec2 kLabelOffset(-4.0f, 5.0f);

// The block starts without text; Place supplies it later. The caller owns the block.
TextBlockPtr MakeBlock(int size, int width, int height, const TVec4& colour) {
    return TextBlockPtr(TTextBlock::Create(TString(), width, height, 0, TString(kGameFont), size, colour));
}

// Without a block the rectangle keeps its old value, which does no harm because DrawBlock skips
// the same missing block.
void Place(const TextBlockPtr& block, TRect& rect, int x, int y, const TString& text, PlaceAlign vertical,
           PlaceAlign horizontal) {
    if (block)
        PlaceTextRect(*block, rect, x, y, text, vertical, horizontal);
}

void DrawBlock(const TextBlockPtr& block, const TRect& rect) {
    if (block)
        block->Draw(rect, 1.0f, 0.0f, 1.0f);
}

void PlaySound(const char* name) {
    if (std::shared_ptr<TSound> sound = TSound::Get(TString(name), true, kEffectsGroup))
        sound->Play(false);
}

// A scale of 0 is how the tally keeps a sprite out of sight until its animation starts.
void PlaceSprite(const std::shared_ptr<TSprite>& sprite, const TVec2& at, float scale) {
    if (sprite)
        sprite->mParams = DrawParams(at, 1.0f, scale);
}

void DrawSprite(const std::shared_ptr<TSprite>& sprite) {
    if (sprite)
        sprite->Draw(DrawParams(), 0);
}

void DrawTexture(const std::shared_ptr<TTexture>& texture, const TVec2& at) {
    if (texture)
        texture->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
}

}  // namespace

void TProgress::LoadButton(Button& button, const TVec2& position, const char* label) {
    TAssetMap& assets = mWorld->GetAssets();
    // The pictures are looked up by Index(state), so this list must keep the order of the button
    // states.
    static const char* const kNames[] = {"buttons/continue2_n", "buttons/continue2_m", "buttons/continue2_d"};
    for (int i = 0; i < kButtonStateCount; ++i)
        button.mTextures[i] = assets.GetTexture(TString(kNames[i]));
    button.mPosition = position;
    const std::shared_ptr<TTexture>& normal = button.mTextures[Index(ButtonState::kNormal)];
    const int w = normal ? normal->GetWidth() : 0;
    const int h = normal ? normal->GetHeight() : 0;
    const int x = int(position.x), y = int(position.y);
    // The right edge is counted from the left one, which keeps odd sizes whole: a picture 101 wide
    // at x 200 covers 150 to 251. Without the normal picture the hit box is empty.
    button.mHit = TRect(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h);
    button.mLabel.reset(TTextBlock::Create(TString(), 200, 200, 0, TString(kGameFont), 22, kWhite));
    const TString text =
        TString::Format("<outline color='000000' size=1>%s</outline>", LabelText(TString(label)).CStr());
    Place(button.mLabel, button.mLabelRect, int(position.x - kLabelOffset.x), int(position.y - kLabelOffset.y), text,
          PlaceAlign::kCentre, PlaceAlign::kCentre);
}

// Must run before FillTexts and LayoutStatistics, because text placed into a block that does not
// exist yet is dropped.
void TProgress::LoadTextBlocks() {
    mTitle = MakeBlock(24, 700, 100, kInk);
    mNewsHeading = MakeBlock(24, 700, 100, kNewsInk);
    mWeekText = MakeBlock(24, 520, 500, kNewsInk);
    mGoalNumber = MakeBlock(30, 700, 100, kInk);
    mExpertNumber = MakeBlock(30, 700, 100, kInk);
    mMessageText = MakeBlock(36, 700, 100, kInk);
    for (int i = 0; i < 4; ++i) {
        mStatValues[i] = MakeBlock(24, 80, 25, kInk);
        mStatLabels[i] = MakeBlock(26, 300, 50, kLabelInk);
    }
    for (auto& label : mColumnLabels)
        label = MakeBlock(36, 200, 100, kColumnInk);
}

void TProgress::LayoutSaveFailure() {
    // Between the retry and continue buttons, or over the stamps' empty frames on a board that
    // shows nothing else.
    const bool alone = mOpeningNotSaved;
    // The block is made anew on each call, since its size and font depend on whether the message
    // stands alone.
    mSaveFailureText.reset(TTextBlock::Create(TString(), alone ? 600 : 340, alone ? 110 : 80, kAlignHCenter,
                                              TString(kGameFont), alone ? 28 : 20, kWarningInk));
    Place(mSaveFailureText, mSaveFailureRect, 350, alone ? 80 : 416, mSaveFailure, PlaceAlign::kCentre,
          PlaceAlign::kCentre);
}

// The slots are customers served, walk-outs, messes and biggest sale, in the same order as the
// label keys in FillTexts. A change to one list must be made in the other.
void TProgress::LayoutStatistics() {
    const ShopWorld& w = *mWorld;
    Place(mStatValues[0], mStatValueRects[0], 249, 327, TString::Format("%d", w.mCustomersServed), PlaceAlign::kCentre,
          PlaceAlign::kCentre);
    Place(mStatValues[1], mStatValueRects[1], 485, 325, TString::Format("%d", w.mWalkOuts), PlaceAlign::kCentre,
          PlaceAlign::kCentre);
    Place(mStatValues[2], mStatValueRects[2], 485, 366, TString::Format("%d", w.mMessesCleanedToday),
          PlaceAlign::kCentre, PlaceAlign::kCentre);
    Place(mStatValues[3], mStatValueRects[3], 249, 367, TString::Format("$%d", w.mBiggestSaleToday),
          PlaceAlign::kCentre, PlaceAlign::kCentre);
}

void TProgress::FillTexts() {
    // Week 0 has no title or news, so nothing is placed.
    const int week = mWorld->GetWeek();
    if (week == 0)
        return;
    // Week 3 looks up "day03title"; a challenge has one title for all weeks.
    const TString titleKey = mChallenge ? TString("challengemode") : TString::Format("day%02dtitle", week);
    const TString title = LabelText(titleKey);
    if (mStartOfWeek)
        Place(mTitle, mTitleRect, 300, 30, TString::Format("<font size='24' color='ffffff'>%s</font>", title.CStr()),
              PlaceAlign::kCentre, PlaceAlign::kCentre);
    else
        Place(mTitle, mTitleRect, 307, 30, TString::Format("<font size='38' color='4444ff'>%s</font>", title.CStr()),
              PlaceAlign::kCentre, PlaceAlign::kCentre);

    Place(mNewsHeading, mNewsHeadingRect, 291, 336, LabelText(TString("furrowsnews")), PlaceAlign::kCentre,
          PlaceAlign::kCentre);
    const TString news = MarkupPrefix(LabelText(TString::Format("day%02dstart", week)), kWeekTextLength);
    Place(mWeekText, mWeekTextRect, 291, 350, news, PlaceAlign::kStart, PlaceAlign::kCentre);

    TString goal = TString::Format("$%d", mWorld->GetDayGoal());
    TString expert = TString::Format("$%d", mWorld->GetExpertGoal());
    if (mStartOfWeek) {
        goal = TString::Format("<font size='30' color='4444ff'>%s</font>", goal.CStr());
        expert = TString::Format("<font size='30' color='4444ff'>%s</font>", expert.CStr());
    }
    Place(mGoalNumber, mGoalNumberRect, 632, 97, goal, PlaceAlign::kCentre, PlaceAlign::kCentre);
    Place(mExpertNumber, mExpertNumberRect, 634, 225, expert, PlaceAlign::kCentre, PlaceAlign::kCentre);

    Place(mMessageText, mMessageRect, 188, 90, mMessage, PlaceAlign::kCentre, PlaceAlign::kCentre);
    static const char* const kStatLabels[] = {"customersserved", "walkouts", "messescleaned", "biggestsale"};
    // Row i belongs to label i above and to value slot i of LayoutStatistics, so each y matches
    // the value's: 327, 325, 366, 367.
    static const int kStatPoints[4][2] = {{64, 327}, {307, 325}, {307, 366}, {64, 367}};
    for (int i = 0; i < 4; ++i)
        Place(mStatLabels[i], mStatLabelRects[i], kStatPoints[i][0], kStatPoints[i][1],
              LabelText(TString(kStatLabels[i])), PlaceAlign::kCentre, PlaceAlign::kStart);
    // Both lists name the same three columns, under the goal, expert and earnings stamps; a
    // challenge only words them differently.
    static const char* const kStory[] = {"goal", "expert", "earned"};
    static const char* const kChallenge[] = {"lowest", "highest", "score"};
    static const int kColumnX[] = {185, 335, 490};
    for (int i = 0; i < 3; ++i)
        Place(mColumnLabels[i], mColumnLabelRects[i], kColumnX[i], 275,
              LabelText(TString(mChallenge ? kChallenge[i] : kStory[i])), PlaceAlign::kCentre, PlaceAlign::kCentre);
}

// Measures the text first, then makes a texture one pixel wider than it and at least one pixel
// high, so that text without height still gives a valid size. Returns null when the block or the
// texture cannot be made.
std::shared_ptr<TTexture> TProgress::MakeTextTexture(const TString& text, int size, const TVec4& colour) {
    TextBlockPtr block(TTextBlock::Create(TString(), 200, 100, 0, TString(kGameFont), size, colour));
    if (!block)
        return nullptr;
    TRect rect;
    PlaceTextRect(*block, rect, 0, 0, text, PlaceAlign::kStart, PlaceAlign::kStart);
    TRect size1;
    block->Measure(&size1, 1.0f);
    std::shared_ptr<TTexture> texture = TTexture::Create(size1.Width() + 1, std::max(size1.Height(), 1), true);
    if (!texture)
        return nullptr;
    texture->Clear();
    // Two passes give the text on a clear background. kKeepAlpha copies the drawn colours into the
    // texture; kAlphaMask turns the drawn coverage into its alpha and keeps those colours. A mask alone
    // leaves the cleared texture's black under the coverage. The first pass draws on a fill of
    // the ink, so the letters' soft edges take the ink's colour and not what the screen held.
    // The box reaches down the frame, as a line taller than the box is not drawn. A pass whose
    // render target cannot begin is skipped.
    TRenderFacade* facade = TRenderFacade::Find();
    // Shifting by the measured left and top brings the text to the texture's corner: a text
    // measured from x 3 is drawn in a box that starts at -3.
    const TRect box(-size1.left, -size1.top, texture->GetWidth(), 600);
    for (const TRenderTargetMode mode : {TRenderTargetMode::kKeepAlpha, TRenderTargetMode::kAlphaMask}) {
        if (!facade || !facade->BeginRenderTarget(texture, mode))
            continue;
        // Remembered so that End2d is called only for a Begin2d that succeeded, while
        // EndRenderTarget closes every target that was begun.
        const bool opened = facade->Begin2d();
        if (mode == TRenderTargetMode::kKeepAlpha)
            facade->FillRect(TRect(0, 0, texture->GetWidth(), texture->GetHeight()),
                             TVec4(colour.r, colour.g, colour.b, 1.0f));
        block->Draw(box, 1.0f, 0.0f, 1.0f);
        if (opened)
            facade->End2d();
        facade->EndRenderTarget();
    }
    return texture;
}

// Call it after the stamps are set up: it needs their values, sizes and sprites, and gives those
// sprites their first picture. A finished stamp comes back at full size, an unfinished one at
// scale 0 until its next animation step.
void TProgress::RefreshNumberTextures() {
    for (Stamp* stamp : {&mGoalStamp, &mExpertStamp, &mEarningsStamp}) {
        stamp->mNumber = MakeTextTexture(TString::Format("$%d", stamp->mValue), stamp->mSize, kInk);
        if (!stamp->mSprite)
            continue;
        stamp->mSprite->SetImage(stamp->mNumber);
        PlaceSprite(stamp->mSprite, stamp->mPosition, stamp->IsFinished() ? 1.0f : 0.0f);
    }
}

// Serves the stamps that carry a badge. The sprite has no picture yet; RefreshNumberTextures makes
// it from mValue and mSize.
void TProgress::SetupGoalStamp(Stamp& stamp, int goal, const TVec2& position, const char* badge,
                               const TVec2& badgePosition) {
    stamp.mSprite = TSprite::Create(0);
    stamp.mValue = goal;
    stamp.mSize = 36;
    stamp.mPosition = position;
    stamp.mBadge = TTexture::Get(TString(badge));
    stamp.mBadgePosition = badgePosition;
    stamp.mDuration = 0.5f;
}

void TProgress::SetupArrow() {
    mArrow.mFlying = TTexture::Get(TString("backgrounds/arrow1.png"));
    mArrow.mLanded = TTexture::Get(TString("backgrounds/arrow2.png"));
    // The arrow starts left of the window's edge, so it flies in from outside.
    mArrow.mStart = mArrow.mPosition = TVec2(-167.0f, 72.0f);
    mArrow.mEnd = TVec2(145.0f, 150.0f);
    mArrow.mDuration = 0.2f;
}

void TProgress::SetupSparkles() {
    mSparkles.Prepare();
    // DrawEndPage shows the expert badge by this flag, so clearing it also hides the badge.
    mSparklesStarted = false;
}

// Must come before SetupDollarSigns, which places its sprites at this stamp's position.
void TProgress::SetupEarningsStamp() {
    mEarningsStamp.mSprite = TSprite::Create(0);
    mEarningsStamp.mValue = mWorld->GetDayEarnings();
    mEarningsStamp.mSize = 54;
    mEarningsStamp.mPosition = TVec2(493.0f, 189.0f);
    mEarningsStamp.mDuration = 0.75f;
}

void TProgress::SetupDollarSigns() {
    // Offsets from the earnings stamp's centre at which the signs come to rest. They start on the
    // centre at scale 0.
    static const TVec2 kOffsets[] = {TVec2(-90.0f, 39.0f), TVec2(-67.0f, -96.0f), TVec2(91.0f, -39.0f),
                                     TVec2(84.0f, 59.0f)};
    for (int k = 0; k < 4; ++k) {
        // The pictures are numbered from 1, the array from 0.
        mDollars.mSprites[k] = TSprite::Create(0, TTexture::Get(TString::Format("backgrounds/dollarsign%d.png", k + 1)));
        mDollars.mOffsets[k] = kOffsets[k];
        PlaceSprite(mDollars.mSprites[k], mEarningsStamp.mPosition, 0.0f);
    }
    mDollars.mDuration = 1.0f;
}

// Only marks the stamp as running; AnimateStamp does the moving. TallyStep tests mActive first, so
// the sound plays once.
void TProgress::StartStamp(Stamp& stamp, const char* sound) {
    stamp.mActive = true;
    PlaySound(sound);
}

void TProgress::StartDollarSigns() {
    mDollars.mActive = true;
    PlaySound("audio/sfx/cashregister.ogg");
}

void TProgress::StartArrow() {
    mArrow.mActive = true;
    PlaySound("audio/sfx/arrow_hit.ogg");
}

void TProgress::StartSparkles() {
    // Over the expert stamp, in front of the board.
    mSparkles.Start(TVec3(330.0f, 176.0f, 1.0f));
    mSparklesStarted = true;
    if (std::shared_ptr<TSound> sound = mWorld->GetAssets().GetSound(TString("audio/sfx/ta_da.ogg")))
        sound->Play(false);
}

// Meant to be called repeatedly: each test starts its piece once, when the one before has
// finished. The order is goal, expert, earnings, dollar signs, arrow, sparkles.
void TProgress::TallyStep() {
    if (!mGoalStamp.mActive)
        StartStamp(mGoalStamp, "audio/sfx/sale_success.ogg");
    if (!mExpertStamp.mActive && mGoalStamp.IsFinished())
        StartStamp(mExpertStamp, "audio/sfx/sale_success_x2.ogg");
    if (!mEarningsStamp.mActive && mExpertStamp.IsFinished())
        StartStamp(mEarningsStamp, "audio/sfx/sale_success_x3.ogg");
    // A day that met neither goal stops after the earnings stamp, so the arrow and the goal badge
    // never appear.
    if (mPassed || mExpert) {
        if (!mDollars.mActive && mEarningsStamp.IsFinished())
            StartDollarSigns();
        if (!mArrow.mActive && mDollars.mElapsed >= mDollars.mDuration)
            StartArrow();
    }
    // Waits one second after the arrow's flight time. AnimateArrow stops its clock at this same
    // sum, so the test is met exactly.
    if (mExpert && !mSparklesStarted && mArrow.mElapsed >= mArrow.mDuration + 1.0f)
        StartSparkles();
}

void TProgress::RunAnimators() {
    // While the board is wiped nothing of the tally moves.
    if (mWiping || mCapturePending)
        return;
    AnimateStamp(mGoalStamp);
    AnimateArrow();
    AnimateStamp(mExpertStamp);
    AnimateSparkles();
    AnimateStamp(mEarningsStamp);
    AnimateDollarSigns();
}

void TProgress::AnimateStamp(Stamp& stamp) {
    // This test also keeps a duration of 0 from reaching the divisions below.
    if (!stamp.mActive || stamp.mElapsed >= stamp.mDuration)
        return;
    RequestRedraw();
    const float d = stamp.mDuration;
    // Capped at the duration, so the last step lands exactly on the final scale.
    stamp.mElapsed = std::min(stamp.mElapsed + kStepSeconds, d);
    const float t = stamp.mElapsed;
    const float rise = (2.0f * t - d) / d;
    // The parabola is 0 at both ends and 1 in the middle, and t / d is added on top. With d = 0.5
    // the scale is 0 at t = 0, 1.5 at t = 0.25 and 1 at t = 0.5; it peaks at about 1.56 at five
    // eighths of the time, so the stamp overshoots and settles at full size.
    PlaceSprite(stamp.mSprite, stamp.mPosition, 1.0f - rise * rise + t / d);
}

void TProgress::AnimateDollarSigns() {
    if (!mDollars.mActive || mDollars.mElapsed >= mDollars.mDuration)
        return;
    RequestRedraw();
    const float d = mDollars.mDuration;
    mDollars.mElapsed = std::min(mDollars.mElapsed + kStepSeconds, d);
    const float t = mDollars.mElapsed;
    // The signs come out one after another, each in its own quarter of the duration.
    const float q = d / 4.0f;
    for (int k = 0; k < 4; ++k) {
        const float from = float(k) * q;
        // With d = 1 and t = 0.6, signs 0 and 1 have e = 1, sign 2 has (0.6 - 0.5) / 0.25 = 0.4
        // and sign 3 still has 0.
        const float e = t <= from ? 0.0f : t >= from + q ? 1.0f : (t - from) / q;
        const TVec2& offset = mDollars.mOffsets[k];
        // The same e drives distance and size: at 0.4 the third sign is 36.4 right of and 15.6
        // above the centre, at scale 0.4.
        PlaceSprite(mDollars.mSprites[k],
                    TVec2(mEarningsStamp.mPosition.x + offset.x * e, mEarningsStamp.mPosition.y + offset.y * e), e);
    }
}

void TProgress::AnimateArrow() {
    const float d = mArrow.mDuration;
    // The clock runs one second longer than the flight; TallyStep uses that second as the pause
    // before the sparkles.
    if (!mArrow.mActive || mArrow.mElapsed >= d + 1.0f)
        return;
    RequestRedraw();
    mArrow.mElapsed = std::min(mArrow.mElapsed + kStepSeconds, d + 1.0f);
    const float t = mArrow.mElapsed;
    if (t < d) {
        const float f = t / d;
        mArrow.mPosition = TVec2(mArrow.mStart.x * (1.0f - f) + mArrow.mEnd.x * f,
                                 mArrow.mStart.y * (1.0f - f) + mArrow.mEnd.y * f);
    }
}

void TProgress::AnimateSparkles() {
    // Updated on each call, started or not; a redraw is asked for only when Update reports true.
    if (mSparkles.Update())
        RequestRedraw();
}

void TProgress::DrawButton(const Button& button) const {
    DrawTexture(button.mTextures[Index(button.mState)], button.mPosition);
    if (!button.mLabel)
        return;
    // Works on a copy, so the stored rectangle is not shifted further with each frame the button
    // is held.
    TRect rect = button.mLabelRect;
    if (button.mState == ButtonState::kHeld)
        rect = TRect(rect.left + int(kLabelOffset.x), rect.top + int(kLabelOffset.y), rect.right, rect.bottom);
    button.mLabel->Draw(rect, 1.0f, 0.0f, 1.0f);
}

// The background goes first, since the calendar and the texts lie on it.
void TProgress::DrawStartPage() {
    DrawTexture(mStartBackground, TVec2(350.5f, 226.5f));
    mWorld->mCalendar.Draw();
    DrawBlock(mTitle, mTitleRect);
    DrawBlock(mNewsHeading, mNewsHeadingRect);
    DrawBlock(mWeekText, mWeekTextRect);
    DrawBlock(mGoalNumber, mGoalNumberRect);
    DrawBlock(mExpertNumber, mExpertNumberRect);
    DrawButton(mButtons[kStartContinue]);
}

// The order of the calls is the order of the layers: each badge lies under its number, and the
// sparkles lie over the expert stamp but under the earnings.
void TProgress::DrawEndPage() {
    DrawTexture(mEndBackground, TVec2(350.5f, 226.5f));
    if (!mSaveFailure.IsEmpty())
        DrawBlock(mSaveFailureText, mSaveFailureRect);
    // The board then shows just the background, the failure text if there is one, and the continue
    // button.
    if (mOpeningNotSaved) {
        DrawButton(mButtons[kEndContinue]);
        return;
    }
    DrawBlock(mTitle, mTitleRect);
    if (!mChallenge)
        DrawBlock(mMessageText, mMessageRect);
    if (mChallenge) {
        DrawButton(mButtons[kEndContinue]);
    } else {
        // A failed story day offers only a retry, unless a save failure is reported; then the
        // player can continue as well.
        if (mPassed || !mSaveFailure.IsEmpty())
            DrawButton(mButtons[kEndContinue]);
        DrawButton(mButtons[kRetry]);
    }
    for (int i = 0; i < 4; ++i)
        DrawBlock(mStatValues[i], mStatValueRects[i]);
    for (int i = 0; i < 4; ++i)
        DrawBlock(mStatLabels[i], mStatLabelRects[i]);
    // The index comes from the element's address, so label must stay a reference: a copy would lie
    // outside the array.
    for (const auto& label : mColumnLabels)
        DrawBlock(label, mColumnLabelRects[&label - mColumnLabels]);
    // The goal badge appears when the arrow's flight time is over, in the same frame in which the
    // arrow changes to its landed picture.
    if (mArrow.mElapsed >= mArrow.mDuration)
        DrawTexture(mGoalStamp.mBadge, mGoalStamp.mBadgePosition);
    if (mGoalStamp.mActive)
        DrawSprite(mGoalStamp.mSprite);
    if (mArrow.mActive)
        DrawTexture(mArrow.mElapsed >= mArrow.mDuration ? mArrow.mLanded : mArrow.mFlying, mArrow.mPosition);
    // The expert badge waits for the sparkles, while the number over it shows from the start of
    // its own stamp.
    if (mSparklesStarted)
        DrawTexture(mExpertStamp.mBadge, mExpertStamp.mBadgePosition);
    if (mExpertStamp.mActive)
        DrawSprite(mExpertStamp.mSprite);
    mSparkles.Draw();
    if (mEarningsStamp.mActive)
        DrawSprite(mEarningsStamp.mSprite);
    // All four signs are drawn from the start; those whose turn has not come are at scale 0.
    if (mDollars.mActive)
        for (const auto& sprite : mDollars.mSprites)
            DrawSprite(sprite);
}
