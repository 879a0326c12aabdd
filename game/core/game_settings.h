// The game's own global settings, written before the engine starts.
#pragma once

void SetGameSettings();
