// The engine's command line: one 8-bit text searched for switches anywhere in it.
#pragma once
#include "engine/core/string.h"

#include <cstdint>

// The process-wide command line, kept by the engine entry.
void SetEngineCommandLine(const TString& commandLine);
const TString& GetEngineCommandLine();

// Builds the one text from the program's arguments; an argument with a space gets its value
// (after the first "=") quoted, so "-wd=" can tell where a folder ends.
TString JoinArguments(int argc, const char* const* argv);

bool HasSwitch(const TString& commandLine, const char* name);
// "-pq=" anywhere in the engine's command line.
bool HasPqSwitch();

// "--cheat": the text from the eighth character after the switch's start up to the next space.
TString ReadCheatCode(const TString& commandLine);
// "-wd=": a quoted folder runs to the closing quote (or the end), otherwise to the next space.
TString ReadWorkingFolderSwitch(const TString& commandLine);
// "-host=": the one word that follows.
TString ReadHostProgram(const TString& commandLine);
// "-wnd=": the hexadecimal handle that follows; 0 when absent or not a number.
uint64_t ReadHostWindow(const TString& commandLine);
// "-com_interval": the number that begins 14 characters after the switch; -1 when there is none.
int ReadComInterval(const TString& commandLine);

// "options=" key=value pairs joined by "&" become global settings. Keys that carry identity or
// secrets are refused with a log line. Returns the number of settings stored.
int ApplyCommandLineOptions(const TString& commandLine);
bool IsProtectedSettingKey(const TString& key);
