// What the shop benchmarks share: the headless engine over the committed assets, and a count of
// operator new for the benches that show what a tick allocates.
#pragma once
#include "testing/new_counter.h"

// Starts, once per process, the headless display at 800 x 600 and the loaders over the committed
// assets, with the mode and the world seed the shops are built with.
void StartHeadlessShopEngine(bool challenge, const char* worldSeed);

// Moves the shop's sound on by ms: streams that are over retire and go, as the game's sound
// worker and event pump do. The engine's sound runs without a device, as on a headless run.
void ServiceShopSound(int ms);
