// The high-score screen.
#include "game/screens/hiscore_screen.h"

#include "engine/core/application.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/string_table.h"
#include "engine/online/qm_hiscores.h"
#include "engine/script/lua_binding.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/markup_escape.h"
#include "engine/ui/message.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/step_length.h"
#include "game/core/usage_metrics.h"
#include "game/screens/game_context.h"
#include "game/screens/hiscore_submit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// How far right PostInit moves "leftpanel" in local-only mode, in the units of the window
// rectangles.
constexpr int kLeftPanelShift = 130;
// Size of the stack buffers for a player name, a score's data and a table name; each call gets the
// size along with the buffer.
constexpr int kFieldBytes = 64;

// The binding names are shared by the constructor and the destructor, so that what is unbound
// matches what was bound.
const char* const kGetState = "GetState";
const char* const kScoreAvailable = "ScoreAvailable";
const char* const kUpdateText = "UpdateText";
const char* const kLaunchPrivacyPolicy = "LaunchPrivacyPolicy";

// Hidden at the start of every update; each state shows its own.
const char* const kStateWindows[] = {"eligible", "eligibleasterisk", "server",     "error",
                                     "info",     "category",         "local",      "global",
                                     "topplayers", "congratulations", "dnq",       "yourrank",
                                     "yourrankglobalinfo", "rankvalue", "scrollup", "scrolldown", "noscores", "unread"};

// Without an application or a string table the label itself comes back, so a window shows the
// label's name instead of staying blank.
TString ScreenString(const char* label, const TString& argument = TString()) {
    TApplication* application = TApplication::Get();
    TStringTable* strings = application ? application->GetStringTable() : nullptr;
    return strings ? strings->GetString(label, argument) : TString(label);
}

// Read afresh at each call. UpdateText follows a change of the setting, but the shift of
// "leftpanel" is decided once, in PostInit.
bool LocalOnly() { return GetGlobalSettingBool("hiscorelocal"); }

// A missing client counts as "not unread". FillRows relies on this: when the result is true, the
// pointer may be dereferenced.
bool ScoresUnread(const TQmHiscores* hiscores) {
    return hiscores && hiscores->GetCacheRead() != THiscoreCacheRead::Whole;
}

// Saved scores that could not be read, and what became of their file: told in an empty table's
// place, or beside rows that are only this run's scores.
TString UnreadText(const TQmHiscores& hiscores, bool rowsShown) {
    // Whether the cache was saved since it was loaded picks between two texts for an empty or
    // damaged file. An unreadable file has its own pair, picked by whether rows are on show.
    const bool saved = hiscores.CacheSavedSinceLoad();
    switch (hiscores.GetCacheRead()) {
    case THiscoreCacheRead::Whole: break;
    case THiscoreCacheRead::Empty: return ScreenString(saved ? "hiscoreemptiedbody" : "hiscoreemptybody");
    case THiscoreCacheRead::Damaged: return ScreenString(saved ? "hiscorebadbody" : "hiscoredamagedbody");
    case THiscoreCacheRead::Unreadable: return ScreenString(rowsShown ? "hiscorekeptrowsbody" : "hiscorekeptbody");
    }
    // Reached for a cache that was read whole: the plain "no scores" text.
    return ScreenString("hiscorenone");
}

}  // namespace

TString PrivacyPolicyUrl(const TString& serverUrl) {
    const char* url = serverUrl.CStr();
    const char* scheme = std::strstr(url, "://");
    if (!scheme)
        return TString();
    const char* host = scheme + 3;
    const size_t length = std::strcspn(host, "/?#");
    if (length == 0)
        return TString();
    return serverUrl.Substr(0, int(host - url) + int(length)) + "/privacy";
}

// A missing context, a missing client and an address without a host all end as an empty URL, so
// one check covers the three: it logs and opens nothing.
void LaunchPrivacyPolicy() {
    GameContext* context = GameContext::Get();
    TQmHiscores* hiscores = context ? context->GetHiscores() : nullptr;
    const TString url = hiscores ? PrivacyPolicyUrl(hiscores->GetServerUrl()) : TString();
    if (url.IsEmpty()) {
        LogPrintf("LaunchPrivacyPolicy: the score server's address names no host");
        return;
    }
    if (TApplication* application = TApplication::Get())
        application->OpenUrl(url.CStr());
}

// Binds the Lua names before the windows exist, so that scripts run from PostInit can already call
// them. Without a window manager script mScript stays null, nothing is bound, and the destructor
// has nothing to undo.
THiscore::THiscore() {
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageMisc);
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (mScript) {
        BindLuaMember(mScript, kGetState, this, &THiscore::LuaGetState);
        BindLuaMember(mScript, kScoreAvailable, this, &THiscore::ScoreAvailable);
        BindLuaMember(mScript, kUpdateText, this, &THiscore::UpdateText);
        BindLuaFunction(mScript, kLaunchPrivacyPolicy, &LaunchPrivacyPolicy);
        // The numbers are those of the State enum, which has no 3; scripts should compare with
        // these globals and not count on consecutive values.
        const std::pair<const char*, State> states[] = {{"kHiscoreLocal", kLocal},
                                                        {"kHiscoreWaitTables", kWaitTables},
                                                        {"kHiscoreWaitScores", kWaitScores},
                                                        {"kHiscoreServer", kServer},
                                                        {"kHiscoreError", kError}};
        for (const auto& [name, state] : states) {
            lua_pushnumber(mScript, int(state));
            lua_setglobal(mScript, name);
        }
    }
}

THiscore::~THiscore() {
    // Deletion is deferred: a screen opened since may own these names now, and keeps them.
    if (mScript) {
        UnbindLuaMemberOf(mScript, kGetState, this);
        UnbindLuaMemberOf(mScript, kScoreAvailable, this);
        UnbindLuaMemberOf(mScript, kUpdateText, this);
    }
}

// Looked up at each use and not stored, so a replaced or destroyed GameContext leaves no stale
// pointer here. Callers must handle null.
TQmHiscores* THiscore::Hiscores() const {
    GameContext* context = GameContext::Get();
    return context ? context->GetHiscores() : nullptr;
}

TWindow* THiscore::Find(const char* name) { return FindChild(name, -1); }

// Also null when the window exists but is not a TText, which makes the cast safe for callers that
// check the result.
TText* THiscore::FindText(const char* name) {
    TWindow* window = Find(name);
    return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window) : nullptr;
}

// A name the script did not create is skipped silently, so a layout may leave windows out.
void THiscore::Show(const char* name, bool on) {
    if (TWindow* window = Find(name))
        SetWindowShown(*window, on);
}

void THiscore::SetText(const char* name, const TString& text) {
    if (TText* window = FindText(name))
        window->SetLabel(text);
}

// Caches the row windows by their one-based names: row 0 is "name1", "score1", "1" and "p1_1", row
// 9 ends in 10. The child windows must exist by now, because the row pointers are not looked up
// again; a missing one stays null and is skipped later.
void THiscore::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    StartAnimation(kStepMs, true, true, false);
    char name[16];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(name, sizeof name, "name%d", i + 1);
        mNameWindows[i] = FindText(name);
        // Must be read before the first UpdateText, since FitName may shrink the font. 0 means
        // there is no block to measure, and FitName then leaves the size alone.
        mNameSizes[i] = mNameWindows[i] && mNameWindows[i]->GetBlock() ? mNameWindows[i]->GetBlock()->GetFontSize() : 0;
        std::snprintf(name, sizeof name, "score%d", i + 1);
        mScoreWindows[i] = FindText(name);
        std::snprintf(name, sizeof name, "%d", i + 1);
        mRankWindows[i] = FindText(name);
        std::snprintf(name, sizeof name, "p1_%d", i + 1);
        TWindow* marker = Find(name);
        mMarkerWindows[i] = marker && marker->IsKindOf(TImage::ClassId()) ? static_cast<TImage*>(marker) : nullptr;
    }
    // Unread saved scores are told in the side panel, which stays beside the table for that.
    if (LocalOnly() && !ScoresUnread(Hiscores()))
        if (TWindow* panel = Find("leftpanel"))
            panel->MoveTo(panel->GetRect().left + kLeftPanelShift, panel->GetRect().top);
    // The title must be found before UpdateText, which writes the game mode into it.
    mTitle = FindText("gamemode");
    UpdateText();
    TWindowManager::RunScript("UpdateButtons();");
}

int THiscore::LuaGetState() { return int(mState); }

// Passes null for the details because only the return value matters: whether the player has a
// score not yet sent.
bool THiscore::ScoreAvailable() {
    TQmHiscores* hiscores = Hiscores();
    return hiscores && hiscores->GetPlayerScore(0, nullptr, nullptr, nullptr, 0);
}

// Rebuilds the whole view from mState: hides the rows and state windows, then shows what the state
// calls for. It can be called at any time, and must be called after a change of state, scroll,
// mode or result for the screen to follow.
void THiscore::UpdateText() {
    for (int i = 0; i < kRows; ++i)
        for (TWindow* window : {static_cast<TWindow*>(mNameWindows[i]), static_cast<TWindow*>(mScoreWindows[i]),
                                static_cast<TWindow*>(mRankWindows[i]), static_cast<TWindow*>(mMarkerWindows[i])})
            if (window)
                window->SetFlags(window->GetFlags() & ~kWindowVisible);
    for (const char* name : kStateWindows)
        Show(name, false);

    GameContext* context = GameContext::Get();
    if (mTitle) {
        // String labels count from one: mode 0 uses "gamemode1". Without a context the title is
        // emptied.
        const TString label =
            context ? TString::Format("gamemode%d", Number(context->GetGameMode()) + 1) : TString();
        mTitle->SetLabel(label.IsEmpty() ? TString() : ScreenString(label.CStr()));
        // The scale is set on each update, so the smaller title of this one mode does not carry
        // over to the next.
        mTitle->SetScale(context && context->GetGameMode() == GameMode::kChallengeMedium ? 0.75f : 1.0f);
    }

    const bool localOnly = LocalOnly();
    // Local-only mode hides both right panels here; the large one comes back at the end if there
    // is an unread note to show in it.
    Show("rightpanel", !localOnly && mState == kLocal);
    Show("rightpanelsmall", !localOnly && mState != kLocal);

    bool starred = false;
    // Cleared first because FillRows runs in two states only; a note from an earlier local view
    // would otherwise linger in the others.
    mUnreadNote = false;
    if (mState == kLocal || mState == kServer)
        starred = FillRows();
    if (mState == kLocal) {
        if (ScoreAvailable()) {
            Show("eligible", true);
            // The star explains a starred row: without one in the list it would stand alone.
            Show("eligibleasterisk", starred);
        }
        // The info text and the unread note share a place, so one gives way to the other.
        Show("info", !mUnreadNote);
    }
    if (mState == kServer) {
        TQmHiscores* hiscores = Hiscores();
        char table[kFieldBytes] = "";
        if (hiscores)
            hiscores->GetTableName(mCategory, table, sizeof table);
        // Names from the server are shown as text, never as markup.
        SetText("category", EscapeMarkup(table));
        Show("category", true);
        Show("yourrankglobalinfo", true);
        // After a submission the verdict takes the place of the general rank info. mResult
        // survives both waiting states, so it is still set when the server table arrives.
        if (mResult == kResultRanked || mResult == kResultNotRanked) {
            Show(mResult == kResultRanked ? "congratulations" : "dnq", true);
            Show("yourrankglobalinfo", false);
        }
        int rank = 0;
        // A known rank also replaces the general info, whether or not a verdict is shown.
        if (hiscores && hiscores->GetPlayerScore(1, nullptr, &rank, nullptr, 0)) {
            SetText("yourrank", ScreenString("yourrank", TString::Format("%d", rank)));
            Show("yourrank", true);
            Show("yourrankglobalinfo", false);
        }
    }
    if (mState == kWaitTables || mState == kWaitScores)
        Show("server", true);
    if (mState == kError) {
        SetText("error", EscapeMarkup(mErrorText));
        Show("error", true);
    }
    // Comes last because it overrides what the local state showed above: nothing can be submitted
    // in this mode, so the info and eligibility windows go.
    if (localOnly) {
        Show("info", false);
        Show("eligible", false);
        Show("eligibleasterisk", false);
        if (mUnreadNote)
            Show("rightpanel", true);
    }
    RequestRedraw();
}

// Expects UpdateText to have hidden the rows already: it only turns windows on. Besides the rows
// it sets mScroll, mUnreadNote and the scroll arrows.
bool THiscore::FillRows() {
    TQmHiscores* hiscores = Hiscores();
    const bool local = mState == kLocal;
    int count = 0;
    // The player's best score not yet sent: its row in the local list carries the star.
    int unsentRank = 0;
    // Reset to 0 when there is no unsent score or no star is wanted; 0 matches no row, because the
    // test below asks for a rank above 0.
    if (!local || LocalOnly() || !hiscores || !hiscores->GetPlayerScore(0, nullptr, &unsentRank, nullptr, 0))
        unsentRank = 0;
    bool starred = false;
    if (local) {
        count = hiscores ? hiscores->GetScoreCount(true) : 0;
        Show("local", true);
        if (LocalOnly())
            Show("topplayers", true);
        // The local list has no paging, so going back to the server's table starts at its top.
        mScroll = 0;
    } else {
        count = hiscores ? hiscores->GetScoreCount(false) : 0;
        Show("global", true);
        // Paging moves by ten, but the last page keeps at least five rows when the table has that
        // many. With 12 scores, a scroll of 10 becomes 7 and rows 8 to 12 are shown. An empty
        // table gives max(0, -5), which is 0.
        mScroll = std::max(0, std::min(mScroll, count - 5));
        Show("scrollup", mScroll > 0);
        Show("scrolldown", mScroll + kRows < count);
    }
    // An empty table says so rather than showing ten blank rows; saved scores that could not be
    // read are not "no scores", and rows saved since are not all the scores there were.
    const bool unread = local && ScoresUnread(hiscores);
    // With rows on show the note goes to the side panel; with none, the "noscores" window carries
    // the text instead.
    mUnreadNote = unread && count > 0;
    Show("noscores", count <= 0);
    TString told;
    if (count <= 0) {
        const TString text = unread ? UnreadText(*hiscores, false) : ScreenString("hiscorenone");
        SetText("noscores", text);
        if (unread)
            told = text;
    }
    if (mUnreadNote) {
        told = UnreadText(*hiscores, true);
        SetText("unread", told);
        Show("unread", true);
    }
    // UpdateText runs often, so the log gets this once per screen.
    if (!told.IsEmpty() && !mUnreadTold)
        LogPrintf("THiscore::FillRows: the player is told: %s", told.CStr());
    mUnreadTold = mUnreadTold || !told.IsEmpty();
    const bool markers = !LocalOnly() && !GetGlobalSettingBool("hiscoreanon");
    // Without a client count is 0, so the loop body never meets a null pointer.
    for (int i = 0; i < kRows && mScroll + i < count; ++i) {
        char name[kFieldBytes] = "";
        char data[kFieldBytes] = "";
        int rank = 0;
        int score = 0;
        // Starts as true, so a marker appears only when the entry is reported as not anonymous.
        bool anonymous = true;
        // An entry that cannot be fetched leaves its row hidden, and the rows after it keep their
        // places.
        if (!hiscores->GetScore(local, mScroll + i, &rank, name, sizeof name, &anonymous, &score, data, sizeof data))
            continue;
        const bool star = unsentRank > 0 && rank == unsentRank;
        starred = starred || star;
        if (TText* window = mNameWindows[i]) {
            // The name is escaped before the star is added, so that markup characters in a name
            // show as text. The label must be set before FitName, which measures it.
            window->SetLabel(star ? EscapeMarkup(name) + " *" : EscapeMarkup(name));
            FitName(window);
            window->SetFlags(window->GetFlags() | kWindowVisible);
        }
        if (TText* window = mScoreWindows[i]) {
            window->SetLabel(TString::Format("%d", score));
            window->SetFlags(window->GetFlags() | kWindowVisible);
        }
        if (TText* window = mRankWindows[i]) {
            window->SetLabel(TString::Format("%d.", rank));
            window->SetFlags(window->GetFlags() | kWindowVisible);
        }
        if (TImage* marker = mMarkerWindows[i]; marker && markers && !anonymous)
            marker->SetFlags(marker->GetFlags() | kWindowVisible);
    }
    return starred;
}

// Restores the row's laid-out font size, then lowers it until the text fits the window in width
// and height. The fit is tested before each change, so a name that fits at once keeps its size;
// otherwise 19 is tried, then 18, and so on down to 1.
void THiscore::FitName(TText* window) {
    TTextBlock* block = window->GetBlock();
    if (!block)
        return;
    // A long name shrinks; the next one starts again from the laid-out size.
    const int row = int(std::find(mNameWindows, mNameWindows + kRows, window) - mNameWindows);
    if (row < kRows && mNameSizes[row] > 0 && block->GetFontSize() != mNameSizes[row])
        block->SetFontSize(mNameSizes[row]);
    auto fits = [&] {
        const TRect extent = window->GetTextExtent();
        return extent.Width() <= window->GetWidth() && extent.top >= 0 && extent.Height() <= window->GetHeight();
    };
    for (int size = 19; size >= 1 && !fits(); --size)
        block->SetFontSize(size);
}

void THiscore::RequestTables() {
    if (TQmHiscores* hiscores = Hiscores())
        hiscores->RequestTables();
}

void THiscore::RequestScores() {
    if (TQmHiscores* hiscores = Hiscores())
        hiscores->RequestScores(mCategory);
}

// Moves the two-step fetch along: tables first, then the scores of the current category, then the
// server view. Outside the two waiting states it does not poll.
bool THiscore::OnTick() {
    if (mState != kWaitTables && mState != kWaitScores)
        return true;
    TQmHiscores* hiscores = Hiscores();
    if (!hiscores)
        return true;
    char message[TQmHiscores::kMessageBytes] = "";
    const int result = hiscores->Poll(message, sizeof message, nullptr);
    if (result == kHiscorePollRunning)
        return true;
    if (result == kHiscorePollFailed) {
        mErrorText = message;
        mState = kError;
    } else if (mState == kWaitTables) {
        // No UpdateText here: both waiting states show the same "server" window, so nothing on
        // screen would change.
        mState = kWaitScores;
        RequestScores();
        return true;
    } else {
        mState = kServer;
    }
    UpdateText();
    TWindowManager::RunScript("UpdateButtons();");
    RequestRedraw();
    return true;
}

// Steps round the modes in both directions; adding kGameModeCount keeps the sum from going
// negative, so -1 from mode 0 gives the last mode. The local list needs no request, and the
// caller's UpdateText refills it.
void THiscore::ChangeGameMode(int step) {
    GameContext* context = GameContext::Get();
    if (context)
        context->SetGameMode(GameMode((Number(context->GetGameMode()) + step + kGameModeCount) % kGameModeCount));
    if (mState == kServer) {
        mState = kWaitScores;
        RequestScores();
    }
    // The verdict belonged to the submission just made and does not apply to another mode.
    mResult = kResultNone;
}

void THiscore::ChangeCategory(int step) {
    TQmHiscores* hiscores = Hiscores();
    const int count = hiscores ? hiscores->GetTableCount() : 0;
    // With no tables there is nothing to wrap to: the first category stays.
    mCategory = count > 0 ? (mCategory + step + count) % count : 0;
    mState = kWaitScores;
    RequestScores();
}

// Button names choose the action; most branches then share the refresh at the end. Only mode and
// category changes report the message as handled.
bool THiscore::OnMessage(TMessage* message) {
    if (message->GetType() != kButtonPress)
        return false;
    // Only the screen's own buttons steer it.
    TWindow* sender = message->GetLiveTarget();
    if (!sender || !sender->IsInside(this))
        return false;
    const TString& name = message->GetName();
    bool handled = false;
    if (name == "gamemodeleft" || name == "gamemoderight") {
        // Ignored while a request is running or an error is showing, so the mode does not change
        // under a pending answer.
        if (mState != kLocal && mState != kServer)
            return false;
        ChangeGameMode(name == "gamemodeleft" ? -1 : 1);
        handled = true;
    } else if (name == "categoryleft" || name == "categoryright") {
        ChangeCategory(name == "categoryleft" ? -1 : 1);
        handled = true;
    } else if (name == "view") {
        mResult = kResultNone;
        mState = kWaitTables;
        RequestTables();
    } else if (name == "viewlocal") {
        mState = kLocal;
    } else if (name == "scrollup" || name == "scrolldown") {
        // May step outside the table; FillRows, called through UpdateText, brings it back into
        // range.
        mScroll += name == "scrollup" ? -kRows : kRows;
        UpdateText();
        return false;
    } else if (name == "submit") {
        OpenSubmitDialog();
    } else {
        return false;
    }
    UpdateText();
    TWindowManager::RunScript("UpdateButtons();");
    return handled;
}

// The result is set with the fetch already under way and stays hidden until OnTick reaches the
// server state.
void THiscore::OnSubmitted(bool ranked) {
    mState = kWaitTables;
    RequestTables();
    mResult = ranked ? kResultRanked : kResultNotRanked;
    UpdateText();
    TWindowManager::RunScript("UpdateButtons();");
}

// The dialog is pushed before its script runs, and SwitchModes and UpdateSubmitButton come after
// the script, since they work on what it sets up. On failure the dialog is popped and must not be
// touched again.
void THiscore::OpenSubmitDialog() {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager || !manager->GetScript())
        return;
    THiscoreSubmit* dialog = new THiscoreSubmit(this);
    dialog->SetPresets();
    manager->PushModal(dialog);
    if (!manager->RunWindowScript(dialog, "scripts/hiscoresubmit.lua")) {
        // A dialog without its windows could never be closed.
        LogPrintf("THiscore::OpenSubmitDialog: scripts/hiscoresubmit.lua failed; the dialog is closed");
        manager->DoPopModal(dialog->GetIdText());
        return;
    }
    manager->GetScript()->DoLuaString("SwitchModes(false)");
    dialog->UpdateSubmitButton();
    manager->SetFocus(dialog);
}
