// The engine log: "logfile.txt" in the user folder, reopened for every line so it survives a
// crash, wrapping back to 51200 past 102400 bytes so the start-up lines are always kept.
#pragma once
#include "engine/core/string.h"

// A folder turns logging on (the folder is made, the old log deleted); null turns it off;
// "__MEMORYMAX__=<n>" only records the memory budget. Shared: other copies of the program may be
// writing the same log, so it is not deleted, and each line goes at its end.
void SetLogFolder(const char* folder, bool shared = false);

// Appends "<ctime text>: <message>\n". Safe to call from any thread.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

TString GetLogPath();
int GetMemoryInUse();   // always 0: memory is not counted
int GetLogMemoryMax();  // the budget last passed as "__MEMORYMAX__=<n>"
