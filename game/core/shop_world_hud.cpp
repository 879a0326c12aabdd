// The world's side of the HUD: its update and drawing, the goal banners, the popups, the
// world's text blocks and the textures rendered from them.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/core/game_font.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/step_length.h"

#include <algorithm>

namespace {

// RunBanner divides its first timer by kBannerPhaseA and its third by kBannerFade. A timer that
// starts at its constant therefore gives a fraction running from 1 down to 0.
constexpr float kBannerPhaseA = 0.6f;
constexpr float kBannerFade = 0.6f;
constexpr int kBannerWidth = 512, kBannerHeight = 256;
constexpr int kNewLabelWidth = 64, kNewLabelHeight = 64;
constexpr int kContinuePromptX = 470, kContinuePromptY = 575;

// A timer stepped by 0.02 that would stop a float's leftover short of 0 ends at 0.
float CountDown(float timer) {
    timer -= kStepSeconds;
    // Half a step is the limit: 0.029 less 0.02 leaves 0.009, which is under 0.01 and becomes 0.
    // Otherwise such a scrap would pass RunBanner's test against 0 and cost one more step.
    // Negative results end at 0 too.
    return timer < kStepSeconds * 0.5f ? 0.0f : timer;
}

// A texture of the given size holding the block's text (over the picture, when there is one).
std::shared_ptr<TTexture> RenderText(TTextBlock* block, const TRect& rect, int width, int height,
                                     const std::shared_ptr<TTexture>& picture) {
    // The order is picture, then text on top, then the picture's shape as a mask. A failed
    // creation returns null, which DrawGoalBanners takes as nothing to draw.
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    if (!texture)
        return nullptr;
    texture->Clear();
    TRenderFacade* facade = TRenderFacade::Find();
    if (picture && facade && facade->BeginRenderTarget(texture, TRenderTargetMode::kOpaque)) {
        const bool opened = facade->Begin2d();
        picture->DrawAt(float(width) * 0.5f, float(height) * 0.5f, 1.0f, 1.0f, 0.0f, 0);
        // End2d is paired with a Begin2d that succeeded, while EndRenderTarget below is owed
        // whenever BeginRenderTarget did.
        if (opened)
            facade->End2d();
        facade->EndRenderTarget();
    }
    if (block) {
        TTextDrawParams params;
        params.rect = rect;
        params.target = texture;
        block->Draw(params);
    }
    // A picture drawn into a target comes out opaque: the label would show as a pale square over
    // the tabs and cards. Its own shape gives the texture back its transparency.
    if (picture && picture->HasAlpha() && facade && facade->BeginRenderTarget(texture, TRenderTargetMode::kAlphaMask)) {
        // Runs after the text is drawn, since the mask has to apply to the finished label.
        if (facade->Begin2d()) {
            picture->DrawAt(float(width) * 0.5f, float(height) * 0.5f, 1.0f, 1.0f, 0.0f, 0);
            facade->End2d();
        }
        facade->EndRenderTarget();
    }
    return texture;
}

}  // namespace

// Hidden until the world has made its first tick, and again once the day is finished.
bool ShopWorld::IsHudShown() const { return mTicks >= 1 && !IsDayFinished(); }

void ShopWorld::UpdateHud() {
    mHud.Update(*this);
    // Cleared after the update, so the HUD can still see during it that the cash text has changed.
    mCashTextDirty = false;
}

void ShopWorld::DrawHud() { mHud.Draw(*this); }

void ShopWorld::UpdatePopups() { mPopups.Update(); }

void ShopWorld::ClearPopups() { mPopups.Clear(); }

PopupTextList::CoveredBottom ShopWorld::PopupCover() const {
    // The function returned holds a pointer to this world and must not outlive it. While the HUD
    // is hidden it reports 0, so popups are not kept clear of bars that are not drawn.
    return [this](float left, float right) { return IsHudShown() ? mHud.BottomOver(left, right) : 0.0f; };
}

TRect ShopWorld::PopupScreenRect(const PopupText& popup) const {
    int x = 0, y = 0;
    // Uses the same view offset and cover as DrawPopups, so the rectangle agrees with where the
    // popup is drawn.
    GetViewOffsetInt(x, y);
    return PopupTextList::ScreenRect(popup, x, y, PopupCover());
}

void ShopWorld::DrawPopups() {
    int x = 0, y = 0;
    GetViewOffsetInt(x, y);
    mPopups.Draw(x, y, PopupCover());
}

// With no target to point at, ClickObject accepts a click anywhere, and that is the case in which
// the prompt is shown.
bool ShopWorld::IsContinuePromptShown() const { return mWaitForClick && !mTutorialTarget && !mDropTarget; }

void ShopWorld::DrawContinuePrompt(float dx, float dy) {
    if (!mContinuePrompt)
        return;
    const TRect& r = mContinuePromptRect;
    mContinuePrompt->Draw(TRect(r.left + int(dx), r.top + int(dy), r.right + int(dx), r.bottom + int(dy)), 1.0f, 0.0f,
                          1.0f);
}

void ShopWorld::BuildTextBlocks() {
    const TString font(kGameFont);
    mTaskLabel.reset(TTextBlock::Create(TString(), 100, 100, 0, font, 18, kBlack));
    mGoalText.reset(TTextBlock::Create(TString(), 800, 200, 0, font, 36, kBlack));
    mExpertText.reset(TTextBlock::Create(TString(), 800, 200, 0, font, 36, kBlack));
    // The table borrows pointers to the blocks created just above, so both must exist before it is
    // filled.
    const struct {
        TTextBlock* block;
        TRect* rect;
        const char* label;
    } banners[] = {{mGoalText.get(), &mGoalTextRect, "goalreached"},
                   {mExpertText.get(), &mExpertTextRect, "expertgoal"}};
    for (const auto& banner : banners) {
        const TString text =
            TString::Format("<outline color='ffffff' size=3>%s</outline>", LabelText(banner.label).CStr());
        // Centred at (256, 128), the middle of the 512 by 256 texture that RenderTextTextures
        // draws into.
        PlaceTextRect(*banner.block, *banner.rect, kBannerWidth / 2, kBannerHeight / 2, text, PlaceAlign::kCentre,
                      PlaceAlign::kCentre);
        banner.block->SetRotation(-15.0f, 100, 100);
    }
    mContinuePrompt.reset(TTextBlock::Create(TString(), 800, 600, 0, font, 24, kBlack));
    // Along the bottom, under the tutorial's bubble and beside its skip button rather than across the
    // scene; the shopping screen draws it a little higher, beside its cash.
    PlaceTextRect(*mContinuePrompt, mContinuePromptRect, kContinuePromptX, kContinuePromptY,
                  "<outline color='ffffff' size=2>~ click anywhere to continue ~</outline>", PlaceAlign::kCentre,
                  PlaceAlign::kCentre);
    // Comes last because it draws the two banner blocks with the text and rectangles set above.
    RenderTextTextures();
}

void ShopWorld::RenderTextTextures() {
    // Only replaces the textures; the banner blocks are kept, so this can run again without
    // BuildTextBlocks.
    mGoalBannerTexture = RenderText(mGoalText.get(), mGoalTextRect, kBannerWidth, kBannerHeight, nullptr);
    mExpertBannerTexture = RenderText(mExpertText.get(), mExpertTextRect, kBannerWidth, kBannerHeight, nullptr);

    TextBlockPtr label(TTextBlock::Create(TString(), 200, 200, 0, TString(kGameFont), 14, kBlack));
    TRect rect;
    PlaceTextRect(*label, rect, kNewLabelWidth / 2, kNewLabelHeight / 2,
                  TString::Format("<outline color='ffffff' size=2>%s</outline>", LabelText("new").CStr()),
                  PlaceAlign::kCentre, PlaceAlign::kCentre);
    // The turning point is given relative to the text's own rectangle: with its left edge at 10,
    // the texture's centre at 32 becomes 22.
    label->SetRotation(-15.0f, kNewLabelWidth / 2 - rect.left, kNewLabelHeight / 2 - rect.top);
    mNewLabelTexture =
        RenderText(label.get(), rect, kNewLabelWidth, kNewLabelHeight, TTexture::Get(TString("images/newflag.png")));
}

bool ShopWorld::RunBanner(float* timers, bool& reached) {
    // The third timer decides whether the banner is still running. At 0 the answer is false, and
    // UpdateGoalBanners may go on to the next banner.
    if (!(timers[2] > 0.0f))
        return false;
    // Happens on the banner's first step in the story, so the keeper cheers once; in challenge
    // mode reached stays as it was.
    if (!reached && !IsChallengeModeActive()) {
        reached = true;
        mKeeper.RequestCheer();
    }
    float scale = 1.0f;
    if (timers[0] > 0.0f) {
        timers[0] = CountDown(timers[0]);
        // b rises from 0 to 1 as the timer falls from 0.6 to 0: with 0.3 left it is 0.5.
        const float b = 1.0f - timers[0] / kBannerPhaseA;
        scale = float(0.5f * (0.5f * Wave(1.5f * b) + 0.5f + b));
    } else if (timers[1] > 0.0f) {
        // The middle phase holds the scale at 1.
        timers[1] = CountDown(timers[1]);
    } else {
        timers[2] = CountDown(timers[2]);
        // The remaining fraction goes through Ease, so 0.3 left passes in 0.5.
        scale = Ease(timers[2] / kBannerFade);
    }
    // One level serves both banners, as only one of them runs in a step. It is kept from going
    // below 0 before DrawGoalBanners uses it.
    mGoalBannerLevel = std::max(scale, 0.0f);
    return true;
}

void ShopWorld::UpdateGoalBanners() {
    mActiveBanner = GoalBanner::kNone;
    // RunBanner moves the timers, so the order counts: while the goal banner runs, the expert one
    // is not called and its timers stand still. Timers 0 to 2 belong to the goal, 3 to 5 to the
    // expert goal.
    if (IsGoalMet() && RunBanner(&mBannerTimings[0], mGoalBannerShown))
        mActiveBanner = GoalBanner::kGoal;
    else if (IsExpertGoalMet() && RunBanner(&mBannerTimings[3], mExpertBannerShown))
        mActiveBanner = GoalBanner::kExpert;
}

void ShopWorld::DrawGoalBanners() {
    // The nullptr branch makes the whole expression a temporary copy; binding it to a const
    // reference keeps it alive to the end of the function.
    const std::shared_ptr<TTexture>& banner = mActiveBanner == GoalBanner::kGoal     ? mGoalBannerTexture
                                              : mActiveBanner == GoalBanner::kExpert ? mExpertBannerTexture
                                                                                     : nullptr;
    if (banner)
        banner->DrawAt(400.0f, 300.0f, 1.0f, mGoalBannerLevel, 0.0f, 0);
}

int ShopWorld::FindNeedyCagesOffscreen() {
    int needy = 0;
    for (UpgradeId id : kUpgradeIds) {
        FRActor* cage = GetCageByKind(id);
        // Only cages an upgrade put on the floor (not one the ultra tank or the large bird cage
        // replaced), and only those wanting food or cleaning.
        if (!cage || cage->GetKind() != ActorKind::Cage || !cage->IsEnabled() || !cage->GetSprite())
            continue;
        // The cast relies on the kind test above.
        if (static_cast<FRPetCage*>(cage)->IsFedAndClean())
            continue;
        const TRect bounds = cage->GetSprite()->GetBounds(DrawParams(), -1);
        // The view offset turns floor positions into screen ones. At offset -300 a cage spanning
        // 100 to 280 ends at -20 and sets the left bit; one starting at 1150 lands at 850, past
        // the 800 wide screen, and sets the right bit. A cage partly in view sets neither.
        if (float(bounds.right) + mViewOffset.x <= 0.0f)
            needy |= kNeedyCageLeft;
        else if (float(bounds.left) + mViewOffset.x >= 800.0f)
            needy |= kNeedyCageRight;
    }
    return needy;
}
