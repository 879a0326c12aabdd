// The names of everything the shop world loads when it is built, in the order it loads them.
#pragma once
#include "engine/core/string.h"
#include <vector>

struct ShopAssetTable {
    std::vector<TString> sounds;        // effects, preloaded in kEffectsGroup
    std::vector<TString> firstImages;   // bowls and feeders
    std::vector<TString> animations;    // pets in every facing, kitten jumps, doors
    std::vector<TString> secondImages;  // overlays, icons and the particles' textures (no extension)
};

const ShopAssetTable& GetShopAssetTable();
