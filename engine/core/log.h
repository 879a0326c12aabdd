// The engine log: "logfile.txt" in the user folder, reopened for every line so it survives a
// crash, wrapping back to 51200 past 102400 bytes so the start-up lines are always kept. Lines
// written before it opens wait for it.
#pragma once
#include "engine/core/string.h"

// A run begins, its log not open yet: lines are kept (the first few dozen, each with the time it
// was written) until SetLogFolder opens the log or switches logging off. The engine's entry calls
// this first of all; without it (a process with no run) lines before SetLogFolder are dropped.
void KeepLogLinesUntilOpen();

// A folder opens the log (the folder is made, the old log deleted) and writes the kept lines
// first, in order, each once. Null switches logging off for the run: kept lines and all later ones
// are dropped. "__MEMORYMAX__=<n>" only records the memory budget. Shared: other copies of the
// program may be writing the same log, so it is not deleted, and each line goes at its end.
void SetLogFolder(const char* folder, bool shared = false);

// Appends "<ctime text>: <message>\n". The message has no line end of its own: one its text still
// ends with (a "%s" of a script's or a file's text) is dropped, so each line ends with exactly one.
// Safe to call from any thread.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// LogPrintf("%s", message); true when it went into the open log, false when it is kept for the log
// or not written (logging off, a log that cannot be written).
bool LogMessage(const char* message);

TString GetLogPath();
int GetMemoryInUse();   // always 0: memory is not counted
int GetLogMemoryMax();  // the budget last passed as "__MEMORYMAX__=<n>"
