// The week's event script: a file of timed command lines read into the event list, with its
// "!" lines run while it loads and its random times drawn once the shift length is known.
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/core/script_words.h"
#include "game/core/shop_world.h"

#include <cstdarg>
#include <cstring>

void ShopWorld::LoadWeekEvents() {
    mEvents.clear();
    const int week = GetWeek();
    // Only the story's weeks have files; another number would name a file of no week.
    if (week < 1 || week > kWeekCount)
        return;
    LoadEventFile(TString::Format("events/events%02d.dat", week));
}

void ShopWorld::LoadEventFile(const TString& fileName) {
    mEvents.clear();
    mScriptSource = fileName;
    TFile file;
    if (!file.Open(fileName, kFileReadText)) {
        // A week without a file is a week without events; one that is there but cannot be read
        // is damage, and named.
        const TString why = DescribeReadFailure(fileName);
        if (!(why == TString("is missing")))
            LogPrintf("ShopWorld::LoadEventFile: %s %s; the week has no events", fileName.CStr(), why.CStr());
        return;
    }
    std::vector<char> text;
    char chunk[16384];
    for (int got; text.size() <= kMaxEventFileBytes && (got = file.Read(chunk, int(sizeof chunk))) > 0;)
        text.insert(text.end(), chunk, chunk + got);
    size_t size = text.size();
    if (size == 0) {
        LogPrintf("ShopWorld::LoadEventFile: %s is empty; the week has no events", fileName.CStr());
        return;
    }
    if (size > kMaxEventFileBytes) {
        ScriptLog("holds more than %zu bytes; the rest is dropped", kMaxEventFileBytes);
        // Cut after the last whole line, so no command arrives in half.
        size = kMaxEventFileBytes;
        while (size > 0 && text[size - 1] != '\n')
            --size;
    }
    LoadEventText(text.data(), size);
}

void ShopWorld::LoadEventText(const char* text, size_t size) {
    mEvents.clear();
    for (size_t pos = 0; pos < size;) {
        const char* line = text + pos;
        const void* found = std::memchr(line, '\n', size - pos);
        size_t length = found ? size_t(static_cast<const char*>(found) - line) : size - pos;
        pos += length + 1;
        // Files written on other systems end their lines with CR LF.
        if (length > 0 && line[length - 1] == '\r')
            --length;
        if (length == 0 || line[0] == '#')
            continue;
        const auto [first, rest] = SplitFirstWord(TString(line, int(length)));
        if (first.IsEmpty() || first == TString("#"))
            continue;
        if (first == TString("!")) {
            ScriptCommand(rest);
            continue;
        }
        float time = 0;
        const WordNumber read = ReadFloatWord(first, time);
        if (read == WordNumber::kRefused) {
            ScriptLog("time \"%s\" is not finite; its event is dropped", first.CStr());
            continue;
        }
        if (read == WordNumber::kNotNumber)
            ScriptLog("time \"%s\" is no number and reads 0", first.CStr());
        if (mEvents.size() >= kMaxEvents) {
            ScriptLog("holds more than %zu events; the rest is dropped", kMaxEvents);
            break;
        }
        mEvents.push_back({time, rest});
    }
    // Random moments: between 10 s before closing and the opening of the shift in force now.
    for (ScheduledEvent& event : mEvents)
        if (event.mTime < 0)
            event.mTime = float(Rand()) / float(tw::platform::kRandMax) * (mShiftLength - 10.0f) + 10.0f;
}

void ShopWorld::ScriptLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const TString message = TString::FormatV(format, args);
    va_end(args);
    std::string key = std::string(mScriptSource.CStr()) + '\n' + message.CStr();
    // Bounded: a script cannot grow the record without end.
    if (mScriptLogged.count(key) != 0 || mScriptLogged.size() >= 1024)
        return;
    mScriptLogged.insert(std::move(key));
    LogPrintf("%s: %s", mScriptSource.IsEmpty() ? "script" : mScriptSource.CStr(), message.CStr());
}
