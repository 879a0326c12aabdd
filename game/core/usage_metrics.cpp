// The usage log's sections, lines and progress timer.
#include "game/core/usage_metrics.h"

#include "engine/core/clock.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "game/core/shop_world.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Keeps the seconds spent in each section and turns them, with figures handed in by callers, into
// comma-separated lines appended to one file. SetSection adds the elapsed time to the section
// being left; the Write methods first call it with the section unchanged, so that the stretch
// still running is counted. They then build their line and pass it to AppendLine, which does the
// file work. Callers go through Active, because the Write methods do not check themselves whether
// recording is on. MetricTimer adds progress lines by counting its own runs.
UsageMetrics* gRecorder = nullptr;
UsageMetrics::TWallClock gWallClock = nullptr;

// Used for the stamps alone; durations come from the application clock, so a changed system time
// does not disturb them.
time_t WallNow() { return gWallClock ? gWallClock() : std::time(nullptr); }

// Four decimals, so 61.5 becomes 61.5000. The day's mean mood is formatted with it too.
TString Seconds(float value) { return TString::Format("%01.4f", double(value)); }

}  // namespace

// Times count from the recorder's start: the application clock is the platform's counter, whose
// zero lies before the game started.
UsageMetrics::UsageMetrics() : mStartMs(GetApplicationTime()), mSectionStart(mStartMs), mRecording(IsEnabledBySetting()) {
    // "1.2.3" becomes "1, 2, 3": the version's parts are separate fields of the summary.
    std::string label;
    for (const char* c = GetGlobalSetting("version").CStr(); *c; ++c) {
        if (*c == '.')
            label += ", ";
        else
            label += *c;
    }
    mLabel = TString(label.c_str());
    gRecorder = this;
}

UsageMetrics::~UsageMetrics() {
    // A recorder made later may have taken the global place; destroying the older one must not
    // clear it.
    if (gRecorder == this)
        gRecorder = nullptr;
}

// The setting is read once, in the constructor, so changing it later does not switch a living
// recorder on or off.
UsageMetrics* UsageMetrics::Active() { return gRecorder && gRecorder->mRecording ? gRecorder : nullptr; }

bool UsageMetrics::IsEnabledBySetting() { return GetGlobalSetting("usagemetrics") == TString("1"); }

void UsageMetrics::SetWallClock(TWallClock clock) { gWallClock = clock; }

void UsageMetrics::SetSection(int section) {
    if (section < 0 || section >= kUsageSectionCount) {
        LogPrintf("UsageMetrics::SetSection: no section %d, ignored", section);
        return;
    }
    // Unsigned subtraction keeps the difference right even when the millisecond count wraps round
    // to 0.
    const unsigned int now = GetApplicationTime();
    // Whole milliseconds divided exactly: a float times 0.001f drifts by a tenth of a
    // millisecond per switch.
    mSeconds[mSection] += float(double(now - mSectionStart) / 1000.0);
    mSection = section;
    mSectionStart = now;
}

float UsageMetrics::GetSeconds(int section) const {
    // The stretch still running is missing from this figure until the next SetSection.
    return section >= 0 && section < kUsageSectionCount ? mSeconds[section] : 0.0f;
}

TString UsageMetrics::TimeStamp() {
    const time_t now = WallNow();
    struct tm local {};
    char buffer[64];
    // A locale's time may be longer than the classic form: the buffer leaves it room, and an
    // answer that still does not fit keeps the line's two fields.
    if (!localtime_r(&now, &local) || std::strftime(buffer, sizeof buffer, "%d.%m.%Y, %X", &local) == 0)
        return TString("?, ?");
    return TString(buffer);
}

TString UsageMetrics::Quote(const TString& text) {
    std::string out = "\"";
    // The limit counts bytes of the source text, before quotes are doubled: 200 quote characters
    // give a field of 402 bytes.
    const int length = text.Length() < kMaxTextBytes ? text.Length() : kMaxTextBytes;
    for (int i = 0; i < length; ++i) {
        const char c = text.CharAt(i);
        if (c == '"')
            out += "\"\"";
        else if (c == '\r' || c == '\n')
            out += ' ';
        else
            out += c;
    }
    out += '"';
    return TString(out.c_str());
}

bool UsageMetrics::AppendLine(const TString& line) {
    TPathTarget target;
    if (!ResolvePath(TString(kFileName), false, &target) || target.kind != TPathTarget::Kind::Disk) {
        // The flag is shared by all the failures below and not reset, so a recorder logs one
        // failure at most, though each later line is still tried.
        if (!mWriteFailureLogged)
            LogPrintf("UsageMetrics::AppendLine: %s is not a disk file, no usage lines are written", kFileName);
        mWriteFailureLogged = true;
        return false;
    }
    const std::string path = target.path.CStr();
    struct stat info {};
    // The size is checked before writing, so the last line accepted may carry the file past the
    // limit. A file that does not exist yet fails stat and goes on to be created.
    if (stat(path.c_str(), &info) == 0 && info.st_size >= kMaxFileBytes) {
        if (!mWriteFailureLogged)
            LogPrintf("UsageMetrics::AppendLine: %s holds %ld bytes already, no more lines are added", path.c_str(),
                      long(info.st_size));
        mWriteFailureLogged = true;
        return false;
    }
    // The error is not looked at here: a folder that could not be made shows up as a failed fopen.
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
    // Cleared so that the message below does not report an older error; if nothing sets it, EIO
    // stands in.
    errno = 0;
    bool ok = false;
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        const size_t size = size_t(line.Length());
        ok = std::fwrite(line.CStr(), 1, size, file) == size;
        // The call stands before "&& ok" so that it runs even after a failed write; for fclose
        // below, that order is what closes the file in every case.
        ok = std::fputc('\n', file) != EOF && ok;
        // A full disk shows only when the buffer goes out.
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok) {
        if (!mWriteFailureLogged)
            LogPrintf("UsageMetrics::AppendLine: cannot append to %s (%s)", path.c_str(),
                      std::strerror(errno != 0 ? errno : EIO));
        mWriteFailureLogged = true;
    }
    return ok;
}

bool UsageMetrics::WriteSessionData() {
    SetSection(mSection);
    const float total = float(double(GetApplicationTime() - mStartMs) / 1000.0);
    TString line = TString::Format("SessionData, %s, %s, ", TimeStamp().CStr(), mLabel.CStr());
    line += Seconds(total);
    // Tutorial and miscellaneous time are not listed, so these five can add up to less than the
    // total before them.
    for (int section : {kUsageStory, kUsageTitle, kUsageComic, kUsageHelp, kUsageShop})
        line += TString(", ") + Seconds(mSeconds[section]);
    line += TString::Format(", %d, %d", mTutorialSteps, mTutorialSkips);
    return AppendLine(line);
}

bool UsageMetrics::WriteLevelCompleteStory(const DayMetrics& day) {
    SetSection(mSection);
    // Time since the previous day's line: a total of 300 with a snapshot of 180 gives 120.0000.
    auto since = [this](int section) { return Seconds(mSeconds[section] - mSnapshot[section]); };
    TString line = TString::Format("LevelCompleteStory, %s, %d, ", TimeStamp().CStr(), day.week);
    line += since(kUsageStory);
    line += TString::Format(", %d, ", day.argument);
    line += since(kUsageTutorial);
    line += TString::Format(", %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, ", day.playCounter, day.customersServed,
                            day.walkOuts, int(day.goalMet), day.unservedWalkOuts, day.storePetUses, day.deliveries,
                            day.speedBonuses, int(day.expertGoalMet), day.agentBonuses, day.keeperItemUses);
    line += since(kUsageShop);
    line += TString::Format(", %d, %d, %d, ", day.earnings, day.messesCleaned, day.biggestSale);
    line += Seconds(day.mean);
    // Taken after the fields above have read the old snapshot. It moves on even if the append
    // fails, so the next day's line does not include this day's time.
    for (int i = 0; i < kUsageSectionCount; ++i)
        mSnapshot[i] = mSeconds[i];
    return AppendLine(line);
}

bool UsageMetrics::WriteInventoryChosenStory(const TString& name, int week, int quantity, int stock, int price,
                                             int cash) {
    SetSection(mSection);
    const TString line = TString::Format("InventoryChosenStory, %s, %s, %d, %d, %d, %d, %d", TimeStamp().CStr(),
                                         Quote(name).CStr(), week, quantity, stock, price, cash);
    return AppendLine(line);
}

bool UsageMetrics::WriteLevelOrderNoStock(int week, const TString& item) {
    SetSection(mSection);
    const TString line =
        TString::Format("LevelOrderNoStock, %s, %d, %s", TimeStamp().CStr(), week, Quote(item).CStr());
    return AppendLine(line);
}

bool UsageMetrics::WriteProgress(int minute, int week) {
    SetSection(mSection);
    TString line = TString::Format("Progress-%d, %s, %d, ", minute, TimeStamp().CStr(), week);
    // The story time of the whole run so far, not the time since the last mark.
    line += Seconds(mSeconds[kUsageStory]);
    return AppendLine(line);
}

MetricTimer::MetricTimer() : TAnimTask(nullptr) { Schedule(kIntervalMs, true, false, true); }

bool MetricTimer::Animate() {
    // n counts from 0, so 14 is the fifteenth run, which at one run a minute is minute 15.
    const int n = mRuns++;
    int minute = 0;
    switch (n) {
    case 14: minute = 15; break;
    case 29: minute = 30; break;
    case 44: minute = 45; break;
    case 58: minute = 59; break;
    default: break;
    }
    if (minute != 0) {
        // Without an active recorder the mark is skipped, but the run has been counted, so later
        // marks keep their minute.
        if (UsageMetrics* metrics = UsageMetrics::Active()) {
            ShopWorld* world = ShopWorld::Get();
            metrics->WriteProgress(minute, world ? world->GetWeek() : -1);
        }
    }
    return mRuns < 59;
}
