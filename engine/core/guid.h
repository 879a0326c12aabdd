// Random globally unique identifiers.
#pragma once
#include "engine/core/string.h"

#include <cstdint>

struct TGuid {
    uint32_t mWords[4];
};

void NewGuid(TGuid* guid);
// A new GUID as 32 lower-case hex digits, its four words in order ("%08x" each).
TString NewGuidString();
// The same as NewGuidString; the game's code knows it under this name.
TString GuidToString();
