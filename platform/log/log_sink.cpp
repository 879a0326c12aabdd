// The platform layer's diagnostics: standard error until the engine's log takes over.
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
// Formats one line and hands it to the sink; standard error gets it when there is no sink, or
// always when the line is a report the player must see even with a log open.
void Emit(bool alwaysToStderr, const char* format, va_list args) {
    char line[1024];
    vsnprintf(line, sizeof line, format, args);
    LogSink sink = gSink.load();
    if (sink)
        sink(line);
    if (!sink || alwaysToStderr)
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
