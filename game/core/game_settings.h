// The game's own global settings, written before the engine starts.
#pragma once

// The cipher key of the player's preferences and the score cache. Start-up and the game
// context both set it, and the stored files can only be read with this same value.
constexpr const char* kGameCipherKey = "RoqvTbeKpJJJ";

void SetGameSettings();
