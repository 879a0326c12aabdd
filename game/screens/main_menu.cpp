// The title screen.
#include "game/screens/main_menu.h"

#include "engine/core/application.h"
#include "engine/core/file.h"
#include "engine/core/path_map.h"
#include "engine/core/platform_shell.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua_binding.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "engine/ui/markup_escape.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/game_mode.h"
#include "game/core/player_file.h"
#include "game/core/popup_text.h"
#include "game/core/shared_assets.h"
#include "game/core/sound_groups.h"
#include "game/core/step_length.h"
#include "game/core/usage_metrics.h"
#include "game/core/user_map.h"
#include "game/screens/game_context.h"

#include <cctype>

namespace {

const char* const kCrossSellFile = "xsell/xsell.xml";
// The game's pointer, as start-up sets it.
constexpr int kPointerHotSpot = 1;
// The welcome line shrinks down to this size to fit its box.
constexpr int kSmallestWelcomeSize = 9;

// The menu's Lua globals, each name beside its method: binding and unbinding walk one list.
template <class Visit>
void ForEachMenuLuaMember(Visit&& visit) {
    visit("SetWelcomeName", &TMainMenu::SetWelcomeName);
    visit("SaveExists", &TMainMenu::SaveExists);
    visit("ValidateName", &TMainMenu::ValidateName);
}

// A line of the laid-out block that starts in the middle of a word: a name too wide for the line
// is cut in two rather than moved whole onto the next.
bool BreaksInsideAWord(const TTextBlock& block) {
    const char* text = block.GetText().CStr();
    const auto& lines = block.GetLines();
    for (size_t i = 1; i < lines.size(); ++i)
        for (const TTextRun& run : lines[i]->runs)
            if (run.HasText()) {
                if (run.first > 0 && text[run.first - 1] != ' ')
                    return true;
                break;
            }
    return false;
}

struct ButtonSpec {
    const char* label;
    const char* lua;
    float x, y, start, end;
};
const ButtonSpec kButtons[TMainMenu::kButtonCount] = {
    {"gamemode1", "RunStoryMode();", 102, 221, 0.00f, 0.50f},
    {"challengemain", "RunChallengeMode();", 102, 276, 0.25f, 0.75f},
    {"changemain", "DoModal('scripts/chooseplayer.lua');", 704, 46, 1.50f, 2.00f},
    {"helpmain", "DoModal('scripts/help.lua');", 116, 383, 0.75f, 1.25f},
    {"scoresmain", "SwapToModal('scripts/hiscore.lua');", 102, 331, 0.50f, 1.00f},
    {"optionsmain", "DoModal('scripts/options.lua');", 130, 436, 1.00f, 1.50f},
    {"quitmain", "RunQuitPrompt();", 150, 488, 1.25f, 1.75f},
    {"moregames", "DoModal('xsell/xsell.lua');", 169, 543, 1.75f, 2.25f},
};

struct StateLook {
    const char* image;
    int offsetX, offsetY;
    TVec4 colour;
};
const StateLook kStates[3] = {
    {"title/normal.png", 0, 1, TVec4(1.0f, 0.8f, 0.13f, 1.0f)},
    {"title/highlight.png", 0, 1, TVec4(1.0f, 0.89f, 0.57f, 1.0f)},
    {"title/pressed.png", 3, 4, TVec4(1.0f, 0.89f, 0.57f, 1.0f)},
};

const TVec2 kTrailPoints[3][2] = {
    {TVec2(115, 600), TVec2(800, 185)},
    {TVec2(370, 0), TVec2(75, 600)},
    {TVec2(0, 320), TVec2(585, 600)},
};

TMainMenu* gCurrentMenu = nullptr;

void Invalidate() {
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
}

TVec3 LerpVec3(const TVec3& from, const TVec3& to, float t, float duration) {
    if (t <= 0.0f)
        return from;
    if (t >= duration)
        return to;
    const float f = t / duration;
    return TVec3(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f);
}

}  // namespace

bool IsValidPlayerName(const TString& name) {
    bool sign = false;
    const char* text = name.CStr();
    for (int i = 0; i < name.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return false;
        if (std::isalnum(c))
            sign = true;
        else if (c != ' ')
            return false;
    }
    return sign;
}

TMainMenu* TMainMenu::GetCurrent() { return gCurrentMenu; }

TWindow* TMainMenu::Create() { return new TMainMenu(); }

TMainMenu::TMainMenu() {
    gCurrentMenu = this;
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageTitle);

    mMusic = TSound::Get("audio/music/mainmenu.ogg", false, kMusicGroup);
    if (mMusic)
        mMusicInstance = mMusic->Play(true);

    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (lua_State* L = mScript)
        ForEachMenuLuaMember([L, this](const char* name, auto method) { BindLuaMember(L, name, this, method); });

    mRollover = TSound::Get("audio/sfx/click1.ogg", true, kEffectsGroup);
    mPress = TSound::Get("audio/sfx/click3.ogg", true, kEffectsGroup);
    mLogo = TTexture::Get("title/logo.png");
    mMoreGames = FileExists(kCrossSellFile);

    mButtons.resize(kButtonCount);
    for (MenuButton& button : mButtons)
        button.SetSounds(mRollover, mPress);
    BuildButtonTextures();
    for (int i = 0; i < kButtonCount; ++i) {
        MenuButton& button = mButtons[size_t(i)];
        button.mX = kButtons[i].x;
        button.mY = kButtons[i].y;
        button.mStart = kButtons[i].start;
        button.mEnd = kButtons[i].end;
        button.mDirty = true;
    }
    AnimateButtons();
    ShowPointer();
    mLogoParams.mTransform.m[2][0] = mLogoStart.x;
    mLogoParams.mTransform.m[2][1] = mLogoStart.y;
    for (int i = 0; i < 3; ++i)
        mTrails[i].Set(kTrailPoints[i][0], kTrailPoints[i][1]);
}

TMainMenu::~TMainMenu() {
    // Windows die late: the menu that replaced this one may already own the globals.
    if (mScript)
        ForEachMenuLuaMember([this](const char* name, auto) { UnbindLuaMemberOf(mScript, name, this); });
    if (gCurrentMenu == this)
        gCurrentMenu = nullptr;
    StopMusic();
}

void TMainMenu::ShowPointer() {
    TApplication* application = TApplication::Get();
    if (!application)
        return;
    std::shared_ptr<TTexture> pointer = TTexture::GetSimple(kPointerCursor);
    if (!pointer)
        return;
    // The shop's hand, say, when the game returns here: the menu shows the game's own pointer.
    const TPlatformShell* shell = application->GetShell();
    if (shell && shell->GetCursorTexture() == pointer && shell->GetCursorHotX() == kPointerHotSpot &&
        shell->GetCursorHotY() == kPointerHotSpot)
        return;
    application->SetCursor(pointer, kPointerHotSpot, kPointerHotSpot, false);
}

void TMainMenu::StopMusic() {
    // Only this menu's own instance: the next menu plays the same cached sound.
    if (mMusic && mMusicInstance)
        mMusic->Stop(mMusicInstance);
    mMusicInstance.reset();
}

void TMainMenu::Init(TWindowStyle*) { StartAnimation(kStepMs, true, true, false); }

void TMainMenu::PostInit(TWindowStyle* style) {
    SetWelcomeName();
    TWindow::PostInit(style);
    if (!mMoreGames) {
        if (TWindow* more = FindChild("moregames", -1)) {
            more->SetFlags(more->GetFlags() & ~kWindowVisible);
            Invalidate();
        }
    }
}

void TMainMenu::SetWelcomeName() {
    TWindow* welcome = FindChild("welcome", -1);
    if (!welcome)
        return;
    GameContext* context = GameContext::Get();
    // Nobody is welcomed back while no player is chosen.
    if (!context || context->GetNumUsers() == 0 || context->GetCurrentUserName().IsEmpty()) {
        welcome->SetFlags(welcome->GetFlags() & ~kWindowVisible);
        Invalidate();
        return;
    }
    welcome->SetFlags(welcome->GetFlags() | kWindowVisible);
    Invalidate();
    if (welcome->IsKindOf(TText::ClassId())) {
        // The name is the player's own text: it must show as typed, never as markup.
        const TString name = EscapeMarkup(context->GetCurrentUserName());
        TText* text = static_cast<TText*>(welcome);
        text->SetLabel(TString::Format("<font color='683F91'><b>%s %s</b></font>", LabelText("welcome").CStr(),
                                       name.CStr()));
        FitWelcome(text);
    }
}

void TMainMenu::FitWelcome(TText* welcome) {
    TTextBlock* block = welcome->GetBlock();
    if (!block)
        return;
    // A long name would run out of the plate over the sky: the line shrinks until it fits, and
    // a shorter name gets the described size back.
    if (mWelcomeSize == 0)
        mWelcomeSize = block->GetFontSize();
    int size = mWelcomeSize;
    block->SetFontSize(size);
    for (;;) {
        TRect extent;
        block->Measure(&extent, 1.0f);
        const bool fits = extent.right - extent.left <= block->GetBoxWidth() &&
                          extent.bottom - extent.top <= block->GetBoxHeight() && !BreaksInsideAWord(*block);
        if (fits || size <= kSmallestWelcomeSize)
            break;
        block->SetFontSize(--size);
    }
    Invalidate();
}

bool TMainMenu::SaveExists() {
    // A damaged player file is still a story to continue from its intact weeks, never one to
    // start over and write across.
    UserMap* users = UserMap::Get();
    return users && HasSavedStory(users->GetStem(GetCurrentPlayerName()));
}

bool TMainMenu::ValidateName(TString name) { return IsValidPlayerName(name); }

void TMainMenu::BuildButtonTextures() {
    // The three pictures stay loaded while every button is made from them; each button would
    // otherwise read and decode them again.
    std::shared_ptr<TTexture> pictures[3];
    for (int s = 0; s < 3; ++s)
        pictures[s] = TTexture::Get(kStates[s].image);
    for (int i = 0; i < kButtonCount; ++i) {
        std::shared_ptr<TTexture> images[3];
        for (int s = 0; s < 3; ++s)
            images[s] = MakeButtonTexture(kStates[s].image, kButtons[i].label, kStates[s].offsetX,
                                          kStates[s].offsetY, 20, kStates[s].colour, 0, "000000");
        mButtons[size_t(i)].SetImages(images[0], images[1], images[2]);
    }
}

std::shared_ptr<TTexture> TMainMenu::MakeButtonTexture(const TString& imageName, const TString& label, int offsetX,
                                                       int offsetY, int fontSize, const TVec4& colour,
                                                       int outlineSize, const TString& outlineColour) {
    std::shared_ptr<TTexture> image = TTexture::Get(imageName);
    const int width = image ? image->GetWidth() : 0;
    const int height = image ? image->GetHeight() : 0;
    // Without its background a button has nothing to draw on: no picture, no render target.
    if (width <= 0 || height <= 0)
        return nullptr;
    TString text = LabelText(label);
    TTextBlock* block = TTextBlock::Create(text, width, height, 0, "fonts/arial.mvec", fontSize, colour);
    if (!block)
        return nullptr;
    if (outlineSize > 0)
        text = TString::Format("<outline color='%s' size=%d>%s</outline>", outlineColour.CStr(), outlineSize,
                               text.CStr());
    text = TString::Format("<b>%s</b>", text.CStr());
    TRect rect;
    PlaceTextRect(*block, rect, width / 2 + offsetX, height / 2 + offsetY, text, PlaceAlign::kCentre,
                  PlaceAlign::kCentre);

    std::shared_ptr<TTexture> result = TTexture::Create(width, height, true);
    if (result) {
        result->Clear();
        image->CopyTo(0, 0, nullptr, result.get());
        TTextDrawParams params;  // the label goes over the copied picture
        params.rect = rect;
        params.target = result;
        block->Draw(params);
        TRenderFacade* renderer = TRenderFacade::Find();
        if (image->HasAlpha() && renderer && renderer->BeginRenderTarget(result, TRenderTargetMode::kAlphaMask)) {
            if (renderer->Begin2d()) {
                image->DrawAt(float(width) / 2, float(height) / 2, 1.0f, 1.0f, 0.0f, 0);
                renderer->End2d();
            }
            renderer->EndRenderTarget();
        }
    }
    TTextBlock::Destroy(block);
    return result;
}

bool TMainMenu::IsShown(int button) const { return button != kMoreGamesButton || mMoreGames; }

void TMainMenu::AnimateButtons() {
    for (MenuButton& button : mButtons) {
        const float r = RampFactor(button.mStart, mIntroTime, button.mEnd);
        const float b = BumpFactor(button.mStart, mIntroTime, button.mEnd);
        button.mScaleX = r;
        button.mScaleY = r + b;
        button.mDirty = true;
    }
    Invalidate();
}

void TMainMenu::UpdateButtonStates() {
    if (mIntroTime < kIntroEnd)
        return;
    Invalidate();
    for (int i = 0; i < kButtonCount; ++i)
        if (IsShown(i))
            mButtons[size_t(i)].UpdateState(mButtonHeld, mMouseX, mMouseY);
}

bool TMainMenu::OnTick() {
    if (UsageMetrics* metrics = UsageMetrics::Active())
        if (metrics->GetSection() != kUsageTitle)
            metrics->SetSection(kUsageTitle);
    // From the tick count: adding 0.05 up in floats ends the intro a tick late (3.2499 after 65).
    ++mTicks;
    mIntroTime = float(double(mTicks) * kIntroStep);
    // The tick that ends the intro still moves the logo: it lands on its end, not one step short.
    if (mIntroTime - float(kIntroStep) < kIntroEnd) {
        AnimateButtons();
        UpdateButtonStates();
        const TVec3 logo = LerpVec3(mLogoStart, mLogoEnd, mIntroTime, kIntroEnd);
        mLogoParams.mTransform.m[2][0] = logo.x;
        mLogoParams.mTransform.m[2][1] = logo.y;
        Invalidate();
    }
    if (mIntroTime > kPawsFrom)
        StepPawTrails();
    return true;
}

void TMainMenu::StepPawTrails() {
    for (PawTrail& trail : mTrails)
        if (trail.mAppearTime < trail.mTotal) {
            trail.Update(kStepSeconds);
            return;
        }
    for (PawTrail& trail : mTrails)
        if (!trail.IsDone()) {
            trail.Update(kStepSeconds);
            return;
        }
    for (PawTrail& trail : mTrails) {
        trail.mAppearTime = 0.0f;
        trail.mFadeTime = 0.0f;
    }
}

bool TMainMenu::OnMouseDown(const TPoint* point) {
    mButtonHeld = true;
    if (point) {
        mMouseX = point->x;
        mMouseY = point->y;
    }
    UpdateButtonStates();
    return true;
}

bool TMainMenu::OnMouseMove(const TPoint* point) {
    if (point) {
        mMouseX = point->x;
        mMouseY = point->y;
    }
    UpdateButtonStates();
    return true;
}

bool TMainMenu::OnMouseUp(const TPoint* point) {
    mButtonHeld = false;
    if (point) {
        mMouseX = point->x;
        mMouseY = point->y;
    }
    UpdateButtonStates();
    if (mIntroTime < kIntroEnd)
        return true;
    for (int i = 0; i < kButtonCount; ++i) {
        if (!IsShown(i) || mButtons[size_t(i)].GetState() == ButtonState::kNormal)
            continue;
        mButtons[size_t(i)].PlayPressSound();
        TWindowManager* manager = TWindowManager::Get();
        if (manager && manager->GetScript())
            manager->GetScript()->DoLuaString(kButtons[i].lua);
        if (i == kHelpButton)
            if (UsageMetrics* metrics = UsageMetrics::Active())
                metrics->SetSection(kUsageHelp);
        // A dialog it opened has the pointer now: nothing stays lit under it, nor after it
        // closes, until the pointer moves over the menu again.
        if (manager && manager->GetTopModal() != GetModalParent()) {
            mMouseX = -1;
            mMouseY = -1;
            UpdateButtonStates();
        }
        break;
    }
    return true;
}

void TMainMenu::Draw() {
    TRenderFacade* renderer = TRenderFacade::Get();
    if (!renderer || !renderer->Begin2d())
        return;
    for (PawTrail& trail : mTrails)
        if (trail.mFadeTime < trail.mTotal)
            trail.GetRoot()->Draw(DrawParams(), -1);
    for (int i = 0; i < kButtonCount; ++i) {
        if (!IsShown(i))
            continue;
        mButtons[size_t(i)].UpdateSprite();
        mButtons[size_t(i)].GetSprite()->Draw(DrawParams(), 0);
    }
    if (mLogo)
        mLogo->Draw(mLogoParams);
    renderer->End2d();
}
