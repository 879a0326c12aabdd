// The optional usage log: time spent per section of the game, tutorial steps and skips, and
// comma-separated lines appended to "user:metrics.txt" (story days, purchases, wishes the shop
// could not serve, progress marks and a summary). Off unless the global setting
// "usagemetrics" is "1"; it holds no player name, account or machine id and never touches the
// network. Main thread only.
#pragma once
#include "engine/core/anim_task.h"
#include "engine/core/string.h"

#include <ctime>

enum UsageSection {
    kUsageStory = 0,
    kUsageTitle = 1,
    kUsageComic = 2,
    kUsageHelp = 3,
    kUsageShop = 4,
    kUsageTutorial = 5,
    kUsageMisc = 6,
    kUsageSectionCount = 7,
};

// What the play window hands over for a finished story day.
struct DayMetrics {
    int week = 0;
    int argument = 0;  // the day's tutorial result, by its Number (TutorialResult)
    // The line writes them in this order.
    int customersServed = 0;
    int walkOuts = 0;
    bool goalMet = false;
    int unservedWalkOuts = 0;
    int storePetUses = 0;
    int deliveries = 0;
    int speedBonuses = 0;
    bool expertGoalMet = false;
    int agentBonuses = 0;
    int keeperItemUses = 0;
    int earnings = 0;
    int messesCleaned = 0;
    int biggestSale = 0;
    float mean = 0;     // the customers' mean mood on leaving, 0..1
    int playCounter = 0;  // ticks the play window has run
};

class UsageMetrics {
public:
    static constexpr const char* kFileName = "user:metrics.txt";
    // Past this size the file takes no more lines: a log nobody collects must not fill a disk.
    static constexpr long kMaxFileBytes = 1L << 20;
    // Quoted texts are cut to this many bytes.
    static constexpr int kMaxTextBytes = 200;

    using TWallClock = time_t (*)();

    // Becomes the global recorder; records only when "usagemetrics" is "1".
    UsageMetrics();
    ~UsageMetrics();
    UsageMetrics(const UsageMetrics&) = delete;
    UsageMetrics& operator=(const UsageMetrics&) = delete;

    // The recorder while it records, else null: every caller asks this first.
    static UsageMetrics* Active();
    static bool IsEnabledBySetting();

    int GetSection() const { return mSection; }
    // A section outside 0..6 is logged and ignored.
    void SetSection(int section);
    void CountTutorialStep() { ++mTutorialSteps; }
    void CountTutorialSkip() { ++mTutorialSkips; }

    // Each answers whether its line reached the file.
    bool WriteSessionData();
    bool WriteLevelCompleteStory(const DayMetrics& day);
    bool WriteInventoryChosenStory(const TString& name, int week, int quantity, int stock, int price, int cash);
    bool WriteLevelOrderNoStock(int week, const TString& item);
    // minute: 15, 30, 45 or 59; week -1 while no shop world exists.
    bool WriteProgress(int minute, int week);

    float GetSeconds(int section) const;

    // Tests fix the local time the lines are stamped with (null: the system's).
    static void SetWallClock(TWallClock clock);

    // "%d.%m.%Y, %X" of the wall clock.
    static TString TimeStamp();
    // A text as one quoted field: '"' doubled, CR and LF made spaces, cut to kMaxTextBytes.
    static TString Quote(const TString& text);

private:
    bool AppendLine(const TString& line);

    TString mLabel;
    unsigned int mStartMs = 0;  // application time when the recorder was made
    float mSeconds[kUsageSectionCount] = {};
    float mSnapshot[kUsageSectionCount] = {};
    int mSection = kUsageMisc;
    unsigned int mSectionStart = 0;  // application time when the current section began
    int mTutorialSteps = 0;
    int mTutorialSkips = 0;
    bool mRecording = false;
    bool mWriteFailureLogged = false;
};

// Writes the progress lines at the 15th, 30th, 45th and 59th minute of the run, then ends.
// The frame task list owns it.
class MetricTimer : public TAnimTask {
public:
    static constexpr int kIntervalMs = 60000;

    MetricTimer();
    bool Animate() override;
    int GetRuns() const { return mRuns; }

private:
    int mRuns = 0;
};
