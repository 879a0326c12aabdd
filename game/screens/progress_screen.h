// The whiteboard between weeks: the end-of-week page (the week's figures and the stamp tally) and,
// in story mode, the start-of-week page (the next week's news, goals and the calendar). Going
// from one page to the other changes the week and wipes the board; leaving goes on to shopping.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/restore_task.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include "engine/ui/window.h"
#include "game/screens/button_state.h"
#include "game/core/popup_text.h"
#include "game/core/season.h"
#include "game/core/sparkle_burst.h"

#include <functional>
#include <memory>

class ShopWorld;
class TSoundInstance;
class TSprite;
class TTexture;
class TProgress;
struct lua_State;

// Rebuilds the screen's number textures once a lost display device is back.
using PrgTextureRefresh = TRestoreTask;

class TProgress : public TWindow {
public:
    struct Button {
        std::shared_ptr<TTexture> mTextures[kButtonStateCount];
        ButtonState mState = ButtonState::kNormal;
        TVec2 mPosition;
        TRect mHit;
        TextBlockPtr mLabel;
        TRect mLabelRect;
    };
    // A popping number: its sprite, where it stands, and (goal and expert) its badge.
    struct Stamp {
        std::shared_ptr<TSprite> mSprite;
        std::shared_ptr<TTexture> mNumber;
        TVec2 mPosition;
        std::shared_ptr<TTexture> mBadge;
        TVec2 mBadgePosition;
        int mValue = 0;  // taken at construction: banking zeroes the day's earnings later
        int mSize = 36;
        float mElapsed = 0.0f;
        float mDuration = 0.5f;
        bool mActive = false;
        bool IsFinished() const { return mElapsed >= mDuration; }
    };
    struct DollarSigns {
        std::shared_ptr<TSprite> mSprites[4];
        TVec2 mOffsets[4];
        float mElapsed = 0.0f;
        float mDuration = 1.0f;
        bool mActive = false;
    };
    struct Arrow {
        std::shared_ptr<TTexture> mFlying, mLanded;
        TVec2 mStart, mEnd, mPosition;
        float mElapsed = 0.0f;
        float mDuration = 0.2f;
        bool mActive = false;
    };

    TProgress();
    ~TProgress() override;

    static TWindow* Create();
    static TWindowFactory GetFactory() { return &TProgress::Create; }
    // Where the screen's Lua texts go; by default the window manager's script. Tests listen here.
    static void SetScriptSink(std::function<void(const char*)> sink);

    const char* GetClassName() const override { return "TProgress"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    bool OnMessage(TMessage*) override { return true; }
    bool OnTick() override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;

    // The Lua function: "cancelreplay" drops a replay that waits for the player's answer.
    void SendProgressMessage(TString message);
    void RefreshNumberTextures();

    // State the tests read.
    bool IsStartOfWeek() const { return mStartOfWeek; }
    bool IsPassed() const { return mPassed; }
    bool IsExpert() const { return mExpert; }
    bool IsSkipEnd() const { return mSkipEnd; }
    bool IsCapturePending() const { return mCapturePending; }
    bool IsWiping() const { return mWiping; }
    const std::shared_ptr<TTexture>& GetWipePicture(int index) const { return mWipeFrames[index]; }
    const std::shared_ptr<TTexture>& GetStartBackground() const { return mStartBackground; }
    int GetReplayWeek() const { return mReplayWeek; }
    int GetSnapshotAsked() const { return mSnapshotAsked; }  // -1 while none was loaded
    // What the board says while the finished week could not be saved ("" once it was).
    const TString& GetSaveFailure() const { return mSaveFailure; }
    const Stamp& GetGoalStamp() const { return mGoalStamp; }
    const Stamp& GetExpertStamp() const { return mExpertStamp; }
    const Stamp& GetEarningsStamp() const { return mEarningsStamp; }
    const DollarSigns& GetDollarSigns() const { return mDollars; }
    const Arrow& GetArrow() const { return mArrow; }
    // The expert's sparkles have started: the expert badge shows from then on.
    bool AreSparklesStarted() const { return mSparklesStarted; }
    const Button& GetButton(int index) const { return mButtons[index]; }
    const TTextBlock* GetColumnLabel(int index) const { return mColumnLabels[index].get(); }
    // The wipe frame drawn now: 0..5, or -1 for none.
    int GetWipeFrame() const;

    // Buttons: start-of-week continue, end-of-week continue, retry.
    static constexpr int kStartContinue = 0;
    static constexpr int kEndContinue = 1;
    static constexpr int kRetry = 2;

private:
    void RunLua(const char* text);
    void UpdateHover();
    // False when the week could not be saved: nothing else changed, and the board says why.
    bool AdvanceWeek();
    void ShowSaveFailure(int week, int error);
    // The story read again as another copy saved it, and the player told so.
    void ReopenStory();
    // The end page's continue: the week saved (or not, as the player chose) and the next begun.
    void ContinueToNextWeek();
    void ReplayWeek(int week);
    void RestartWeek();
    void ShowStartOfWeek();
    void LeaveScreen();
    void ShowSeasonComic(Season season);
    void CaptureForWipe();
    // The highest week the player reached, as far as a damaged player file lets it be trusted.
    int WeekReached() const;
    void RaiseProgressWeek();
    bool IsReplayPromptDefined() const;
    void LoadSnapshot(int week);

    // Pages and the tally.
    void LoadButton(Button& button, const TVec2& position, const char* label);
    void LoadTextBlocks();
    void FillTexts();
    void LayoutStatistics();
    void LayoutSaveFailure();
    std::shared_ptr<TTexture> MakeTextTexture(const TString& text, int size, const TVec4& colour);
    // A goal's stamp (the normal or the expert one) with its badge.
    void SetupGoalStamp(Stamp& stamp, int goal, const TVec2& position, const char* badge, const TVec2& badgePosition);
    void SetupArrow();
    void SetupSparkles();
    void SetupEarningsStamp();
    void SetupDollarSigns();
    void StartStamp(Stamp& stamp, const char* sound);
    void StartDollarSigns();
    void StartArrow();
    void StartSparkles();
    void TallyStep();
    void AnimateStamp(Stamp& stamp);
    void AnimateDollarSigns();
    void AnimateArrow();
    void AnimateSparkles();
    void RunAnimators();
    void DrawButton(const Button& button) const;
    void DrawStartPage();
    void DrawEndPage();
    void DrawWipe();
    bool LoadWipePart();  // the next of the wipe's textures; false once all are loaded
    void LoadStartBackground();

    ShopWorld* mWorld = nullptr;  // the world at construction; none for a stray script
    TPoint mMouse{-1, -1};
    bool mButtonHeld = false;
    PrgTextureRefresh mTextureRefresh{[this] { RefreshNumberTextures(); }};
    int mReplayWeek = -1;
    std::shared_ptr<TTexture> mCapture;
    TVec2 mBoardSize{730.0f, 477.0f};
    std::shared_ptr<TTexture> mWipeFrames[6];
    int mWipePartsLoaded = 0;  // the start page's board, the capture, then the six wipe pictures
    bool mCapturePending = false;
    bool mWiping = false;
    float mWipeProgress = 0.0f;
    std::shared_ptr<TSoundInstance> mMusic;
    bool mStartMusicRequested = false;
    bool mStartOfWeek = false;
    bool mPassed = false;
    bool mExpert = false;
    bool mSkipEnd = false;
    bool mRetry = false;
    bool mChallenge = false;
    std::shared_ptr<TTexture> mStartBackground;
    std::shared_ptr<TTexture> mEndBackground;
    int mHoveredCell = -1;
    Button mButtons[3];
    TString mMessage;
    lua_State* mScript = nullptr;  // where SendProgressMessage was bound
    int mSnapshotAsked = -1;
    // A week that could not be saved: the end page stays, says why, and its continue tries again.
    TString mSaveFailure;
    bool mOpeningNotSaved = false;  // the end page was skipped: it shows only the failure
    // The story was just opened from the disk and its week not yet gone on from: this copy has
    // played nothing of it, so another copy's save since it was read is no conflict.
    bool mOpening = false;
    // The player's answer to the failed save's prompt, taken on the next tick.
    enum class SaveAnswer { None, TryAgain, PlayOnUnsaved };
    SaveAnswer mSaveAnswer = SaveAnswer::None;

    // Text blocks and where they were laid out.
    TextBlockPtr mTitle, mNewsHeading, mWeekText, mGoalNumber, mExpertNumber, mMessageText, mSaveFailureText;
    TRect mTitleRect, mNewsHeadingRect, mWeekTextRect, mGoalNumberRect, mExpertNumberRect, mMessageRect,
        mSaveFailureRect;
    TextBlockPtr mStatValues[4], mStatLabels[4], mColumnLabels[3];
    TRect mStatValueRects[4], mStatLabelRects[4], mColumnLabelRects[3];

    Stamp mGoalStamp, mExpertStamp, mEarningsStamp;
    DollarSigns mDollars;
    Arrow mArrow;
    SparkleBurst mSparkles;
    bool mSparklesStarted = false;
};
