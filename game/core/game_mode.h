// Whether the game runs in challenge mode. The game context answers once it exists; until it
// registers its answer the game is in story mode.
#pragma once
#include <functional>

bool IsChallengeModeActive();
// The game context registers its mode query here at start-up; an empty function unregisters.
void SetChallengeModeQuery(std::function<bool()> query);
