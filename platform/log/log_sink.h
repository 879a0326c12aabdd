// Where the platform layer's own diagnostics go: standard error until the engine's log takes over.
#pragma once

namespace tw::platform {

using LogSink = void (*)(const char* line);

// The engine registers its log here at start-up; null restores standard error.
void SetLogSink(LogSink sink);

// One diagnostic line, printf-style, without a trailing newline.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A fault that ends the program before the player sees anything: the log and standard error.
void ReportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tw::platform
