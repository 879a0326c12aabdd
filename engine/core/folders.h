// Folder look-ups made at start-up: the per-game data folders and the desktop.
#pragma once
#include "engine/core/string.h"

// The full path of a name, "" on failure.
TString GetFullPath(const char* name);
// <per-user or all-users data root><publisher>/<gameName>/ written into buffer, both folders
// made; 0 on success, the length needed when the buffer is too small, -1 on failure. The
// publisher is the setting "publisher", else "Quillbrook".
int GetAppDataFolder(bool common, const char* gameName, char* buffer, int size);
// The desktop folder without a trailing separator; 0, the length needed, or -1.
int GetDesktopFolder(char* buffer, int size);
