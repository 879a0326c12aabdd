// The engine log file.
#include "engine/core/log.h"

#include "platform/os/os.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr long kWrapAt = 102400;
constexpr long kWrapTo = 51200;
constexpr char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
constexpr char kMemoryMaxPrefix[] = "__MEMORYMAX__";
// Before the log opens only the start of a run is kept: a run whose log never opens (an
// embedded game has none) must not grow with every line.
constexpr size_t kKeptLinesAtMost = 64;
constexpr size_t kKeptBytesAtMost = 16384;

// Lines come from the main, cursor and HTTP threads; the path and position are shared.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

struct KeptLogLine {
    time_t when;
    std::string message;
};

struct LogState {
    std::string path;  // std::string: TString copies are not thread-safe
    long writePosition = 0;
    int memoryMax = 0;
    bool failureShown = false;  // a log that cannot be written is reported once, on standard error
    bool wrapped = false;       // past the wrap, the lines beyond the write position are old ones
    bool keeping = false;       // a run has begun and its log is not open yet: lines wait in `kept`
    std::vector<KeptLogLine> kept;
    size_t keptBytes = 0;
    size_t notKept = 0;  // lines past the bound, said when the log opens
};

// Nothing else would tell the player why nothing is logged.
void ShowFailureOnce(LogState& state, const std::string& what) {
    if (state.failureShown)
        return;
    state.failureShown = true;
    std::fprintf(stderr, "%s: nothing is logged in this run\n", what.c_str());
}

LogState& TheLog() {
    static LogState state;
    return state;
}

std::string LocalTimeText(time_t when) {
    std::string text = tw::platform::LocalTimeText(when);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();  // ctime's newline
    return text;
}

// The line ends here: line ends the message's text still has at its end would leave empty lines.
std::string WithoutLineEnd(const char* message) {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void DropKeptLines(LogState& state) {
    state.kept.clear();
    state.kept.shrink_to_fit();
    state.keptBytes = 0;
    state.notKept = 0;
}

void KeepLine(LogState& state, std::string message) {
    if (state.kept.size() >= kKeptLinesAtMost || state.keptBytes + message.size() > kKeptBytesAtMost) {
        ++state.notKept;
        return;
    }
    state.keptBytes += message.size();
    state.kept.push_back({time(nullptr), std::move(message)});
}

// Writes "<time>: <message>\n" at the write position; false when the log cannot be written (said
// once on standard error). The caller holds the log's lock and has a path.
bool WriteLogLine(LogState& state, time_t when, const std::string& message) {
    // "e": a program the game starts (the browser) while a line is being written does not keep the
    // log open.
    FILE* file = std::fopen(state.path.c_str(), "r+e");
    if (!file)
        file = std::fopen(state.path.c_str(), "we");
    if (!file) {
        ShowFailureOnce(state, "The log file " + state.path + " cannot be written (" + std::strerror(errno) + ")");
        return false;
    }
    // The line goes out in one write of its own: a buffer would first read back the block at the
    // write position and cost an allocation, for every line (missing assets log thousands).
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::string line = LocalTimeText(when) + ": " + message + "\n";
    // A full disk opens the file and fails the write; the flush and the close are checked too.
    bool written = true;
    errno = 0;
    // Another copy of the program may have written lines behind this one's: they are kept, the
    // file locked while the line goes at its end.
    flock(fileno(file), LOCK_EX);
    if (!state.wrapped && std::fseek(file, 0, SEEK_END) == 0)
        state.writePosition = std::max(state.writePosition, std::ftell(file));
    if (state.writePosition <= kWrapAt) {
        std::fseek(file, state.writePosition, SEEK_SET);
    } else {
        std::fseek(file, kWrapTo, SEEK_SET);
        state.writePosition = kWrapTo;
        state.wrapped = true;
        written = std::fputs(kWrapBanner, file) >= 0;
    }
    written = std::fputs(line.c_str(), file) >= 0 && written;
    const long position = std::ftell(file);
    if (position >= 0)
        state.writePosition = position;
    written = std::fflush(file) == 0 && written;
    int error = errno;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        if (error == 0)
            error = errno != 0 ? errno : EIO;
        ShowFailureOnce(state, "The log file " + state.path + " cannot be written (" + std::strerror(error) + ")");
    }
    return written;
}

// The message goes into the open log, waits for it or is dropped with logging off.
bool LogText(const char* message) {
    std::string text = WithoutLineEnd(message);
    std::lock_guard<std::mutex> lock(LogMutex());
    LogState& state = TheLog();
    if (state.keeping) {
        KeepLine(state, std::move(text));
        return false;
    }
    return !state.path.empty() && WriteLogLine(state, time(nullptr), text);
}

}  // namespace

void KeepLogLinesUntilOpen() {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogState& state = TheLog();
    state.path.clear();
    DropKeptLines(state);
    state.keeping = true;
}

void SetLogFolder(const char* folder, bool shared) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogState& state = TheLog();
    if (folder && std::strncmp(folder, kMemoryMaxPrefix, 13) == 0) {
        state.memoryMax = std::strlen(folder) > 14 ? std::atoi(folder + 14) : 0;
        return;
    }
    state.failureShown = false;
    state.keeping = false;
    state.path.clear();
    // Without a folder the log would land at the root of the file system.
    if (folder && !*folder)
        ShowFailureOnce(state, "The log file has no folder");
    if (!folder || !*folder) {
        DropKeptLines(state);
        return;
    }
    if (access(folder, F_OK) != 0)
        mkdir(folder, 0755);
    state.path = std::string(folder) + "/logfile.txt";
    if (!shared)
        unlink(state.path.c_str());
    state.writePosition = 0;
    state.wrapped = false;
    // Written under the lock taken above: a line of another thread comes after them, not between.
    for (const KeptLogLine& line : state.kept)
        WriteLogLine(state, line.when, line.message);
    if (state.notKept > 0)
        WriteLogLine(state, time(nullptr),
                  "SetLogFolder: " + std::to_string(state.notKept) +
                      " more lines written before the log opened were not kept");
    DropKeptLines(state);
}

void LogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const TString message = TString::FormatV(format, args);
    va_end(args);
    LogText(message.CStr());
}

bool LogMessage(const char* message) { return LogText(message ? message : ""); }

TString GetLogPath() {
    std::lock_guard<std::mutex> lock(LogMutex());
    return TString(TheLog().path.c_str());
}

int GetMemoryInUse() { return 0; }

int GetLogMemoryMax() {
    std::lock_guard<std::mutex> lock(LogMutex());
    return TheLog().memoryMax;
}
