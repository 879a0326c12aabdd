// The sound groups the game's sounds are loaded in: effects and music, each with its own volume.
#pragma once

constexpr int kEffectsGroup = 1000;
constexpr int kMusicGroup = 1001;
