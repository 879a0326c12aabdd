// The engine entry: builds the shell and the application from the command line, runs the
// game's main function and tears everything down.
#pragma once

class TApplication;

using TGameMainFunction = void (*)(TApplication* application, const char* commandLine);

// Returns the process exit code: 0 after a normal run or when another instance is running,
// -1 when the host window is missing or the main window cannot be made.
int EngineMain(const char* commandLine, int showCommand, TGameMainFunction gameMain, bool allowSeveral);

// Loads the game-state modules ("*.qmmod") found at the top of the asset folder; returns how
// many were added.
int LoadGameStateModules(const char* assetsFolder);
