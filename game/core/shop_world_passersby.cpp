// The figures walking past the shop front: one starts on a lane every so often, each takes a
// step a tick, the finished ones leave the list, and the rest are drawn back to front.
#include "engine/graphics/animated_texture.h"
#include "game/actors/customer_anim_table.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {
// The lower lane walks down to the right (figures mirrored), the upper lane up to the left.
struct Lane {
    TVec2 start, end;
    const char* suffix;
};
const Lane kLowerLane{TVec2(360.0f, 10.0f), TVec2(1060.0f, 250.0f), "_ll.anm"};
const Lane kUpperLane{TVec2(1060.0f, 280.0f), TVec2(260.0f, 10.0f), "_ul.anm"};

// By customer type: pixels walked per animation frame and per step.
constexpr float kFrameLength[kCustomerTypes] = {7, 4, 7, 4, 6, 6, 4, 7};
constexpr float kSpeed[kCustomerTypes] = {2.25f, 2.0f, 2.25f, 1.5f, 1.75f, 1.5f, 2.0f, 2.25f};
}  // namespace

void ShopWorld::StartPasserby(CustomerType customerType, bool leftward) {
    const bool lower = !leftward;
    const Lane& lane = lower ? kLowerLane : kUpperLane;
    const TString animation = CustomerSpriteName(customerType) + TString(lane.suffix);
    // The customers' table holds every walk already: the world's asset map shares it by name, so
    // a figure starting out reads no file.
    if (!mAssets.Find(animation)) {
        const CustomerAnims& anims = mCustomerAnims.Get(customerType);
        if (const std::shared_ptr<TAnimatedTexture>& walk = anims.walk[lower ? kWalkLl : kWalkUl])
            mAssets.AddAsset(animation, walk);
    }
    const int row = Number(customerType);
    mPassersby.emplace_back(this, animation, kFrameLength[row], lane.start, lane.end, kSpeed[row], lower,
                            customerType == CustomerType::kGirl ? 0.7f : 0.85f);
}

void ShopWorld::UpdatePassersby() {
    bool anyDone = false;
    for (Passerby& passerby : mPassersby) {
        passerby.Step();
        anyDone = anyDone || passerby.IsDone();
    }
    if (anyDone)
        RemovePassersby(false);
    // A stable insertion sort: the list is short, nearly sorted, and sorting it allocates nothing.
    for (auto it = mPassersby.begin(); it != mPassersby.end(); ++it) {
        auto to = std::upper_bound(mPassersby.begin(), it, *it, PasserbyOrder);
        if (to != it)
            std::rotate(to, it, it + 1);
    }
}

void ShopWorld::RemovePassersby(bool all) {
    std::erase_if(mPassersby, [all](const Passerby& p) { return all || p.IsDone(); });
}

void ShopWorld::DrawPassersby() {
    for (Passerby& passerby : mPassersby)
        passerby.Draw();
}
