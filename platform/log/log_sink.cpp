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

void LogLine(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (LogSink sink = gSink.load())
        sink(line);
    else
        fprintf(stderr, "%s\n", line);
}

void ReportLine(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (LogSink sink = gSink.load())
        sink(line);
    fprintf(stderr, "%s\n", line);
}

}  // namespace tw::platform
