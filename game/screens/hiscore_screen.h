// The high-score screen: the scores saved on this computer for the current game mode, the
// server's categories and tables page by page, where the player ranks, and the way into the
// submission dialog. Its windows come from the script and are found by name.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/ui/window.h"

class TImage;
class TMessage;
class TQmHiscores;
class TText;
struct lua_State;

// The privacy-policy page: "/privacy" on the host of the score server's address; "" when the
// address names no host.
TString PrivacyPolicyUrl(const TString& serverUrl);
// Opens that page in the browser. Needs no screen, so it stays bound after the screen is gone.
void LaunchPrivacyPolicy();

class THiscore : public TWindow {
public:
    // The scripts name these kHiscoreLocal .. kHiscoreError, with the same numbers.
    enum class State { kLocal = 0, kWaitTables = 1, kWaitScores = 2, kServer = 4, kError = 5 };
    using enum State;

    static constexpr int kResultNone = 0;
    static constexpr int kResultRanked = 1;
    static constexpr int kResultNotRanked = 2;

    static constexpr int kRows = 10;

    THiscore();
    ~THiscore() override;

    static TWindow* Create() { return new THiscore(); }
    static TWindowFactory GetFactory() { return &THiscore::Create; }

    const char* GetClassName() const override { return "THiscore"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void PostInit(TWindowStyle* style) override;
    bool OnTick() override;
    bool OnMessage(TMessage* message) override;

    // The Lua functions.
    State GetState() const { return mState; }
    int LuaGetState();
    bool ScoreAvailable();
    void UpdateText();

    // The submission dialog's news: the score went in; the tables are fetched again.
    void OnSubmitted(bool ranked);

    int GetResult() const { return mResult; }
    int GetCategory() const { return mCategory; }
    int GetScroll() const { return mScroll; }
    const TString& GetErrorText() const { return mErrorText; }

private:
    TQmHiscores* Hiscores() const;
    void RequestTables();
    void RequestScores();
    // Fills the rows shown; true when one of them is the player's unsubmitted score, which is
    // starred.
    bool FillRows();
    void FitName(TText* window);
    void ChangeGameMode(int step);
    void ChangeCategory(int step);
    void OpenSubmitDialog();
    // The window of that name inside the screen, or null.
    TWindow* Find(const char* name);
    TText* FindText(const char* name);
    void Show(const char* name, bool on);
    void SetText(const char* name, const TString& text);

    State mState = kLocal;
    int mResult = kResultNone;
    TString mErrorText;
    int mCategory = 0;
    int mScroll = 0;
    TText* mNameWindows[kRows] = {};
    TText* mScoreWindows[kRows] = {};
    TText* mRankWindows[kRows] = {};
    TImage* mMarkerWindows[kRows] = {};
    int mNameSizes[kRows] = {};  // the names' font sizes as laid out, before any fitting
    TText* mTitle = nullptr;
    bool mUnreadTold = false;  // the saved scores that could not be read, in the log once
    bool mUnreadNote = false;  // told beside the rows, in the side panel's place of its info
    lua_State* mScript = nullptr;
};
