// The runner of the shop's tutorials: the lines of the running tutorial handed out one at a time,
// which tutorials are done, and the speech bubble they talk through.
#pragma once
#include "engine/core/string.h"
#include "game/core/tutorial_bubble.h"

#include <string>
#include <vector>

class ShopWorld;
class WordList;

constexpr int kTutorialBase = 0;
constexpr int kTutorialShopping = 1;
constexpr int kTutorialBowls = 2;
constexpr int kTutorialGravel = 3;
constexpr int kTutorialVet = 4;
constexpr int kTutorialMop = 5;
constexpr int kTutorialCount = 6;
constexpr int kNoTutorial = 6;  // also the done flag written by a finish while none runs

// "tutorials/<name>.tut" of a tutorial 0..5; "" for any other number.
TString TutorialFileName(int number);

class Tutorial {
public:
    static constexpr int kDoneFlagCount = 7;

    Tutorial() = default;
    void SetWorld(ShopWorld* world) { mWorld = world; }
    // The world's set-up: its owner and the bubble's picture and text blocks.
    void Prepare(ShopWorld* world);

    // Loads tutorial 0..5 and makes it current; another number is refused (false, logged). A
    // bubble left from an earlier tutorial is hidden.
    bool Start(int number);
    // The file's non-empty lines (a trailing carriage return dropped); none when it cannot be read.
    bool Load(const TString& fileName);
    bool IsRunning() const { return mCurrent != kNoTutorial; }
    bool IsDone(int number) const;  // false outside 0..6
    // The next line, or "" once none is left; running out finishes the tutorial as done.
    TString NextLine();
    void Finish(bool done);
    // The step now shown (its bubble's line) asked for what the mouse has just taken up.
    void MarkTakeUp() { mTakeUpLine = mStepLine; }
    // Goes back to the step that asked for what was taken up, which is then no longer marked;
    // false when none is.
    bool TakeUpAgain();

    // The label's text shown in the bubble, centred both ways on (x, y).
    void ShowMessage(const TString& text, int x, int y);
    // Moves the shown message's bubble to stand around (x, y): a screen places it clear of its own parts.
    void MoveBubble(int x, int y) { mBubble.MoveTo(x, y); }
    // Lays the shown message out on one line across a low strip of the screen (see TutorialBubble).
    bool FitBubbleStrip(const TRect& room) { return mBubble.FitStrip(room); }
    // The bubble while shown, its tail toward the screen point it speaks of when one is given.
    void DrawBubble(const TVec2* toward = nullptr) const;

    // The seven done flags as lines "1" or "0"; read back as seven words, true when not 0.
    void SaveDoneFlags(std::string& out) const;
    bool LoadDoneFlags(WordList& words);
    void SetDone(int number, bool done);

    int GetCurrent() const { return mCurrent; }
    bool IsBubbleShown() const { return mBubbleShown; }
    const TutorialBubble& GetBubble() const { return mBubble; }
    size_t GetLineIndex() const { return mLineIndex; }
    size_t GetLineCount() const { return mLines.size(); }

private:
    ShopWorld* mWorld = nullptr;
    TutorialBubble mBubble;
    bool mBubbleShown = false;
    std::vector<TString> mLines;
    size_t mLineIndex = 0;
    static constexpr size_t kNoTakeUp = ~size_t(0);
    size_t mStepLine = 0;            // the line that showed the bubble now shown
    size_t mTakeUpLine = kNoTakeUp;  // the line of the step whose thing the mouse took up
    int mCurrent = kNoTutorial;
    bool mDone[kDoneFlagCount] = {};
};
