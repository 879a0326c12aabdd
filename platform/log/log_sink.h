// Where the platform layer's own diagnostics go: the engine's log once it registers its sink, and
// standard error while the log is not open.
#pragma once

namespace tw::platform {

// Takes one line; true when the line went into an open log, false when the log is not open (it
// may keep the line for the log): the line then goes to standard error as well.
using LogSink = bool (*)(const char* line);

// The engine registers its log here when a run begins; null restores standard error alone.
void SetLogSink(LogSink sink);

// One diagnostic line, printf-style, without a trailing newline.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A fault that ends the program before the player sees anything: the log and standard error.
void ReportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tw::platform
