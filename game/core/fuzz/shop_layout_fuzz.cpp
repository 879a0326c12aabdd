// Fuzz target: the shop's two layout files, the floor's obstacle table
// "layouts/obstacle_base.lay" and the fittings' places "assets/layouts/shop01.lay", then a few
// seconds of the day on that floor, in the one shop the process builds. The first byte chooses
// how the game meets them:
//   even  the obstacle table alone (the rest of the input), read again as the shop does when a
//         fitting changes;
//   odd   both files (separated by 0x1E, in that order), read as a new shop reads them: the
//         fittings' places, then the floor and what the places decide.
// A new shop for each input took seconds under the sanitizers, half a minute on a loaded machine.
#include "engine/core/fuzz/fuzz_input.h"
#include "game/core/fuzz/fuzz_world.h"

namespace {

constexpr int kTicks = 300;

// What a new shop does with the two files when it is built, in that order.
void PlaceFittings(ShopWorld& world) {
    world.LoadShopLayout("assets/layouts/shop01.lay");
    world.PlaceFixedFittings();
    for (FRPetCage& cage : world.mCages)
        cage.PlaceOverlays();
    world.mAccessoryStand.PlaceAccessories();
    world.mBowlDispenser.ComputeHotSpots();
    world.mGravelDispenser.ComputeHotSpots();
    world.mWaterDispenser.ComputeHotSpots();
    world.mVetStation.ComputeLayout();
    TVec2 left, right;
    world.mScenery[kSceneryDoghouse].ComputeAnchor(left, 1, 1);
    world.mScenery[kSceneryDoghouse].ComputeAnchor(right, 2, 1);
    world.mSleepEmitter.SetOrigin((left.x + right.x) * 0.5f, (left.y + right.y) * 0.5f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    ShopWorld& world = fuzz::SharedWorldAtWeek(3);
    if ((data[0] & 1) == 0) {
        TFuzzMemoryFile obstacles("layouts/obstacle_base.lay", data + 1, size - 1);
        world.RebuildObstacles();
        fuzz::RunTicks(world, kTicks);
        return 0;
    }
    {
        const std::vector<std::string> fields = SplitFuzzInput(data + 1, size - 1, 2);
        TFuzzMemoryFile obstacles("layouts/obstacle_base.lay", fields[0].data(), fields[0].size());
        TFuzzMemoryFile places("assets/layouts/shop01.lay", fields[1].data(), fields[1].size());
        PlaceFittings(world);
        fuzz::RunTicks(world, kTicks);
    }
    // The next input starts from the committed places, not from these.
    PlaceFittings(world);
    return 0;
}
