// Fuzz target: the shop's two layout files, the floor's obstacle table
// "layouts/obstacle_base.lay" and the fittings' places "assets/layouts/shop01.lay", then a few
// seconds of the day on that floor. The first byte chooses how the game meets them:
//   even  the obstacle table alone (the rest of the input), read again as the shop does when a
//         fitting changes, in the world the inputs share;
//   odd   both files (separated by 0x1E, in that order), read while a new shop is built
//         (seconds under the sanitizers).
#include "engine/core/fuzz/fuzz_input.h"
#include "game/core/fuzz/fuzz_world.h"

constexpr int kTicks = 300;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0) {
        TFuzzMemoryFile obstacles("layouts/obstacle_base.lay", data + 1, size - 1);
        ShopWorld& world = fuzz::SharedWorldAtWeek(3);
        world.RebuildObstacles();
        fuzz::RunTicks(world, kTicks);
        return 0;
    }
    const std::vector<std::string> fields = SplitFuzzInput(data + 1, size - 1, 2);
    TFuzzMemoryFile obstacles("layouts/obstacle_base.lay", fields[0].data(), fields[0].size());
    TFuzzMemoryFile places("assets/layouts/shop01.lay", fields[1].data(), fields[1].size());
    std::unique_ptr<ShopWorld> world = fuzz::NewStoryWeek(3);
    fuzz::RunTicks(*world, kTicks);
    return 0;
}
