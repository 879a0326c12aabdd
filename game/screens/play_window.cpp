// The play window.
#include "game/screens/play_window.h"

#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/graphics/render_facade.h"
#include "engine/online/qm_hiscores.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua_binding.h"
#include "engine/sound/sound.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"
#include "game/core/day_results.h"
#include "game/core/game_mode.h"
#include "game/core/shared_assets.h"
#include "game/core/step_length.h"
#include "game/core/story_weeks.h"
#include "game/core/usage_metrics.h"
#include "game/screens/game_context.h"
#include "game/screens/main_menu.h"
#include "platform/window/key_codes.h"

namespace {

// Runs the play screen around a ShopWorld: input handlers pass the mouse and keys on to it, and
// OnTick advances it and decides what follows. A finished day leads to the result script, and
// scripts steer the game back through the Lua functions bound in Init, such as PrepareNextWeek and
// ReplayLevel. Leaving from a result or the finale takes two ticks: one sets mQuitRequested, and
// the next acts on it before the world moves again. The story's week number also chooses between
// the opening comic, normal play and the finale.
constexpr int kFirstJudgedTick = 5;
constexpr uint8_t kKeyC = 67;
constexpr uint8_t kKeyL = 76;

// The play window's Lua globals, each name beside its method: binding and unbinding walk one list.
template <class Visit>
void ForEachGameLuaMember(Visit&& visit) {
    visit("SendGameMessage", &TGame::SendGameMessage);
    visit("StopMusic", &TGame::StopMusic);
    visit("PauseMusic", &TGame::PauseMusic);
    visit("ResumeMusic", &TGame::ResumeMusic);
    visit("PlayGameMusic", &TGame::PlayGameMusic);
    visit("SetRetryFlag", &TGame::SetRetryFlag);
    visit("SkipTutorial", &TGame::SkipTutorial);
    visit("PrepareNextWeek", &TGame::PrepareNextWeek);
    visit("ShowIntros", &TGame::ShowIntros);
    visit("ReplayLevel", &TGame::ReplayLevel);
    visit("ForceShoppingClose", &TGame::ForceShoppingClose);
}

}  // namespace

// Challenge mode starts with the intros flag set and no opening comic; the story starts the other
// way round.
TGame::TGame() {
    const bool challenge = IsChallengeModeActive();
    mIntros = challenge;
    mIntroComic = !challenge;
    mClock.Start();
}

// The functions were bound to this window, so they must not outlive it. The visitor's second
// parameter is auto because the listed methods differ in type; unbinding needs only the name.
// mScript is null when nothing was bound.
TGame::~TGame() {
    if (mScript)
        ForEachGameLuaMember([this](const char* name, auto) { UnbindLuaFunction(mScript, name); });
}

TWindow* TGame::Create() {
    if (ShopWorld::Get()) {
        LogPrintf("GameWindow: a shop world is already running; no second play window is made");
        return nullptr;
    }
    return new TGame();
}

void TGame::Init(TWindowStyle* style) {
    // The menu under the play screen stays alive: its music must not play over the game's.
    if (TMainMenu* menu = TMainMenu::GetCurrent())
        menu->StopMusic();
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (lua_State* L = mScript)
        ForEachGameLuaMember([L, this](const char* name, auto method) { BindLuaMember(L, name, this, method); });
    StartAnimation(kStepMs, true, true, false);
    if (TModalWindow* modal = GetModalParent())
        modal->SetFocusWindow(this);
    if (style && style->GetString(TString("loadsaved"), TString()) == "yes") {
        mWorld.OpenSavedStory();
        mWorld.mCalendar.Refresh();
    }
    mWorld.mCheat = false;
    // mTutorial and the button's place are set as a pair, since OnTick compares the world's
    // tutorial state with mTutorial to tell when the button must move.
    mTutorial = false;
    PlaceSkipTutorialButton(false);
    UpdateCovering();
}

// Compares with the present flag first, so SetFlags is called only on a change. In week 0 the flag
// is clear and Draw paints no world, which leaves the windows beneath visible.
void TGame::UpdateCovering() {
    const bool covers = mWorld.GetWeek() != 0;
    if (covers != ((GetFlags() & kWindowCovers) != 0))
        SetFlags(covers ? GetFlags() | kWindowCovers : GetFlags() & ~kWindowCovers);
}

void TGame::Draw() {
    TRenderFacade* renderer = TRenderFacade::Get();
    UpdateCovering();
    // End2d is reached only after a Begin2d that succeeded, so the two stay paired.
    if (!renderer || !renderer->Begin2d())
        return;
    if (mWorld.GetWeek() != 0)
        mWorld.Draw();
    renderer->End2d();
}

bool TGame::OnMouseDown(const TPoint* point) {
    // The button state is set before the pick. A null point still picks, but clicks no object.
    mWorld.mMouseButtonDown = true;
    mWorld.PickAt(true);
    if (point)
        mWorld.ClickObject(*point, DrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f), 1, -1);
    return true;
}

bool TGame::OnMouseButton(const TPoint*, int code) {
    if (code == 0)  // the right button released
        mWorld.KeeperStop();
    return true;
}

bool TGame::OnMouseUp(const TPoint*) {
    mWorld.mMouseButtonDown = false;
    mWorld.PickAt(false);
    return true;
}

bool TGame::OnMouseMove(const TPoint* point) {
    if (point)
        mWorld.OnMouseMove(*point);
    return true;
}

// Escape pauses whatever modifiers are held. The other keys need Shift and Alt together: with Alt
// alone the masked value differs from both and the key is left unhandled.
bool TGame::OnKeyDown(uint8_t key, int modifiers) {
    if (key == tw::platform::kKeyEscape) {
        mWorld.Pause();
        return true;
    }
    const int both = kEventModShift | kEventModAlt;
    if ((modifiers & both) != both)
        return false;
    if (key == kKeyC) {
        mWorld.mCheat = true;
        return true;
    }
    if (key == kKeyL) {
        mWorld.EndDay(true);
        return true;
    }
    return false;
}

// Messages other than these three are ignored. The combined one logs first, while the world still
// holds the day as played, because LeaveGame may end that day.
void TGame::SendGameMessage(TString message) {
    if (message == "logscore") {
        LogScore();
    } else if (message == "quit") {
        LeaveGame();
    } else if (message == "logscoreandquit") {
        LogScore();
        LeaveGame();
    }
}

void TGame::LeaveGame() {
    mWorld.SavePlayerFile();
    // A challenge is not left directly: its day is ended, ShowWeekResult then sets mQuitRequested,
    // and the following tick returns to the main menu. The story goes there at once.
    if (IsChallengeModeActive()) {
        mWorld.EndDay(true);
        return;
    }
    if (GameContext* context = GameContext::Get())
        context->QuitToMainMenu();
    mWorld.StopMusic();
}

void TGame::SkipTutorial() {
    // The skip is counted before StopTutorial, while the tutorial still reports that it is
    // running.
    if (mWorld.IsTutorialRunning())
        if (UsageMetrics* metrics = UsageMetrics::Active())
            metrics->CountTutorialSkip();
    mWorld.StopTutorial(true);
    // Set after StopTutorial, so the result reads as skipped whatever the stop itself leaves
    // there.
    mWorld.mTutorialResult = TutorialResult::kSkipped;
}

// The week is read only after AdvanceWeek, so the range test and the log lines speak of the new
// week. One past kWeekCount skips PrepareWeek, and in the story OnTick then starts the finale.
void TGame::PrepareNextWeek() {
    mWorld.StartDay();
    mWorld.AdvanceWeek();
    mWorld.PrepareSeasonMusic();
    mWorld.GetCatalog().CommitFlags();
    const int week = mWorld.GetWeek();
    if (week >= 1 && week <= kWeekCount)
        mWorld.PrepareWeek();
    mIntros = true;
    // Leaving week 0 makes the window cover those beneath it; this sets the flag without waiting
    // for the next Draw.
    UpdateCovering();
    // Past the story's last week no week begins: the year's board and the finale follow.
    if (!IsChallengeModeActive() && week > kWeekCount)
        LogPrintf("TGame::PrepareNextWeek: the story's %d weeks are done; the year's board and the finale follow",
                  kWeekCount);
    else
        LogPrintf("TGame::PrepareNextWeek: week %d begins (%s)", week,
                  IsChallengeModeActive() ? "challenge" : "story");
}

// Beyond the retry flag that SetRetryFlag also sets, this ends the day and sets mSkipEnd, which
// ShowWeekResult hands to WeekResultScript.
void TGame::ReplayLevel() {
    mWorld.EndDay(false);
    mWorld.mRetry = true;
    mSkipEnd = true;
}

void TGame::ShowWeekResult() {
    const bool challenge = IsChallengeModeActive();
    const int week = mWorld.GetWeek();
    // Only story weeks from 1 to kWeekCount are logged.
    if (!challenge && week >= 1 && week <= kWeekCount)
        LogDayMetrics();
    SetNormalCursor();
    mWorld.StopCleaningSound();
    mWorld.ResetStations();
    // A challenge day that did not end by walk-outs has no result: back to the menu.
    if (!challenge || mWorld.AreWalkOutsUsedUp()) {
        // The script is chosen before mSkipEnd is cleared, so one setting of the flag affects one
        // result. It starts out true, so the first result sees it set too.
        const TString script = WeekResultScript(mWorld, mSkipEnd);
        mSkipEnd = false;
        mWorld.StopMusic();
        mWorld.RunLua(script.CStr());
        if (challenge)
            SendGameMessage(TString("logscore"));
    }
    // Set with or without a result, so a challenge always ends in the main menu on the next tick.
    if (challenge)
        mQuitRequested = true;
}

void TGame::LogDayMetrics() {
    UsageMetrics* metrics = UsageMetrics::Active();
    if (!metrics)
        return;
    const ShopWorld& w = mWorld;
    DayMetrics day;
    day.week = w.GetWeek();
    day.argument = Number(w.mTutorialResult);
    day.customersServed = w.mCustomersServed;
    day.walkOuts = w.mWalkOuts;
    day.goalMet = w.IsGoalMet();
    day.unservedWalkOuts = w.mUnservedWalkOuts;
    day.storePetUses = w.mStorePetUses;
    day.deliveries = w.mDeliveries;
    day.speedBonuses = w.mSpeedBonuses;
    day.expertGoalMet = w.IsExpertGoalMet();
    day.agentBonuses = w.mAgentBonuses;
    day.keeperItemUses = w.mKeeperItemUses;
    day.earnings = w.mDayEarnings;
    day.messesCleaned = w.mMessesCleanedToday;
    day.biggestSale = w.mBiggestSaleToday;
    day.mean = w.mMeanSample;
    // mTickCount is not reset between days: it counts the ticks since this window was made.
    day.playCounter = mTickCount;
    metrics->WriteLevelCompleteStory(day);
}

// The report itself decides whether there is a score to log. The flag passed with the score is
// true for the story and false for a challenge.
void TGame::LogScore() {
    const ScoreReport report = ScoreAndMedals(mWorld);
    if (!report.log)
        return;
    GameContext* context = GameContext::Get();
    if (TQmHiscores* hiscores = context ? context->GetHiscores() : nullptr)
        hiscores->AddLocalScore(report.score, !IsChallengeModeActive(), nullptr, report.medals.CStr());
}

// The button is moved, not hidden: when it is not wanted it is parked at 650, 650.
void TGame::PlaceSkipTutorialButton(bool shown) {
    TWindow* button = FindChild(TString("skiptutorial"), -1);
    // Shown at the top, between the HUD's boards, over the shop's back wall: on the floor it stood
    // over what a tutorial asks the player to click (the vet station's cross).
    if (button && button->IsKindOf(TButton::ClassId()))
        button->MoveTo(shown ? 325 : 650, shown ? 6 : 650);
}

void TGame::SetNormalCursor() {
    TApplication* application = TApplication::Get();
    if (!application)
        return;
    if (std::shared_ptr<TTexture> cursor = mWorld.GetAssets().GetTexture(TString(kPointerCursor)))
        application->SetCursor(cursor, 0, 0, false);
}

void TGame::PlayEndSound() {
    mWorld.SetEndSoundPending(false);
    // The expert goal is asked first, so a day that meets both goals gets the expert sound.
    const char* name = mWorld.IsExpertGoalMet() ? "audio/sfx/week_expert.ogg"
                       : mWorld.IsGoalMet()       ? "audio/sfx/week_passed.ogg"
                                                  : "audio/sfx/week_failed.ogg";
    if (std::shared_ptr<TSound> sound = mWorld.GetAssets().GetSound(TString(name)))
        sound->Play(false);
}

// The order of the steps matters: a pending quit comes first, then the opening comic, then the
// world's step, and only then the judging of the day. The early returns skip the redraw request
// and the usage section at the bottom.
bool TGame::OnTick() {
    const bool challenge = IsChallengeModeActive();
    if (mQuitRequested) {
        if (challenge) {
            if (GameContext* context = GameContext::Get())
                context->QuitToMainMenu();
        } else {
            SendGameMessage(TString("quit"));
        }
        return true;
    }
    if (GameContext* context = GameContext::Get())
        if (!context->IsAutoPauseEnabled())
            context->EnableAutoPause();

    // A clock running backwards counts as no time passed.
    const uint32_t now = mClock.GetTime();
    const uint32_t elapsedMs = now >= mLastClock ? now - mLastClock : 0;
    mLastClock = now;
    // The measured time goes to UpdateView alone; Tick takes no time and advances by its own step.
    // Readings of 1020 and then 1040 ms give 0.02 s.
    const float seconds = float(elapsedMs) / 1000.0f;
    ++mTickCount;
    // Taken before the world moves, so that NoteSection can see whether this tick changed the play
    // state.
    const int playState = mWorld.mPlayState;

    // Runs once, in the story's week 0, and the world does not advance in that tick.
    if (!challenge && mIntroComic && mWorld.GetWeek() == 0) {
        SetNormalCursor();
        mWorld.RunLua("DoModal('scripts/comic_intro.lua')");
        mIntroComic = false;
        return true;
    }

    mWorld.UpdateView(seconds);
    mWorld.Tick();

    const bool tutorial = mWorld.IsTutorialRunning();
    // The count is already raised, so ticks 1 to 4 judge nothing. Neither does a tick on which the
    // tutorial starts or stops: the else branch notes the new state, and judging resumes on the
    // next tick.
    if (mTickCount >= kFirstJudgedTick && tutorial == mTutorial) {
        if (mWorld.IsDayFinished()) {
            // While the end phase is active the result is held back; the sound plays only once
            // that phase is no longer waiting.
            if (mWorld.IsEndPhaseActive()) {
                if (!mWorld.IsEndPhaseWaiting())
                    PlayEndSound();
                return true;
            }
            // A result dialog closed without a new day would otherwise reopen every tick.
            if (mWorld.TakeResultTurn())
                ShowWeekResult();
            return true;
        }
        // Reached when the week has gone past kWeekCount. The score is logged before the finale
        // runs, and the next tick sends "quit", which saves the player file on the way out.
        if (!challenge && mWorld.GetWeek() > kWeekCount) {
            SetNormalCursor();
            mWorld.PlayCreditsMusic();
            SendGameMessage(TString("logscore"));
            mWorld.RunLua("DoModal('scripts/comic_finale.lua')");
            mQuitRequested = true;
            return true;
        }
    } else {
        mTutorial = tutorial;
        PlaceSkipTutorialButton(tutorial);
    }
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
    NoteSection(playState);
    return true;
}

// The range test relies on the play states' numeric order from kPlayHalted to kPlayChallenge.
// Inside it every state but the tutorial counts as the story section, and a section already set is
// not set again.
void TGame::NoteSection(int playStateBefore) {
    const int state = mWorld.mPlayState;
    if (state == playStateBefore || state < kPlayHalted || state > kPlayChallenge)
        return;
    UsageMetrics* metrics = UsageMetrics::Active();
    const int section = state == kPlayTutorial ? kUsageTutorial : kUsageStory;
    if (metrics && metrics->GetSection() != section)
        metrics->SetSection(section);
}
