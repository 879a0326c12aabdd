// The platform layer's diagnostics: the engine's log, and standard error while it is not open.
#include "platform/log/log_sink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace tw::platform {

namespace {
std::atomic<LogSink> gSink{nullptr};
}

void SetLogSink(LogSink sink) { gSink.store(sink); }

namespace {
// Formats one line and hands it to the sink; standard error gets it when it is not in an open log
// (a line the log keeps until it opens is seen at once), or always when the line is a report the
// player must see even with a log open.
void Emit(bool alwaysToStderr, const char* format, va_list args) {
    char line[1024];
    vsnprintf(line, sizeof line, format, args);
    const LogSink sink = gSink.load();
    const bool inLog = sink && sink(line);
    if (!inLog || alwaysToStderr)
        fprintf(stderr, "%s\n", line);
}
}  // namespace

void LogLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(false, format, args);
    va_end(args);
}

void ReportLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(true, format, args);
    va_end(args);
}

}  // namespace tw::platform
