// The game's window types, registered with the window manager under the names its scripts use.
#pragma once

class TWindowManager;

// Registers every screen's window type in the game's fixed order; a later registration of a
// name replaces its factory.
void RegisterGameWindowTypes(TWindowManager& manager);
