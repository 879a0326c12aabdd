// The tutorial runner: loading a tutorial, handing out its lines and keeping the done flags.
#include "game/core/tutorial.h"

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/core/shop_world.h"
#include "game/core/usage_metrics.h"
#include "game/core/word_list.h"

#include <cstdlib>

namespace {
// Reads a tutorial script into a list of lines and hands them out one by one through a cursor,
// while separate flags record which tutorials are done. Start loads a script by number and
// rewinds; NextLine advances until the lines run out, then finishes the tutorial and reports
// completion to the world. The flags are saved and loaded as text, independently of the script.
const char* const kTutorialNames[kTutorialCount] = {"base", "shopping", "bowls", "gravel", "vet", "mop"};
// A tutorial is a page of commands; anything near this size is no tutorial.
constexpr size_t kMaxTutorialBytes = 1 << 20;
}  // namespace

TString TutorialFileName(int number) {
    if (number < 0 || number >= kTutorialCount)
        return TString();
    // The number indexes the name table, so 1 gives "tutorials/shopping.tut".
    return TString::Format("tutorials/%s.tut", kTutorialNames[number]);
}

void Tutorial::Prepare(ShopWorld* world) {
    SetWorld(world);
    mBubble.Init();
}

bool Tutorial::Start(int number) {
    if (number < 0 || number >= kTutorialCount) {
        LogPrintf("Tutorial::Start: no tutorial %d", number);
        return false;
    }
    mBubbleShown = false;
    Load(TutorialFileName(number));
    mCurrent = number;
    mLineIndex = 0;
    return true;
}

bool Tutorial::Load(const TString& fileName) {
    // Clearing comes before the read, so a failed load leaves no lines of the previous script.
    mLines.clear();
    mLineIndex = mStepLine = 0;
    mTakeUpLine = kNoTakeUp;
    std::vector<uint8_t> bytes;
    if (fileName.IsEmpty() || !ReadWholeFile(fileName, &bytes, kMaxTutorialBytes))
        return false;
    std::string line;
    auto endLine = [&] {
        // Files from Windows end their lines with a carriage return; "end\r" must still end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are dropped, so line indexes count kept lines, not lines of the file.
        if (!line.empty())
            mLines.emplace_back(line.c_str());
        line.clear();
    };
    for (uint8_t byte : bytes) {
        if (byte == '\n')
            endLine();
        else if (byte != 0)
            line.push_back(char(byte));
    }
    // Keeps a last line that has no newline after it.
    endLine();
    return true;
}

bool Tutorial::IsDone(int number) const { return number >= 0 && number < kDoneFlagCount && mDone[number]; }

void Tutorial::SetDone(int number, bool done) {
    if (number >= 0 && number < kDoneFlagCount)
        mDone[number] = done;
}

TString Tutorial::NextLine() {
    if (mLineIndex < mLines.size())
        return mLines[mLineIndex++];
    Finish(true);
    if (mWorld)
        mWorld->mTutorialResult = TutorialResult::kCompleted;
    return TString();
}

void Tutorial::Finish(bool done) {
    // Stopping with no tutorial on is no step of one.
    if (mCurrent != kNoTutorial)
        if (UsageMetrics* metrics = UsageMetrics::Active()) {
            metrics->CountTutorialStep();
            metrics->SetSection(kUsageStory);
        }
    // With the cursor at the end, TakeUpAgain must be barred too, hence the reset below.
    mLineIndex = mLines.size();
    mTakeUpLine = kNoTakeUp;
    mBubbleShown = false;
    // Must run before mCurrent is cleared, as it picks the flag.
    SetDone(mCurrent, done);
    mCurrent = kNoTutorial;
}

bool Tutorial::TakeUpAgain() {
    if (mTakeUpLine == kNoTakeUp || mTakeUpLine >= mLines.size())
        return false;
    mLineIndex = mTakeUpLine;
    // The mark works once; a second call returns false.
    mTakeUpLine = kNoTakeUp;
    return true;
}

// The cursor already points past the current line: after the third line it is 3, so the step line
// becomes 2.
void Tutorial::ShowMessage(const TString& text, int x, int y) {
    mBubble.Layout(text, x, y, PlaceAlign::kCentre, PlaceAlign::kCentre);
    mBubbleShown = true;
    // The line just handed out shows it.
    mStepLine = mLineIndex > 0 ? mLineIndex - 1 : 0;
}

void Tutorial::DrawBubble(const TVec2* toward) const {
    if (mBubbleShown)
        mBubble.Draw(toward);
}

void Tutorial::SaveDoneFlags(std::string& out) const {
    for (bool done : mDone)
        out += done ? "1\n" : "0\n";
}

// Reads the flags in the order SaveDoneFlags writes them. If a number is missing, flags already
// read keep their new values and the rest stay as they were.
bool Tutorial::LoadDoneFlags(WordList& words) {
    for (bool& done : mDone) {
        int value = 0;
        if (!words.NextInt(value))
            return false;
        done = value != 0;
    }
    return true;
}
