// The progress screen: its life, the dialog keys, the tick, the mouse, the week changes and the
// wipe between the pages.
#include "game/screens/progress_screen.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/save_failures.h"
#include "engine/core/save_lock.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_quoted.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "engine/ui/markup_escape.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"
#include "game/core/game_mode.h"
#include "game/core/script_sink.h"
#include "game/core/player_notices.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"
#include "game/core/step_length.h"
#include "game/core/story_weeks.h"
#include "game/core/usage_metrics.h"
#include "game/core/week_snapshot.h"

#include <algorithm>
#include <optional>

namespace {

const char kProgressLuaName[] = "SendProgressMessage";

// The screen whose member the Lua global calls now. A screen popped by a menu change is deleted
// later, possibly after its successor bound the global: only the screen named here unbinds it.
TProgress* gBoundProgress = nullptr;
bool gNoWorldLogged = false;

// Tests catch the Lua lines here instead of running them.
ScriptSink& LuaLines() {
    static ScriptSink sink;
    return sink;
}

}  // namespace

void TProgress::SetScriptSink(std::function<void(const char*)> sink) { LuaLines().Set(std::move(sink)); }

TWindow* TProgress::Create() { return new TProgress(); }

TProgress::TProgress() : mWorld(ShopWorld::Get()) {
    mChallenge = IsChallengeModeActive();
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageMisc);
    if (!mWorld) {
        // A script that opens the board outside a game: there is nothing to show or change.
        if (!gNoWorldLogged)
            LogPrintf("TProgress: no shop world; the board only closes");
        gNoWorldLogged = true;
        return;
    }
    LoadButton(mButtons[kStartContinue], TVec2(624.0f, 414.0f), "continue");
    LoadButton(mButtons[kEndContinue], TVec2(610.0f, 416.0f), "continue");
    LoadButton(mButtons[kRetry], TVec2(90.0f, 416.0f), "retry");
    LoadTextBlocks();
    SetupGoalStamp(mGoalStamp, mWorld->GetDayGoal(), TVec2(188.0f, 183.0f), "backgrounds/eow_normal.png",
                   TVec2(188.0f, 182.0f));
    SetupArrow();
    SetupGoalStamp(mExpertStamp, mWorld->GetExpertGoal(), TVec2(330.0f, 182.0f), "backgrounds/eow_expert.png",
                   TVec2(330.0f, 176.0f));
    SetupSparkles();
    SetupEarningsStamp();
    SetupDollarSigns();
    RefreshNumberTextures();
}

TProgress::~TProgress() {
    if (gBoundProgress == this) {
        if (mScript)
            UnbindLuaFunction(mScript, kProgressLuaName);
        gBoundProgress = nullptr;
    }
}

void TProgress::RunLua(const char* text) { LuaLines().Run(text); }

void TProgress::Init(TWindowStyle* style) {
    StartAnimation(kStepMs, true, true, false);
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (mScript) {
        BindLuaMember(mScript, kProgressLuaName, this, &TProgress::SendProgressMessage);
        gBoundProgress = this;
    }
    const TString pass = style ? style->GetString(TString("pass"), TString()) : TString();
    mPassed = mExpert = false;
    if (pass == "expert")
        mPassed = mExpert = true;
    else if (pass == "yes")
        mPassed = true;
    const TString msg = style ? style->GetString(TString("msg"), TString()) : TString();
    mMessage = msg.IsEmpty() ? TString() : LabelText(msg);
    mSkipEnd = !(style && style->GetString(TString("skipend"), TString()) == "no");
    if (!mWorld)
        return;
    mRetry = mWorld->mRetry;
    mOpening = mSkipEnd && !mRetry && mWorld->OpenedSavedStory();
    // Each page's board is loaded when it first shows; the start page's waits otherwise.
    if (!mSkipEnd)
        mEndBackground = mWorld->GetAssets().GetTexture(TString("backgrounds/eow"));
    LayoutStatistics();
    FillTexts();
    if (!mSkipEnd) {
        const char* name = mPassed ? "audio/music/eow_pass.ogg" : "audio/music/eow_fail.ogg";
        if (std::shared_ptr<TSound> music = TSound::Get(TString(name), true, kMusicGroup))
            mMusic = music->Play(false);
    }
}

void TProgress::SendProgressMessage(TString message) {
    if (message == "cancelreplay")
        mReplayWeek = -1;
    else if (message == "trysaveagain")
        mSaveAnswer = SaveAnswer::TryAgain;
    else if (message == "playonunsaved")
        mSaveAnswer = SaveAnswer::PlayOnUnsaved;
}

int TProgress::WeekReached() const { return std::clamp(mWorld->mWeekReached, 0, kWeekCount); }

void TProgress::RaiseProgressWeek() {
    int& week = mWorld->GetProgress().At(ProgressRecord::kWeek);
    week = std::max(week, WeekReached());
}

bool TProgress::OnTick() {
    if (!mWorld)
        return true;
    if (mReplayWeek >= 0) {
        ReplayWeek(mReplayWeek + 1);
        LeaveScreen();
        mReplayWeek = -1;
        return true;
    }
    if (mSaveAnswer != SaveAnswer::None) {
        if (mSaveAnswer == SaveAnswer::PlayOnUnsaved)
            mWorld->PlayOnUnsaved();
        mSaveAnswer = SaveAnswer::None;
        ContinueToNextWeek();
    }
    if (mCapturePending)
        CaptureForWipe();
    // The wipe's large pictures load one a tick while the end page shows, not in the opening.
    if (!mSkipEnd && !mStartOfWeek && !mWiping)
        LoadWipePart();
    if (mWiping) {
        mWipeProgress += kStepSeconds;
        if (mWipeProgress >= 1.0f)
            mWiping = false;
        RequestRedraw();
        return true;
    }
    if (mStartMusicRequested) {
        if (std::shared_ptr<TSound> music = TSound::Get(TString("audio/music/startofweek.ogg"), true, kMusicGroup))
            mMusic = music->Play(false);
        else
            mMusic.reset();
        mStartMusicRequested = false;
    }
    if (mStartOfWeek) {
        mWorld->mCalendar.Update();
        RequestRedraw();
    } else if (mSkipEnd) {
        const bool advanced = mRetry ? (RestartWeek(), true) : AdvanceWeek();
        mSkipEnd = false;
        if (advanced) {
            ShowStartOfWeek();
        } else {
            // The skipped end page shows after all, with nothing but why the week is not saved.
            mOpeningNotSaved = true;
            LayoutSaveFailure();
            if (!mEndBackground)
                mEndBackground = mWorld->GetAssets().GetTexture(TString("backgrounds/eow"));
        }
        RequestRedraw();
    } else if (!mOpeningNotSaved) {
        TallyStep();
    }
    RunAnimators();
    return true;
}

void TProgress::UpdateHover() {
    for (Button& button : mButtons) {
        const ButtonState state = ButtonStateOf(button.mHit.Contains(mMouse), mButtonHeld);
        if (state != button.mState) {
            button.mState = state;
            RequestRedraw();
        }
    }
    const int cell = mWorld->mCalendar.HitTest(mMouse);
    if (cell != mHoveredCell) {
        mHoveredCell = cell;
        RequestRedraw();
    }
}

bool TProgress::OnMouseDown(const TPoint* point) {
    if (point)
        mMouse = *point;
    mButtonHeld = true;
    if (mWorld)
        UpdateHover();
    return true;
}

bool TProgress::OnMouseMove(const TPoint* point) {
    if (point)
        mMouse = *point;
    if (mWorld)
        UpdateHover();
    return true;
}

bool TProgress::IsReplayPromptDefined() const {
    if (!mScript)
        return false;
    lua_getglobal(mScript, "ReplayPrompt");
    const bool defined = lua_isfunction(mScript, -1);
    lua_pop(mScript, 1);
    return defined;
}

bool TProgress::OnMouseUp(const TPoint* point) {
    if (point)
        mMouse = *point;
    mButtonHeld = false;
    if (!mWorld) {
        RunLua("CloseWindow(nil);");
        return true;
    }
    UpdateHover();
    // The board under the wipe is a picture: a second click of a double click would land on the
    // next page's continue, 14 px away, and skip the new week.
    if (mCapturePending || mWiping)
        return true;
    if (mStartOfWeek) {
        if (mButtons[kStartContinue].mHit.Contains(mMouse)) {
            if (mChallenge)
                RunLua("CloseWindow(nil);");
            else
                LeaveScreen();
            return true;
        }
        const int cell = mHoveredCell;
        const int reached = WeekReached();
        if (cell < 0 || cell > reached)
            return true;
        mReplayWeek = cell;
        if (cell < reached - 1) {
            // Without the prompt the replay would start unconfirmed.
            if (IsReplayPromptDefined()) {
                RunLua("ReplayPrompt();");
            } else {
                LogPrintf("TProgress::OnMouseUp: ReplayPrompt is not a function; the replay is cancelled");
                mReplayWeek = -1;
            }
        }
        return true;
    }
    if (mButtons[kEndContinue].mHit.Contains(mMouse) && (mPassed || mChallenge || !mSaveFailure.IsEmpty())) {
        if (mChallenge)
            RunLua("CloseWindow(nil);");
        else
            ContinueToNextWeek();
    } else if (mButtons[kRetry].mHit.Contains(mMouse) && !mChallenge && !mOpeningNotSaved) {
        mCapturePending = true;
        ReplayWeek(mWorld->GetWeek());
        ShowStartOfWeek();
    }
    return true;
}

bool TProgress::AdvanceWeek() {
    mWorld->BankDayEarnings();  // banking again after a failed save adds nothing: the day is 0
    int week = mWorld->GetWeek();
    // The player file moves on only past a week whose snapshot is on the disk whole: otherwise the
    // next Continue would find a week that was never saved.
    // Nor does a save go over what another copy has saved since this one read the story. The
    // check, the week and the player file are one step: a copy saving in the same instant waits,
    // then finds this one's save.
    std::optional<TSaveLock> lock;
    if (mWorld->SavesStory())
        lock.emplace(WeekSnapshotFileName(ShopWorld::CurrentPlayerStem(), week));
    if (lock && lock->IsBusy()) {
        ShowSaveFailure(week, kSaveErrorBusy);
        return false;
    }
    int refused = mWorld->SavesStory() ? mWorld->SavedByAnotherCopy(week) : 0;
    // A story just opened holds nothing of this copy's to save: what another copy saved since it
    // was read is the story now. It is read again, under the lock, and gone on from.
    if (refused != 0 && mOpening) {
        ReopenStory();
        week = mWorld->GetWeek();
        refused = mWorld->SavedByAnotherCopy(week);
    }
    // The prompts wait for the player: the lock is let go before any shows.
    if (refused != 0) {
        lock.reset();
        ShowSaveFailure(week, refused);
        return false;
    }
    if (mWorld->SavesStory() && !mWorld->SaveWeekSnapshot(week)) {
        lock.reset();
        ShowSaveFailure(week, mWorld->GetLastSaveError());
        return false;
    }
    mSaveFailure = TString();
    mOpeningNotSaved = false;
    mOpening = false;
    const Season s0 = mWorld->SeasonOf();
    RaiseProgressWeek();
    // Played on unsaved, the shop goes on as it stands: a file of this week on the disk is an
    // older story's.
    if (mWorld->IsPlayingUnsaved())
        mWorld->ReturnHeldItemsToStock();
    else
        LoadSnapshot(mWorld->GetWeek());
    RunLua("PrepareNextWeek();");
    mWorld->SavePlayerFile();
    lock.reset();
    const Season s1 = mWorld->SeasonOf();
    if (!mChallenge && s1 != s0)
        ShowSeasonComic(s1);
    return true;
}

void TProgress::ContinueToNextWeek() {
    if (AdvanceWeek()) {
        mCapturePending = true;
        ShowStartOfWeek();
    }
}

void TProgress::ReopenStory() {
    mWorld->OpenSavedStory();
    const TString week = TString::Format("%d", mWorld->mWeekReached);
    LogPrintf("TProgress::ReopenStory: another copy of the game saved the story while this one opened it; it is "
              "read again and goes on from the end of week %s",
              week.CStr());
    PostPlayerNotice("storysavedmeanwhile", LabelText("storysavedmeanwhilebody", week));
}

void TProgress::ShowSaveFailure(int week, int error) {
    // The board tells it: the same failure does not come up again as a message box.
    if (const TString stem = ShopWorld::CurrentPlayerStem(); !stem.IsEmpty())
        TakeSaveFailure(WeekSnapshotFileName(stem, week), nullptr);
    // A story just opened has no week of this copy's to save: it waits for another copy's save to
    // end, and a try once it has goes on from that save.
    const bool waiting = mOpening && error == kSaveErrorBusy;
    mSaveFailure = waiting ? LabelText("openingbusy")
                           : LabelText("weeknotsaved", TString::Format("%d", week), SaveFailureReason(error));
    LayoutSaveFailure();
    RequestRedraw();
    // The player is never held here: the prompt offers to try again or to play on unsaved.
    const TString told = waiting ? LabelText("openingbusyprompt")
                                 : LabelText("weeknotsavedprompt", TString::Format("%d", week),
                                             SaveFailureReason(error));
    if (waiting)
        LogPrintf("TProgress::AdvanceWeek: the story just opened is being saved by another copy; the board stays "
                  "for another try; the player is told: %s",
                  told.CStr());
    else
        LogPrintf("TProgress::AdvanceWeek: week %d could not be saved; the board stays for another try; the player "
                  "is told: %s",
                  week, told.CStr());
    const TString body = TString("#") + EscapeMarkup(told);
    RunLua(TString::Format("SaveFailedPrompt(%s%s);", LuaQuoted(body).c_str(), waiting ? ", 'storybeingsaved'" : "")
               .CStr());
}

void TProgress::ReplayWeek(int week) {
    const Season s0 = mWorld->SeasonOf();
    RaiseProgressWeek();
    // Before week 1 there is no snapshot: "user:Ann-1.dat" would be another player's file.
    if (week >= 1)
        LoadSnapshot(week - 1);
    mWorld->LoadPlayerFile();
    RunLua("PrepareNextWeek();");
    const Season s1 = mWorld->SeasonOf();
    if (!mChallenge && s1 != s0)
        ShowSeasonComic(s1);
}

void TProgress::LoadSnapshot(int week) {
    mSnapshotAsked = week;
    const ShopWorld::SnapshotRead read = mWorld->ReadWeekSnapshot(week);
    if (read == ShopWorld::SnapshotRead::Damaged || (read == ShopWorld::SnapshotRead::Missing && week > 0))
        PostPlayerNotice("weekunreadable", LabelText("replayunreadablebody", TString::Format("%d", week)));
}

void TProgress::RestartWeek() { ReplayWeek(mWorld->GetWeek()); }

void TProgress::ShowStartOfWeek() {
    mStartOfWeek = true;
    LoadStartBackground();
    FillTexts();
    mWorld->mCalendar.Refresh();
    mStartMusicRequested = true;
}

void TProgress::LeaveScreen() {
    const int week = mWorld->GetWeek();
    if (week >= 2 && week <= kWeekCount)
        RunLua("SwapToModal('scripts/shopping.lua', gDialogTable);");
    else
        RunLua("CloseWindow(nil);");
}

void TProgress::ShowSeasonComic(Season season) {
    if (TApplication* application = TApplication::Get())
        if (const std::shared_ptr<TTexture>& cursor = mWorld->mCursors[0])
            application->SetCursor(cursor, 0, 0, false);
    // The year opens in spring with no comic of its own.
    const char* comic = nullptr;
    switch (season) {
    case Season::kSpring: return;
    case Season::kSummer: comic = "DoModal('scripts/comic_summer.lua')"; break;
    case Season::kFall: comic = "DoModal('scripts/comic_fall.lua')"; break;
    case Season::kWinter: comic = "DoModal('scripts/comic_winter.lua')"; break;
    }
    RunLua(comic);
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageComic);
}

bool TProgress::LoadWipePart() {
    if (mWipePartsLoaded > 7)
        return false;
    TAssetMap& assets = mWorld->GetAssets();
    if (mWipePartsLoaded == 0)
        LoadStartBackground();
    else if (mWipePartsLoaded == 1)
        mCapture = TTexture::Create(800, 600, false);
    else
        mWipeFrames[mWipePartsLoaded - 2] = assets.GetTexture(TString::Format("whiteboard/wipe%d", mWipePartsLoaded - 1));
    ++mWipePartsLoaded;
    return true;
}

void TProgress::LoadStartBackground() {
    if (!mStartBackground)
        mStartBackground = mWorld->GetAssets().GetTexture(TString("backgrounds/sow"));
}

void TProgress::CaptureForWipe() {
    TRenderFacade* facade = TRenderFacade::Find();
    if (facade && facade->IsDrawing())
        return;  // inside a frame: next tick
    // A click before the end page's ticks loaded everything: the rest now.
    while (LoadWipePart()) {
    }
    if (mCapture)
        mCapture->Clear();
    TWindowManager* manager = TWindowManager::Get();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    if (top && facade && mCapture && facade->BeginRenderTarget(mCapture, TRenderTargetMode::kOpaque)) {
        top->DrawTree();
        facade->EndRenderTarget();
    }
    mCapturePending = false;
    mWipeProgress = 0.0f;
    mWiping = true;
}

int TProgress::GetWipeFrame() const {
    if (!mWiping)
        return -1;
    const float k = mWipeProgress * 6.0f;
    for (int i = 0; i < 6; ++i)
        if (k < float(i + 1))
            return i;
    return -1;
}

void TProgress::Draw() {
    if (!mWorld || mCapturePending || mSkipEnd)
        return;
    TDraw2dScope scope;
    if (!scope.IsOpen())
        return;
    if (mWiping)
        DrawWipe();
    else if (mStartOfWeek)
        DrawStartPage();
    else
        DrawEndPage();
}

void TProgress::DrawWipe() {
    const float x = mBoardSize.x * 0.5f, y = mBoardSize.y * 0.5f;
    if (mCapture)
        mCapture->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
    const int frame = GetWipeFrame();
    if (frame >= 0 && mWipeFrames[frame])
        mWipeFrames[frame]->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
}
