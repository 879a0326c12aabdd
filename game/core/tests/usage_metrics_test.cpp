// The usage log: its lines byte for byte under a test clock, section time, the progress timer,
// quoting, the switch, and a file that cannot take a line.
#include "engine/core/clock.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "game/core/tests/player_folder.h"
#include "game/core/usage_metrics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

uint32_t gNowMs = 0;
uint32_t TestNow() { return gNowMs; }
time_t TestWallClock() { return 1765830905; }  // 15.12.2025, 20:35:05 UTC
constexpr const char* kStamp = "15.12.2025, 20:35:05";

}  // namespace

class UsageMetricsTest : public PlayerFolderTest {
protected:
    void SetUp() override {
        PlayerFolderTest::SetUp();
        const char* tz = std::getenv("TZ");
        mOldTz = tz ? tz : "";
        mHadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        gNowMs = 0;
        SetApplicationTimeSource(&TestNow);
        UsageMetrics::SetWallClock(&TestWallClock);
        SetGlobalSetting("usagemetrics", "1");
        SetGlobalSetting("version", "1.2.3");
    }
    void TearDown() override {
        SetGlobalSetting("usagemetrics", TString());
        SetGlobalSetting("version", TString());
        UsageMetrics::SetWallClock(nullptr);
        SetApplicationTimeSource(nullptr);
        if (mHadTz)
            setenv("TZ", mOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        PlayerFolderTest::TearDown();
    }
    std::string Metrics() const { return Read(UserFile("metrics.txt")); }

    std::string mOldTz;
    bool mHadTz = false;
};

TEST_F(UsageMetricsTest, RecordsOnlyWithTheSettingAndTheGlobalGoesWithTheRecorder) {
    for (const char* value : {"", "0", "yes", "2"}) {
        SetGlobalSetting("usagemetrics", value);
        UsageMetrics metrics;
        EXPECT_EQ(UsageMetrics::Active(), nullptr) << '"' << value << '"';
    }
    EXPECT_FALSE(Exists(UserFile("metrics.txt")));
    SetGlobalSetting("usagemetrics", "1");
    {
        UsageMetrics metrics;
        EXPECT_EQ(UsageMetrics::Active(), &metrics);
        EXPECT_EQ(metrics.GetSection(), kUsageMisc);
    }
    EXPECT_EQ(UsageMetrics::Active(), nullptr);
}

// Title for 90 s, then the shop for 30 s: the summary counts each where it was spent, with the
// version's parts as fields, and leaves tutorial and misc out.
TEST_F(UsageMetricsTest, SessionLineCountsTheSecondsOfEachSection) {
    // The application clock did not start with the game: times count from the recorder's start.
    gNowMs = 7000000;
    UsageMetrics metrics;
    gNowMs += 5000;  // misc until the menu opens
    metrics.SetSection(kUsageTitle);
    gNowMs += 90000;
    metrics.SetSection(kUsageShop);
    metrics.CountTutorialStep();
    metrics.CountTutorialStep();
    metrics.CountTutorialSkip();
    gNowMs += 30000;
    ASSERT_TRUE(metrics.WriteSessionData());
    EXPECT_EQ(Metrics(), std::string("SessionData, ") + kStamp +
                             ", 1, 2, 3, 125.0000, 0.0000, 90.0000, 0.0000, 0.0000, 30.0000, 2, 1\n");
    EXPECT_FLOAT_EQ(metrics.GetSeconds(kUsageMisc), 5.0f);
    EXPECT_EQ(metrics.GetSection(), kUsageShop);
}

TEST_F(UsageMetricsTest, SectionsOutsideTheSevenAreIgnoredAndTheClockMayWrap) {
    UsageMetrics metrics;
    gNowMs = 1000;
    metrics.SetSection(kUsageStory);
    for (int bad : {-1, 7, 100}) {
        metrics.SetSection(bad);
        EXPECT_EQ(metrics.GetSection(), kUsageStory);
    }
    // The application clock wraps at 2^32 ms: the time across the wrap still counts forward.
    gNowMs = 0xFFFFFC18u;  // 1 s before the wrap
    metrics.SetSection(kUsageShop);
    gNowMs = 1000;
    metrics.SetSection(kUsageTitle);
    EXPECT_FLOAT_EQ(metrics.GetSeconds(kUsageShop), 2.0f);
}

// Each story day's line counts the section time since the previous day's line.
TEST_F(UsageMetricsTest, StoryDayLinesHoldTheDayAndTheTimeSinceTheLastDay) {
    UsageMetrics metrics;
    metrics.SetSection(kUsageTutorial);
    gNowMs = 12000;
    metrics.SetSection(kUsageStory);
    gNowMs = 72500;
    DayMetrics day;
    day.week = 3;
    day.argument = 1;
    day.customersServed = 10;
    day.walkOuts = 11;
    day.goalMet = true;  // the flags write as 1 and 0
    day.unservedWalkOuts = 13;
    day.storePetUses = 14;
    day.deliveries = 15;
    day.speedBonuses = 16;
    day.expertGoalMet = true;
    day.agentBonuses = 18;
    day.keeperItemUses = 19;
    day.earnings = 640;
    day.messesCleaned = 4;
    day.biggestSale = 120;
    day.mean = 0.625f;
    day.playCounter = 3000;
    ASSERT_TRUE(metrics.WriteLevelCompleteStory(day));
    metrics.SetSection(kUsageShop);
    gNowMs = 80500;
    metrics.SetSection(kUsageStory);
    gNowMs = 90500;
    day.week = 4;
    day.goalMet = false;
    day.expertGoalMet = false;
    ASSERT_TRUE(metrics.WriteLevelCompleteStory(day));
    const std::string head = std::string("LevelCompleteStory, ") + kStamp;
    EXPECT_EQ(Metrics(),
              head + ", 3, 60.5000, 1, 12.0000, 3000, 10, 11, 1, 13, 14, 15, 16, 1, 18, 19, 0.0000, 640, 4, 120, 0.6250\n" +
                  head + ", 4, 10.0000, 1, 0.0000, 3000, 10, 11, 0, 13, 14, 15, 16, 0, 18, 19, 8.0000, 640, 4, 120, 0.6250\n");
}

TEST_F(UsageMetricsTest, QuotedTextsStayOneFieldOnOneLine) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"bird seed", "\"bird seed\""},
        {"the \"ultra\" tank", "\"the \"\"ultra\"\" tank\""},
        {"two\r\nlines\n", "\"two  lines \""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(UsageMetrics::Quote(c.text).CStr()), c.quoted) << c.text;
    const std::string longText(5000, 'x');
    EXPECT_EQ(UsageMetrics::Quote(longText.c_str()).Length(), UsageMetrics::kMaxTextBytes + 2);

    UsageMetrics metrics;
    ASSERT_TRUE(metrics.WriteLevelOrderNoStock(7, "red \"any\"\nfish"));
    ASSERT_TRUE(metrics.WriteInventoryChosenStory("Red Fish aka red fish", 3, 1, 2, 5, 495));
    EXPECT_EQ(Metrics(), std::string("LevelOrderNoStock, ") + kStamp + ", 7, \"red \"\"any\"\" fish\"\n" +
                             "InventoryChosenStory, " + kStamp + ", \"Red Fish aka red fish\", 3, 1, 2, 5, 495\n");
}

// A run's progress lines: at the 15th, 30th, 45th and 59th minute, then the timer ends. Without
// a shop world the week reads -1.
TEST_F(UsageMetricsTest, ProgressLinesComeAtTheirMinutesAndThenTheTimerEnds) {
    UsageMetrics metrics;
    metrics.SetSection(kUsageStory);
    auto timer = std::make_unique<MetricTimer>();
    std::vector<int> writtenAt;
    bool running = true;
    for (int minute = 1; minute <= 70 && running; ++minute) {
        gNowMs = uint32_t(minute) * 60000u - 1u;
        EXPECT_FALSE(timer->IsReady(TaskKind::kDue)) << minute;
        gNowMs += 1u;
        ASSERT_TRUE(timer->IsReady(TaskKind::kDue)) << minute;
        const size_t before = Metrics().size();
        running = timer->Run();
        if (Metrics().size() != before)
            writtenAt.push_back(minute);
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(timer->GetRuns(), 59);
    EXPECT_EQ(writtenAt, (std::vector<int>{15, 30, 45, 59}));
    EXPECT_NE(Metrics().find(std::string("Progress-15, ") + kStamp + ", -1, 900.0000\n"), std::string::npos)
        << Metrics();
    EXPECT_NE(Metrics().find(std::string("Progress-59, ") + kStamp + ", -1, 3540.0000\n"), std::string::npos);
}

// A file that cannot be opened, a disk that is full and a file at its size limit: the write
// answers false, says so once in the log and changes nothing.
TEST_F(UsageMetricsTest, ALineTheFileDoesNotTakeIsReportedAsFailed) {
    SetLogFolder((mRoot + "/logs").c_str());
    auto failureLines = [this] {
        const std::string log = Read(mRoot + "/logs/logfile.txt");
        int count = 0;
        for (size_t at = log.find("UsageMetrics::AppendLine"); at != std::string::npos;
             at = log.find("UsageMetrics::AppendLine", at + 1))
            ++count;
        return count;
    };
    {
        // A folder where the file should be.
        std::filesystem::create_directories(UserFile("metrics.txt"));
        UsageMetrics metrics;
        EXPECT_FALSE(metrics.WriteProgress(15, 3));
        EXPECT_FALSE(metrics.WriteSessionData());
        EXPECT_EQ(failureLines(), 1);
        std::filesystem::remove_all(UserFile("metrics.txt"));
    }
    const bool fullDevice = Exists("/dev/full");
    if (fullDevice) {
        std::filesystem::create_symlink("/dev/full", UserFile("metrics.txt"));
        UsageMetrics metrics;
        EXPECT_FALSE(metrics.WriteProgress(15, 3)) << "the full disk shows when the line goes out";
        std::filesystem::remove(UserFile("metrics.txt"));
    }
    {
        const std::string full(size_t(UsageMetrics::kMaxFileBytes), 'x');
        Write(UserFile("metrics.txt"), full);
        UsageMetrics metrics;
        EXPECT_FALSE(metrics.WriteProgress(15, 3));
        EXPECT_EQ(Metrics().size(), full.size());
    }
    EXPECT_EQ(failureLines(), fullDevice ? 3 : 2) << "once for each recorder";
    SetLogFolder(nullptr);
}
