// The main of the shop floor benches: runs them, then drops their world while the engine's
// process-wide state it uses (settings, script pools) still stands. Left to static destruction
// the world went after that state, and every run ended in a crash.
#pragma once
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <memory>

inline int RunDroppingWorld(int argc, char** argv, std::unique_ptr<ShopWorld>& world) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.reset();
    return 0;
}
