// Fuzz target: the shop's two layout files as a new shop reads them, the floor's obstacle table
// "layouts/obstacle_base.lay" and the fittings' places "assets/layouts/shop01.lay" (fields
// separated by 0x1E, in that order), then a few seconds of the day on that floor.
#include "engine/core/fuzz/fuzz_input.h"
#include "game/core/fuzz/fuzz_world.h"

// A first shop built before any input loads every picture and effect, which later shops find
// loaded, so that an input's time is its own shop's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::NewStoryWeek(3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields = SplitFuzzInput(data, size, 2);
    TFuzzMemoryFile obstacles("layouts/obstacle_base.lay", fields[0].data(), fields[0].size());
    TFuzzMemoryFile places("assets/layouts/shop01.lay", fields[1].data(), fields[1].size());
    // Both are read while a shop is built, so each input builds one (seconds under the sanitizers).
    std::unique_ptr<ShopWorld> world = fuzz::NewStoryWeek(3);
    for (int i = 0; i < 300; ++i)
        world->Tick();
    return 0;
}
